/*
 * Writes a small settings file into a temporary prefix and checks the returned count and the
 * copied text for a table of lookups. A second test asks for a file that is not there. The rows
 * rest on one file text: a section of another name before the wanted one, a duplicate key, a
 * commented key, and a key found only in a later section.
 */
#include "platform/profile.h"

#include <cstring>
#include <gtest/gtest.h>

#include "testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// One length fills a 100-byte buffer exactly, 99 characters and the NUL; the other is 21 longer,
// so a cut at 99 leaves only the "m" part.
const std::string k99(99, 'n');
const std::string k120 = std::string(99, 'm') + std::string(21, 'z');

TEST(ProfileString, ReadsLikeWindows) {
  TempPrefix p;
  p.writeFile("C:\\Users\\u\\KelCatalog.ini",
              "; workstation settings\r\n"
              "[Other]\r\n"
              "Server=wrong\r\n"
              "  [ zennel ]  \r\n"
              "  server  =  kelsrv01  \r\n"
              "Directory=KEL2\r\n"
              ";CatalogShare=commented\r\n"
              "Long99=" +
                  k99 +
                  "\r\n"
                  "Long120=" +
                  k120 +
                  "\r\n"
                  "Quoted=\"  spaced  \"\r\n"
                  "Name=Caf\xe9\r\n"
                  "Empty=\r\n"
                  "Directory=second\n"
                  "[Next]\n"
                  "CatalogShare=VOXHUB\n");
  // The path differs in letter case from the one written, so the lookups also depend on file names
  // matching without regard to case.
  const char* file = "c:\\users\\U\\kelcatalog.INI";
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    uint32_t size;
    uint32_t ret;
    std::string text;
  } cases[] = {
      {"Zennel", "Server", nullptr, 100, 8, "kelsrv01"},
      {"ZENNEL", "DIRECTORY", nullptr, 100, 4, "KEL2"},
      {"Other", "server", nullptr, 100, 5, "wrong"},
      {"Zennel", "Long99", nullptr, 100, 99, k99},
      {"Zennel", "Long120", nullptr, 100, 99, k120.substr(0, 99)},
      {"Zennel", "Long120", nullptr, 10, 9, k120.substr(0, 9)},
      {"Zennel", "Quoted", nullptr, 100, 10, "  spaced  "},
      {"Zennel", "Name", nullptr, 100, 5, "Caf\xc3\xa9"},
      {"Zennel", "Name", nullptr, 5, 3, "Caf"},  // never half a character
      {"Zennel", "Empty", "dflt", 100, 0, ""},
      {"Zennel", "CatalogShare", "", 100, 0, ""},
      {"Zennel", "CatalogShare", nullptr, 100, 0, ""},
      {"Zennel", "Missing", "dflt  ", 100, 4, "dflt"},
      {"Zennel", "Missing", "default", 4, 3, "def"},
      {"Next", "CatalogShare", nullptr, 100, 6, "VOXHUB"},
      {"Missing", "Server", "x", 100, 1, "x"},
      {"Zennel", "Server", nullptr, 1, 0, ""},
  };
  for (const auto& c : cases) {
    char buf[128];
    // The filler makes a missing NUL visible: the string built from `buf` would run on into "#"
    // characters.
    std::memset(buf, '#', sizeof buf);
    uint32_t ret = GetPrivateProfileStringA(c.section, c.key, c.def, buf, c.size, file);
    EXPECT_EQ(ret, c.ret) << c.section << "/" << c.key << " size " << c.size;
    EXPECT_EQ(std::string(buf), c.text) << c.section << "/" << c.key << " size " << c.size;
  }
}

TEST(ProfileString, MissingFileGivesTheDefault) {
  TempPrefix p;
  char buf[100];
  EXPECT_EQ(GetPrivateProfileStringA("Zennel", "Server", "none", buf, 100, "C:\\nowhere\\x.ini"),
            4u);
  EXPECT_STREQ(buf, "none");
  // The buffer still holds "none" from the call above, so the empty result shows that it was
  // overwritten.
  EXPECT_EQ(GetPrivateProfileStringA("Zennel", "Server", nullptr, buf, 100, "C:\\nowhere\\x.ini"),
            0u);
  EXPECT_STREQ(buf, "");
}

}  // namespace
