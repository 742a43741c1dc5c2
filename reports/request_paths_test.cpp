/*
 * Checks the path builders against literal Windows paths: plain joining, the replaced ending, the
 * reject folder and the data-set number test. The functions work on text alone, so the tests need
 * no fixture, files or server and don't depend on their order.
 */
#include "reports/request_paths.h"

#include <gtest/gtest.h>

namespace {

using namespace reports;

TEST(RequestPaths, AreBuiltFromTheSettingsAsTheBusinessSystemExpects) {
  EXPECT_EQ(ViewRequestPath("SRV", "INV_1.TXT"), "\\\\SRV\\VOXHUB\\INV_1.TXT");
  EXPECT_EQ(StoreTempRequestPath("\\\\SRV\\VOXHUB\\tresk2\\", "SHOPR1.TXT"),
            "\\\\SRV\\VOXHUB\\tresk2\\temp\\SHOPR1.TXT");
  EXPECT_EQ(DataSetLinkRoot("SRV", "7"), "\\\\SRV\\KELLINK\\KEL7");
  EXPECT_EQ(StorePictureFolder("SRV", "Cat", "7"), "\\\\SRV\\Cat\\tresk7\\");
  EXPECT_EQ(PrinterTablePath("\\\\SRV\\KELLINK\\KEL2"), "\\\\SRV\\KELLINK\\KEL2\\KELPRINTERS");
  EXPECT_EQ(InvoiceSignaturePath("\\\\SRV\\KELLINK\\KEL2", "100234"),
            "\\\\SRV\\KELLINK\\KEL2\\sign\\invoice\\100234.jpg");
  EXPECT_EQ(ShopSignaturePath("\\\\SRV\\KELLINK\\KEL2", "55"),
            "\\\\SRV\\KELLINK\\KEL2\\sign\\shop\\SR55.jpg");
}

// Each name goes through both PdfPath and RejectLogPath, so the two must agree on what counts as
// an ending. A name without ".TXT" gets the new ending appended; if it came back unchanged, the
// log's path would be the request's own.
TEST(RequestPaths, TheTextEndingIsReplacedWhateverItsCaseAndNeverKept) {
  struct Case {
    const char* name;
    const char* pdf;
    const char* log;
  } cases[] = {
      {"INV_5.TXT", "INV_5.PDF", "INV_5.log"},
      {"INV_5.txt", "INV_5.PDF", "INV_5.log"},
      {"INV_5.Txt", "INV_5.PDF", "INV_5.log"},
      {"INV_5.TXT.TXT", "INV_5.TXT.PDF", "INV_5.TXT.log"},  // only the ending
      {"INV_5", "INV_5.PDF", "INV_5.log"},                  // no ending: never the request itself
      {"INV_5.TXTX", "INV_5.TXTX.PDF", "INV_5.TXTX.log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PdfPath("\\\\S\\KELLINK\\KEL2", kInvoicePdfFolder, c.name),
              std::string("\\\\S\\KELLINK\\KEL2\\tresk\\invoice\\") + c.pdf)
        << c.name;
    EXPECT_EQ(RejectLogPath(std::string("\\\\S\\VOXHUB\\") + c.name),
              std::string("\\\\S\\VOXHUB\\") + c.log)
        << c.name;
  }
  // The PDF takes the request's file name only.
  EXPECT_EQ(PdfPath("\\\\S\\L", kShopPdfFolder, "..\\..\\x\\SHOPR1.TXT"),
            "\\\\S\\L\\tresk\\shoprec\\SHOPR1.PDF");
}

// "temp" must match one whole folder name, the one directly above the file, in either case. A
// plain text replacement would also alter "tempsrv" and "temporary". A bare file name has no
// folder to move and only changes its ending.
TEST(RequestPaths, TheRejectLogMovesOnlyTheRequestsOwnTempFolder) {
  EXPECT_EQ(RejectLogPath("\\\\S\\VOXHUB\\tresk2\\temp\\INV_5.TXT"),
            "\\\\S\\VOXHUB\\tresk2\\reject\\INV_5.log");
  EXPECT_EQ(RejectLogPath("\\\\S\\VOXHUB\\tresk2\\TEMP\\INV_5.TXT"),
            "\\\\S\\VOXHUB\\tresk2\\reject\\INV_5.log");
  // A server or share whose name begins with "temp" stays as it is.
  EXPECT_EQ(RejectLogPath("\\\\tempsrv\\VOXHUB\\INV_5.TXT"), "\\\\tempsrv\\VOXHUB\\INV_5.log");
  EXPECT_EQ(RejectLogPath("\\\\S\\VOXHUB\\temporary\\INV_5.TXT"),
            "\\\\S\\VOXHUB\\temporary\\INV_5.log");
  EXPECT_EQ(RejectLogPath("INV_5.TXT"), "INV_5.log");
}

// The refused texts cover what a lenient number parser might let through, such as blanks, a sign
// or a fraction, and what would change the meaning of a path, such as "..\x" and "*".
TEST(RequestPaths, OnlyDigitOnlyDataSetsPass) {
  for (const char* good : {"0", "7", "123"}) EXPECT_TRUE(IsDataSetNumber(good)) << good;
  for (const char* bad : {"", " 7", "7 ", "-1", "1.5", "..\\x", "*", "7a"})
    EXPECT_FALSE(IsDataSetNumber(bad)) << bad;
}

}  // namespace
