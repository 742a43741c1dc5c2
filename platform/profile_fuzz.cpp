// Fuzz target: a profile (.ini) file read by GetPrivateProfileStringA. The first byte sets the
// caller's buffer size; the rest is the file, written into a prefix of its own. Every section
// and key named in the file is looked up, with a few fixed names. The copy must fit the buffer,
// end in its NUL and hold whole characters only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "platform/text.h"
#include "testing/temp_prefix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::TempPrefix prefix;
  if (size == 0) return 0;
  const uint32_t bufferSize = data[0] % 64 + 1;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  prefix.writeFile("C:\\fuzz.ini", file);
  std::vector<std::pair<std::string, std::string>> lookups = {
      {"Zennel", "Server"}, {"", ""}, {"a", "b"}};
  // Names taken from the file's own lines, as UTF-8 the way the reader compares them.
  std::string section;
  size_t start = 0;
  while (start < file.size() && lookups.size() < 16) {
    size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    std::string line = platform::ansiToUtf8(file.substr(start, end - start));
    if (!line.empty() && line[0] == '[')
      section = line.substr(1, line.find(']') - 1);
    else if (size_t eq = line.find('='); eq != std::string::npos)
      lookups.push_back({section, line.substr(0, eq)});
    start = end + 1;
  }
  std::vector<char> buffer(bufferSize + 1, '\x7f');
  for (const auto& [s, k] : lookups) {
    buffer.assign(bufferSize + 1, '\x7f');
    uint32_t n = GetPrivateProfileStringA(s.c_str(), k.c_str(), "dflt", buffer.data(), bufferSize,
                                          "C:\\fuzz.ini");
    if (n >= bufferSize || buffer[n] != '\0' || buffer[bufferSize] != '\x7f') std::abort();
    std::string copied(buffer.data(), n);
    if (platform::codePointsToUtf8(platform::utf8ToCodePoints(copied)) != copied)
      std::abort();  // a cut character
  }
  return 0;
}
