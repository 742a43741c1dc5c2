/*
 * Pins down how filter texts are cut into pairs and how ShowSaveDialog fills its request and its
 * in-and-out values, with RecordingUi standing in for the real dialog.
 */
#include "programs/viewer/modCommonDlg.h"

#include <gtest/gtest.h>

#include "testing/recording_ui.h"

namespace {

using namespace viewer;
using namespace std::string_literals;

TEST(GetFilterPart, ReturnsADescriptionAndItsPatternPerPart) {
  // The s suffix keeps the embedded NULs, which a plain literal would end at. Part 3 starts on the
  // last NUL and so gives that one character; part 4 starts past the end and gives nothing.
  const std::string filter = "PDF\0*.PDF\0All\0*.*\0\0"s;
  struct Case {
    std::string filter;
    long n;
    std::string part;
  } cases[] = {
      {filter, 1, "PDF\0*.PDF"s},
      {filter, 2, "All\0*.*"s},
      {filter, 3, "\0"s},
      {filter, 4, ""},
      {filter, 0, ""},
      {"", 1, ""},
      {"D\0P\0\0"s, 1, "D\0P"s},
      {"D\0P\0\0"s, 2, "\0"s},  // what follows the pattern's NUL, to the end
      {"no separator", 1, ""},
      {"D\0P"s, 1, "D\0P"s},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFilterPart(c.filter, c.n), c.part) << c.n;
}

TEST(DialogFilter, CutsAtColonsAndBarsAndEndsWithTwoNuls) {
  EXPECT_EQ(DialogFilter("Portable Document Format (*.PDF)| *.PDF"),
            "Portable Document Format (*.PDF)\0 *.PDF\0\0"s);
  // The expected text is split after \0 because "\042" would be read as a single octal escape.
  EXPECT_EQ(DialogFilter("Time 10:42|*.T"),
            "Time 10\0"
            "42\0*.T\0\0"s);
}

TEST(ShowSaveDialog, AskTheUiServicesAndGivesBackTheirAnswer) {
  testing_support::RecordingUi ui;
  ui.saveAsAnswers.push_back("C:\\Exports\\INV_1.PDF");
  SaveDialog d;
  d.fileName = "INV_1.PDF";
  d.filter = "Portable Document Format (*.PDF)| *.PDF";
  d.title = "Export to PDF";
  d.defaultExtension = "*.PDF";
  // The two cleared bits, 0x20 and 0x40, must go and 0x100 must stay; with the prompt and
  // read-only bits added the result is 0x106.
  d.flags = 0x20 | 0x40 | 0x100;
  ASSERT_TRUE(ShowSaveDialog(d));
  ASSERT_EQ(ui.saveAsRequests.size(), 1u);
  const auto& r = ui.saveAsRequests[0];
  EXPECT_EQ(r.title, "Export to PDF");
  EXPECT_EQ(r.fileName, "INV_1.PDF");
  EXPECT_EQ(r.filter, "Portable Document Format (*.PDF)| *.PDF");
  EXPECT_EQ(r.defaultExtension, "PDF");
  EXPECT_TRUE(r.overwritePrompt);
  EXPECT_EQ(d.fileName, "C:\\Exports\\INV_1.PDF");
  EXPECT_EQ(d.fileTitle, "INV_1.PDF");
  EXPECT_EQ(d.flags, 0x100 | kOfnOverwritePrompt | kOfnHideReadOnly);
  EXPECT_EQ(d.filterIndex, 1);
  EXPECT_EQ(d.filter, "Portable Document Format (*.PDF)\0 *.PDF"s);

  // Cancelled: the in-and-out values are emptied.
  d.overwritePrompt = false;
  // The first call left the prompt bit in flags, which would override overwritePrompt = false.
  d.flags = 0;
  d.filter = "A|*.a";
  // The single queued answer is used up, so this call counts as cancelled.
  EXPECT_FALSE(ShowSaveDialog(d));
  EXPECT_FALSE(ui.saveAsRequests[1].overwritePrompt);
  EXPECT_EQ(d.fileName, "");
  EXPECT_EQ(d.fileTitle, "");
  EXPECT_EQ(d.filter, "");
  EXPECT_EQ(d.flags, 0);
  EXPECT_EQ(d.filterIndex, 0);
}

}  // namespace
