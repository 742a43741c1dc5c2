#include "pinpad/core/windows/slide_files.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "pinpad/core/settings/device_settings.h"
#include "platform/files.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;

constexpr int32_t kMx850 = 13;
using Names = std::vector<std::string>;

class SlideFilesTest : public ::testing::Test {
 protected:
  SlideFilesTest() {
    platform::createFolder(SlideFolder(kMx850));
    source = SlideFolder(kMx850) + "\\..\\picture.jpg";
  }
  void addPicture(const std::string& content) {
    ASSERT_TRUE(platform::writeFileBytes(source, content));
    ASSERT_EQ(AddSlideFile(kMx850, source), SlideFileResult::Done);
  }
  // The contents of Slide1.jpg, Slide2.jpg, ... up to the first missing number.
  Names contents() {
    Names out;
    for (int i = 1; i <= 11; ++i) {
      auto bytes = platform::readFileBytes(SlideFolder(kMx850) + "\\" + SlideFileName(i));
      if (!bytes) break;
      out.push_back(*bytes);
    }
    return out;
  }

  testing_support::TempPrefix prefix;
  std::string source;
};

TEST_F(SlideFilesTest, AddNumbersFromOneAndCountsUpToTen) {
  for (int i = 1; i <= kMaxSlideFiles; ++i) addPicture("p" + std::to_string(i));
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 10);
  EXPECT_EQ(SlideListEntries(kMx850).back(), "Slide10.jpg");
  EXPECT_EQ(AddSlideFile(kMx850, source), SlideFileResult::CapacityReached);
  EXPECT_EQ(contents().size(), 10u);
}

TEST_F(SlideFilesTest, DeleteMovesTheLaterFilesDownAndKeepsTheCountTrue) {
  for (const char* p : {"a", "b", "c", "d"}) addPicture(p);
  ASSERT_EQ(DeleteSlideFile(kMx850, 1), SlideFileResult::Done);  // Slide2.jpg
  EXPECT_EQ(contents(), (Names{"a", "c", "d"}));
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 3);
  EXPECT_EQ(SlideListEntries(kMx850), (Names{"Slide1.jpg", "Slide2.jpg", "Slide3.jpg"}));

  ASSERT_EQ(DeleteSlideFile(kMx850, 2), SlideFileResult::Done);  // the last one
  EXPECT_EQ(contents(), (Names{"a", "c"}));
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 2);
}

TEST_F(SlideFilesTest, AFileMissingFromTheFolderIsReportedAndTheCountFollowsTheFiles) {
  for (const char* p : {"a", "b", "c"}) addPicture(p);
  ASSERT_TRUE(platform::deleteFile(SlideFolder(kMx850) + "\\Slide1.jpg"));  // gone behind our back
  EXPECT_EQ(DeleteSlideFile(kMx850, 0), SlideFileResult::Failed);
  EXPECT_EQ(contents(), (Names{"b", "c"}));
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 2);
}

TEST_F(SlideFilesTest, ACountBeyondTheFilesIsRebuiltFromTheFilesPresent) {
  for (const char* p : {"a", "b", "c"}) addPicture(p);
  ASSERT_TRUE(platform::moveFile(SlideFolder(kMx850) + "\\Slide2.jpg",
                                 SlideFolder(kMx850) + "\\Slide7.jpg"));
  WriteSlideCount("VeriFone Mx 850", 9);
  EXPECT_EQ(RebuildSlideFiles(kMx850), 3);
  EXPECT_EQ(contents(), (Names{"a", "c", "b"}));
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 3);
  EXPECT_EQ(DeleteSlideFile(kMx850, 5), SlideFileResult::Failed);  // no such entry
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 3);
}

}  // namespace
