#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <QFontDatabase>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The file fontconfig chooses for `name` ("Arial:bold") under `config` (null: the one in use).
std::string matchedFile(FcConfig* config, const char* name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  return file;
}

int fontCount(FcConfig* config) {
  FcPattern* all = FcPatternCreate();
  FcObjectSet* file = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(config, all, file);
  const int count = fonts ? fonts->nfont : 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(file);
  FcPatternDestroy(all);
  return count;
}

// FONTCONFIG_FILE for one test; the process's own value and the system's configuration come
// back afterwards.
class FontConfigurationFile {
 public:
  FontConfigurationFile() {
    if (const char* v = std::getenv("FONTCONFIG_FILE")) saved_ = v;
  }
  ~FontConfigurationFile() {
    if (saved_)
      setenv("FONTCONFIG_FILE", saved_->c_str(), 1);
    else
      unsetenv("FONTCONFIG_FILE");
    platform::loadFontConfiguration();
  }
  void use(const fs::path& file) { setenv("FONTCONFIG_FILE", file.c_str(), 1); }

 private:
  std::optional<std::string> saved_;
};

// The configuration chooses what fontconfig's own start chooses, for the names the layouts use
// and for the generic ones.
TEST(Fonts, TheConfigurationChoosesAsFontconfigsOwnStartDoes) {
  ASSERT_TRUE(platform::loadFontConfiguration());
  FcConfig* own = FcInitLoadConfigAndFonts();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(fontCount(nullptr), fontCount(own));
  EXPECT_GT(fontCount(nullptr), 0);
  for (const char* name : {"Arial", "Arial:bold", "Arial:italic", "Times New Roman",
                           "Courier New:bold", "sans-serif", "monospace", "No Such Family"}) {
    const std::string chosen = matchedFile(nullptr, name);
    EXPECT_FALSE(chosen.empty()) << name;
    EXPECT_EQ(chosen, matchedFile(own, name)) << name;
  }
  FcConfigDestroy(own);
}

// A folder holding one copy of the system's "Arial" and configuration files naming it.
class OneFontFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    FcConfig* system = FcInitLoadConfigAndFonts();
    const std::string font = matchedFile(system, "Arial");
    systemFonts_ = fontCount(system);
    FcConfigDestroy(system);
    ASSERT_FALSE(font.empty());
    ASSERT_GT(systemFonts_, 1);
    folder_ = fs::temp_directory_path() / ("kel-fonts-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "fonts");
    fs::copy_file(font, folder_ / "fonts" / fs::path(font).filename());
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path write(const std::string& name, const std::string& body) const {
    std::ofstream(folder_ / name) << "<?xml version=\"1.0\"?>\n<fontconfig>" << body
                                  << "</fontconfig>\n";
    return folder_ / name;
  }
  std::string fontFolder() const { return "<dir>" + (folder_ / "fonts").string() + "</dir>"; }
  std::string cacheFolder() const {
    return "<cachedir>" + (folder_ / "cache").string() + "</cachedir>";
  }

  fs::path folder_;
  int systemFonts_ = 0;
};

// The file named by FONTCONFIG_FILE is the one read; one that cannot be read, or that names no
// cache folder, leaves the configuration in use as it was.
TEST_F(OneFontFolder, TheConfigurationIsTheFileNamedAndAFaultyOneIsNotTaken) {
  struct Case {
    fs::path file;
    bool taken;
  } cases[] = {
      {write("one.conf", fontFolder() + cacheFolder()), true},
      {folder_ / "missing.conf", false},
      {write("broken.conf", fontFolder() + cacheFolder() + "<match"), false},
      {write("nocache.conf", fontFolder()), false},
  };
  {
    FontConfigurationFile env;
    for (const Case& c : cases) {
      env.use(c.file);
      EXPECT_EQ(platform::loadFontConfiguration(), c.taken) << c.file;
      // The one font of the first file stays in use.
      EXPECT_EQ(fontCount(nullptr), 1) << c.file;
    }
  }
  EXPECT_EQ(fontCount(nullptr), systemFonts_);
}

// Fonts prepared in the background are in use once awaitFonts returns.
TEST_F(OneFontFolder, FontsPreparedInTheBackgroundAreInUseOnceAwaited) {
  // Qt reads its font list once per process: it stays the system's whatever this test reads.
  ASSERT_FALSE(QFontDatabase::families().isEmpty());
  {
    FontConfigurationFile env;
    env.use(write("one.conf", fontFolder() + cacheFolder()));
    platform::prepareFontsInBackground();
    platform::awaitFonts();
    EXPECT_EQ(fontCount(nullptr), 1);
    platform::awaitFonts();  // nothing being prepared: returns at once
  }
  EXPECT_EQ(fontCount(nullptr), systemFonts_);
}

// The configuration begun before the application object is the one in use once the fonts are
// awaited, whether Qt's font list is read after it or not.
TEST_F(OneFontFolder, AConfigurationBegunBeforeQtIsInUseOnceAwaited) {
  ASSERT_FALSE(QFontDatabase::families().isEmpty());
  for (const bool thenQtsList : {true, false}) {
    {
      FontConfigurationFile env;
      env.use(write("one.conf", fontFolder() + cacheFolder()));
      platform::prepareFontConfigurationInBackground();
      if (thenQtsList) platform::prepareFontsInBackground();
      platform::awaitFonts();
      EXPECT_EQ(fontCount(nullptr), 1) << thenQtsList;
    }
    EXPECT_EQ(fontCount(nullptr), systemFonts_);
  }
}

}  // namespace
