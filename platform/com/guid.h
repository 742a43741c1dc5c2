#pragma once
// GUIDs: the ids of classes (CLSID), interfaces (IID) and type libraries, written as
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in the registry and in code.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

constexpr GUID GUID_NULL{};

namespace platform::com {

namespace detail {
constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace detail

// Reads the braced form, hex digits in either case; nothing for any other text (no blanks, no
// form without braces).
constexpr std::optional<GUID> parseGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  // The 32 hex digits in order, the dashes at their fixed places.
  uint8_t bytes[16] = {};
  size_t n = 0;
  for (size_t i = 1; i < 37; ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    int hi = detail::hexDigit(text[i]);
    int lo = detail::hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
    ++i;
  }
  GUID g;
  g.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
            bytes[3];
  g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return g;
}

// A GUID written in code; a malformed text does not compile.
consteval GUID makeGuid(std::string_view text) {
  auto g = parseGuid(text);
  if (!g) throw "malformed GUID text";
  return *g;
}

// The braced form with upper-case hex digits, as the registry holds it.
std::string formatGuid(const GUID& g);

}  // namespace platform::com

template <>
struct std::hash<GUID> {
  size_t operator()(const GUID& g) const noexcept {
    uint64_t tail = 0;
    for (uint8_t b : g.Data4) tail = (tail << 8) | b;
    return std::hash<uint64_t>()((uint64_t{g.Data1} << 32 | uint64_t{g.Data2} << 16 | g.Data3) ^
                                 tail);
  }
};
