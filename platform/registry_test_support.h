#pragma once
// What the registry's tests share: keys opened or created with the test failing when that
// fails, values read as the registry hands them out, and the hive files read and written
// byte for byte.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace platform::registry_test {

inline constexpr const char* kClsid = "{2E46D751-3F49-4C71-858F-AF523BA2C899}";

inline HKEY createKey(HKEY root, const char* path, DWORD* disposition = nullptr,
                      REGSAM sam = KEY_ALL_ACCESS) {
  HKEY h = nullptr;
  EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, sam, nullptr, &h, disposition),
            ERROR_SUCCESS)
      << path;
  return h;
}

inline HKEY openKey(HKEY root, const char* path, REGSAM sam = KEY_READ) {
  HKEY h = nullptr;
  EXPECT_EQ(RegOpenKeyExA(root, path, 0, sam, &h), ERROR_SUCCESS) << path;
  return h;
}

// A REG_SZ value read with the size the registry asks for; nothing when the read fails.
inline std::optional<std::string> queryString(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  std::string buf(size, 'x');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<uint8_t*>(buf.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  EXPECT_EQ(type, REG_SZ);
  EXPECT_TRUE(!buf.empty() && buf.back() == '\0');
  buf.pop_back();
  return buf;
}

inline std::string readHostFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeHostFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace platform::registry_test
