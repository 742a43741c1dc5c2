/*
 * Runs small scripted reports under a temporary prefix, exports their pages and reads the PDF back
 * for its page count, page size and texts. buildSample() makes the three-page report that most of
 * the tests share, and errorOf() turns a thrown error into its number.
 */
#include "components/report/pdf_export.h"

#include <gtest/gtest.h>

#include <regex>

#include "components/report/scripted_report.h"
#include "platform/errors.h"
#include "testing/print_harness.h"
#include "testing/temp_prefix.h"

namespace {

using namespace report;
using testing_support::pdfPageCount;
using testing_support::pdfPageSize;
using testing_support::pdfText;

// Three pages of two rows each, under a page header with the page number.
void buildSample(ScriptedReport& r) {
  auto& ph = r.pageHeader();
  ph.setHeight(600);
  ph.addLabel("Title", 0, 0, 4000, 270, "Sample Report");
  ph.addLabel("PageLabel", 8000, 0, 800, 270, "Page");
  ph.addField("PageNo", 8800, 0, 600, 270).setPageValue(PageValue::PageNumber);
  r.detail().setHeight(300);
  r.detail().addField("Row", 0, 0, 5000, 270, "Row");
  r.fields().add("Row");
  r.deliverRows(6, [&r](int i) { r.fields().set("Row", "Alpha " + std::to_string(i)); });
  // The handler outlives this function, so it holds the counter by shared pointer; a reference to
  // a local would dangle.
  auto count = std::make_shared<int>(0);
  r.onFormat = [count](Section& s) {
    // Rows 2 and 4 break the page after them. Row 6 is left out so that no further page is
    // started, and the other rows set None so that an earlier After is not carried over.
    if (s.kind() == SectionKind::Detail)
      s.setNewPage(++*count % 2 == 0 && *count < 6 ? NewPage::After : NewPage::None);
  };
}

// Returns 0 when the export succeeds; exceptions of other types pass through and fail the test.
long errorOf(const PdfExport& pdf, const PageCollection& pages) {
  try {
    pdf.Export(pages);
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(PdfExport, WritesEachPageWithItsTexts) {
  testing_support::TempPrefix prefix;
  ScriptedReport r;
  buildSample(r);
  r.run();
  ASSERT_EQ(r.pages().count(), 3);
  // Writing this file makes the folder exist, since Export() refuses a missing one.
  prefix.writeFile("C:\\KEL\\tresk\\invoice\\old.PDF", "old");
  PdfExport pdf;
  pdf.FileName = "C:\\KEL\\tresk\\invoice\\INV_1.PDF";
  pdf.AcrobatVersion = 0;
  pdf.Export(r.pages());
  const std::string bytes = prefix.readFile(pdf.FileName);
  ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(pdfPageCount(bytes), 3);
  // A point is 20 twips, so 12240 by 15840 twips become 612 by 792.
  EXPECT_EQ(pdfPageSize(bytes), "612 x 792");  // US Letter
  for (int page = 1; page <= 3; ++page) {
    const std::string text = pdfText(bytes, page);
    EXPECT_NE(text.find("Sample Report"), std::string::npos) << page;
    // Label and number are separate text items, so the number of blanks between them in the
    // extracted text is left open.
    EXPECT_TRUE(std::regex_search(text, std::regex("Page +" + std::to_string(page) + "\\b")))
        << text;
    for (int row = 1; row <= 6; ++row) {
      // Rows 3 and 4 give 4 / 2 and 5 / 2, both 2 in whole numbers, so they must be on page 2 and
      // on no other page.
      const bool here = (row + 1) / 2 == page;
      EXPECT_EQ(text.find("Alpha " + std::to_string(row)) != std::string::npos, here)
          << "page " << page << " row " << row;
    }
  }
}

TEST(PdfExport, KeepsTheReportsPaperSize) {
  testing_support::TempPrefix prefix;
  ScriptedReport r;
  r.pageSetup().paperWidth = 4230 + 210;  // a narrow roll as wide as its layout
  r.pageSetup().paperHeight = 8000;
  r.pageSetup().leftMargin = r.pageSetup().rightMargin = 105;
  r.reportHeader().setHeight(400);
  r.reportHeader().addLabel("Name", 0, 0, 4230, 270, "CASH RECEIPT");
  r.run();
  PdfExport pdf;
  pdf.FileName = "C:\\out\\receipt.pdf";
  prefix.writeFile("C:\\out\\keep", "");
  pdf.Export(r.pages());
  const std::string bytes = prefix.readFile(pdf.FileName);
  // In points, 4440 / 20 = 222 and 8000 / 20 = 400.
  EXPECT_EQ(pdfPageSize(bytes), "222 x 400");
  EXPECT_NE(pdfText(bytes).find("CASH RECEIPT"), std::string::npos);
}

TEST(PdfExport, FailuresAreErrorsAndWriteNothing) {
  testing_support::TempPrefix prefix;
  ScriptedReport r;
  buildSample(r);
  r.run();
  PdfExport pdf;
  // The sample has pages, so this 5 can only come from the empty name.
  EXPECT_EQ(errorOf(pdf, r.pages()), 5);  // no file name
  pdf.FileName = "C:\\missing\\folder\\x.pdf";
  EXPECT_EQ(errorOf(pdf, r.pages()), 76);
  // The failed export must not have created the folder on its way.
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\missing")));
  pdf.FileName = "C:\\x.pdf";
  // The name is set now, so the 5 comes from the empty collection, which is checked before the
  // path.
  EXPECT_EQ(errorOf(pdf, PageCollection()), 5);
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\x.pdf")));
}

}  // namespace

// The two-step export: nothing under the file's name until the commit, an earlier file kept
// when the prepared one is dropped, and the same document as a one-step export.
TEST(PdfExport, APreparedExportIsInPlaceOnlyOnceCommitted) {
  testing_support::TempPrefix prefix;
  ScriptedReport r;
  buildSample(r);
  r.run();
  PdfExport pdf;
  pdf.FileName = "C:\\KEL\\tresk\\invoice\\INV_1.PDF";
  prefix.writeFile(pdf.FileName, "earlier");
  // Lists the names in the folder, so a temporary file left behind would show up in the
  // comparisons.
  const auto folderEntries = [&prefix] {
    std::vector<std::string> names;
    for (const auto& e :
         std::filesystem::directory_iterator(prefix.host("C:\\KEL\\tresk\\invoice")))
      names.push_back(e.path().filename().string());
    return names;
  };
  {
    PreparedPdf dropped = pdf.Prepare(r.pages());
    EXPECT_EQ(prefix.readFile(pdf.FileName), "earlier");
  }
  EXPECT_EQ(prefix.readFile(pdf.FileName), "earlier");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"INV_1.PDF"});

  PreparedPdf prepared = pdf.Prepare(r.pages());
  EXPECT_EQ(prefix.readFile(pdf.FileName), "earlier");
  prepared.commit();
  const std::string bytes = prefix.readFile(pdf.FileName);
  EXPECT_EQ(pdfPageCount(bytes), 3);
  EXPECT_NE(pdfText(bytes, 3).find("Alpha 6"), std::string::npos);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"INV_1.PDF"});

  // The errors come from the preparing step.
  pdf.FileName = "C:\\missing\\x.pdf";
  try {
    pdf.Prepare(r.pages());
    ADD_FAILURE() << "prepared into a missing folder";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 76);
  }
}
