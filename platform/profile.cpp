#include "platform/profile.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"

namespace {

using platform::Blanks;
using platform::trimmed;

// The value of `key` in the first matching section line by line, or nothing.
std::optional<std::string> lookUp(const std::string& fileName, std::string_view section,
                                  std::string_view key) {
  // A settings file is small: anything but a regular file, or one over a megabyte, is no
  // settings file (and a FIFO put in its place never hangs the reader).
  auto lines = platform::readTextLines(fileName, platform::ReadLimits{1u << 20});
  if (!lines) return std::nullopt;
  bool inSection = false;
  for (const auto& raw : *lines) {
    std::string_view line = trimmed(raw, Blanks::kSpacesAndTabs);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      std::string_view name =
          line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1);
      inSection = platform::equalsNoCase(trimmed(name, Blanks::kSpacesAndTabs), section);
      continue;
    }
    if (!inSection) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos ||
        !platform::equalsNoCase(trimmed(line.substr(0, eq), Blanks::kSpacesAndTabs), key))
      continue;
    std::string_view value = trimmed(line.substr(eq + 1), Blanks::kSpacesAndTabs);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

// How many bytes of `s` fit `room` without splitting a UTF-8 character.
size_t wholeCharacters(std::string_view s, size_t room) {
  if (s.size() <= room) return s.size();
  size_t n = room;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* buffer, uint32_t size, const char* fileName) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  if (!section || !key || !fileName) return 0;
  std::optional<std::string> value = lookUp(fileName, section, key);
  if (!value) {
    std::string_view d = defaultValue ? defaultValue : "";
    value = std::string(platform::trimmedRight(d));
  }
  size_t n = wholeCharacters(*value, size - 1);
  std::memcpy(buffer, value->data(), n);
  buffer[n] = '\0';
  return static_cast<uint32_t>(n);
}
