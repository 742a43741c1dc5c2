// Fuzz target: a hive file as the registry reads and rewrites it. Bytes become user.reg in a
// prefix of its own; the hive is read, a value written, and written again. A hive that was
// refused must be left as it was; one that was read must be written the same way twice (the
// writer keeps whatever it read, so a second write changes nothing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::TempPrefix prefix;
  const auto hive = prefix.root() / "user.reg";
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(hive, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  HKEY h = nullptr;
  const LONG read = RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &h);
  if (h) RegCloseKey(h);
  (void)platform::regExportHive(HKEY_CURRENT_USER);
  const LONG first = platform::regWriteString(HKEY_CURRENT_USER, "Software\\Fuzz", "v", "1");
  if (read != ERROR_SUCCESS) {
    if (first == ERROR_SUCCESS || readAll(hive) != input)
      std::abort();  // a refused hive was rewritten
    return 0;
  }
  if (first != ERROR_SUCCESS) std::abort();
  const std::string once = readAll(hive);
  if (platform::regWriteString(HKEY_CURRENT_USER, "Software\\Fuzz", "v", "1") != ERROR_SUCCESS)
    std::abort();
  if (readAll(hive) != once) std::abort();  // the second write changed what the first wrote
  (void)platform::regSubKeys(HKEY_CURRENT_USER, "Software");
  return 0;
}
