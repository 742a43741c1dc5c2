/*
 * Checks the store folder functions on literal names and paths; no folder or share is touched,
 * since the functions work on text alone.
 */
#include "common/store_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreFolder, IsBuiltFromServerShareAndStoreNumber) {
  EXPECT_EQ(common::StoreFolder("S1", "VOXHUB", "3"), "\\\\S1\\VOXHUB\\tresk3\\");
  EXPECT_EQ(common::StoreFolderWithoutSlash("S1", "VOXHUB", "3"), "\\\\S1\\VOXHUB\\tresk3");
  // Paths are joined, never made by replacing "\in\" inside them: a store folder that itself
  // holds "\in\" stays as it is.
  const std::string store = "\\\\S1\\in\\tresk1\\";
  EXPECT_EQ(common::StorePath(store, common::kStoreTemp, "INV_1.TXT"),
            "\\\\S1\\in\\tresk1\\temp\\INV_1.TXT");
}

TEST(StoreFolder, StoreNumbersAndRequestNamesNameOneFolderEntry) {
  // The empty store number counts as valid here, unlike the empty file name below.
  for (const char* ok : {"1", "12", "", "A b"}) EXPECT_TRUE(common::IsStoreNumber(ok)) << ok;
  for (const char* bad : {"1\\in", "1/..", "*", "1?"})
    EXPECT_FALSE(common::IsStoreNumber(bad)) << bad;
  // "..x.txt" passes because just the whole names "." and ".." are refused, not names that begin
  // with dots.
  for (const char* ok : {"INV_1.TXT", "a b.txt", "..x.txt"})
    EXPECT_TRUE(common::IsPlainFileName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "a\\b.txt", "a/b.txt", "C:INV_1.TXT", "INV_*.TXT",
                          "INV_?.TXT", " INV_1.TXT", "INV_1.TXT ", " "})
    EXPECT_FALSE(common::IsPlainFileName(bad)) << bad;
}

TEST(StoreFolder, RejectLogReplacesTheTxtEndingWhateverItsCase) {
  // The cases cover one ending removed from two, a name without an ending, a name that is all
  // ending, and "INV_5.txtx", where ".txt" is not at the end. "x.log" gets a second ".log", so the
  // log keeps a name apart from the request.
  struct Case {
    const char* request;
    const char* log;
  } cases[] = {
      {"INV_5.TXT", "INV_5.log"}, {"INV_5.txt", "INV_5.log"},       {"INV_5.Txt", "INV_5.log"},
      {"A.txt.TXT", "A.txt.log"}, {"SHOPR1", "SHOPR1.log"},         {"x.log", "x.log.log"},
      {".txt", ".log"},           {"INV_5.txtx", "INV_5.txtx.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(common::RejectLogName(c.request), c.log) << c.request;
  EXPECT_EQ(common::RejectLogPath("\\\\S\\V\\tresk1\\", "INV_5.Txt"),
            "\\\\S\\V\\tresk1\\reject\\INV_5.log");
}

}  // namespace
