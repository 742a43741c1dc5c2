/*
 * Runs small reports built in memory and checks the events they raise and the items placed on
 * their finished pages. A run test adds controls, scripts rows and handlers on a ScriptedReport,
 * calls run(), then reads the event list and the pages. For each row the fill callback sets the
 * data fields before that row's Detail section is formatted and laid out. Handlers must be
 * assigned before run(), and they capture test locals by reference, so those locals have to
 * outlive the run. The ReportModel tests need no run: they check lookup by name and position and
 * the error numbers.
 */
#include "components/report/report.h"

#include <gtest/gtest.h>

#include <QImage>
#include <stdexcept>

#include "components/report/scripted_report.h"
#include "platform/errors.h"

namespace {

using namespace report;

// The rows of one page: the texts of the detail field "Row", in page order.
std::vector<std::string> rowsOn(const Page& page) {
  std::vector<std::string> out;
  // Each item is one laid-out line, so a row that wrapped would count more than once.
  for (const auto* t : page.textsOf("Row")) out.push_back(t->text);
  return out;
}

// Both ends are included: numbered(27, 46) gives 20 entries.
std::vector<std::string> numbered(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back("row " + std::to_string(i));
  return out;
}

// "Page 1 of 2" as the page header's four controls show it.
std::string pageLine(const Page& page) {
  std::string out;
  for (const char* name : {"Label33", "Pageno", "Label34", "Tpages"})
    for (const auto* t : page.textsOf(name)) out += (out.empty() ? "" : " ") + t->text;
  return out;
}

// The field is bound to "row" while the data field is added as "Row"; the binding works because
// names match without regard to case. The data field has to exist before a row sets it, as setting
// an unknown one raises error 9.
void addRowsDetail(ScriptedReport& r, Twips height) {
  r.detail().setHeight(height);
  r.detail().addField("Row", 0, 0, 3000, 270, "row");
  r.fields().add("Row");
}

TEST(ReportRun, RaisesEveryEventInOrder) {
  ScriptedReport r;
  addRowsDetail(r, 270);
  r.deliverRows(2, [&](int i) { r.fields().set("Row", "row " + std::to_string(i)); });
  // A forced break after row 1: the page footer and next page header come between row 2's
  // format and its placement.
  int formatted = 0;
  // setNewPage stores its value in the one Detail section that serves both rows, so the handler
  // writes None as well as After instead of counting on a reset.
  r.onFormat = [&](Section& s) {
    if (s.kind() == SectionKind::Detail)
      s.setNewPage(++formatted == 1 ? NewPage::After : NewPage::None);
  };
  r.run();
  // The first fetch comes before any section is formatted, and the next row is fetched only after
  // the previous one was formatted. The third fetch reports the end of the data, which brings on
  // the report footer and the last page footer.
  const std::vector<std::string> expected = {
      "dataInitialize",    "reportStart",       "fetch", "format:ReportHeader",
      "format:PageHeader", "format:Detail",     "fetch", "format:Detail",
      "format:PageFooter", "format:PageHeader", "fetch", "format:ReportFooter",
      "format:PageFooter", "reportEnd"};
  EXPECT_EQ(r.events, expected);
  ASSERT_EQ(r.pages().count(), 2);
  EXPECT_EQ(rowsOn(r.pages().at(0)), numbered(1, 1));
  EXPECT_EQ(rowsOn(r.pages().at(1)), numbered(2, 2));
}

TEST(ReportRun, PagesAreFinishedWhenReportEndRuns) {
  ScriptedReport r;
  addRowsDetail(r, 270);
  r.deliverRows(3, [&](int i) { r.fields().set("Row", "row " + std::to_string(i)); });
  // Starting at -1 keeps a handler that never ran apart from one that saw no pages.
  int pagesAtEnd = -1;
  r.onReportEnd = [&] { pagesAtEnd = r.pages().count(); };
  r.run();
  EXPECT_EQ(pagesAtEnd, 1);
  EXPECT_EQ(rowsOn(r.pages().at(0)), numbered(1, 3));
}

// The invoice arrangement: 46 rows, a break after every 26th, page n of m in the page header.
// Both header and footer heights of the two full-width layouts must fit 26 rows under the page
// header and 20 rows plus the report footer on the last page of US Letter.
TEST(ReportRun, ForcedBreaksGiveFullPagesAndPageNOfM) {
  // The second case is the tighter one. Its last page needs 6408 + 20 * 270 + 2895 = 14703 of the
  // 15840 twips of a letter page, so margins and page footer together may take at most 1137.
  struct Case {
    Twips pageHeader, reportFooter;
  } cases[] = {{6330, 2805}, {6408, 2895}};
  for (const auto& c : cases) {
    ScriptedReport r;
    r.reportHeader().setHeight(15);
    auto& ph = r.pageHeader();
    ph.setHeight(c.pageHeader);
    ph.addLabel("Label33", 9000, 100, 540, 270, "Page");
    // The layout leaves page values as empty items and records their position. The page count can
    // only be filled in once the last page exists, which the "of 2" on page 1 checks.
    ph.addField("Pageno", 9540, 100, 450, 270).setPageValue(PageValue::PageNumber);
    ph.addLabel("Label34", 9990, 100, 270, 270, "of");
    ph.addField("Tpages", 10260, 100, 450, 270).setPageValue(PageValue::PageCount);
    addRowsDetail(r, 270);
    r.reportFooter().setHeight(c.reportFooter);
    r.reportFooter().addField("Total", 0, 0, 3000, 270).setText("TOTAL");
    r.deliverRows(46, [&](int i) { r.fields().set("Row", "row " + std::to_string(i)); });
    int counter = 0;
    r.onFormat = [&](Section& s) {
      if (s.kind() != SectionKind::Detail) return;
      // The counter restarts after each break, so it stands at 20 after row 46. No break follows
      // the last row, and the report footer stays on page 2.
      if (++counter == 26) {
        s.setNewPage(NewPage::After);
        counter = 0;
      } else {
        s.setNewPage(NewPage::None);
      }
    };
    r.run();
    ASSERT_EQ(r.pages().count(), 2) << c.pageHeader;
    EXPECT_EQ(rowsOn(r.pages().at(0)), numbered(1, 26));
    EXPECT_EQ(rowsOn(r.pages().at(1)), numbered(27, 46));
    EXPECT_EQ(pageLine(r.pages().at(0)), "Page 1 of 2");
    EXPECT_EQ(pageLine(r.pages().at(1)), "Page 2 of 2");
    // The report footer follows the last row on the last page, inside the printable area.
    const auto* total = r.pages().at(1).findText("TOTAL");
    ASSERT_NE(total, nullptr);
    // Both fields sit at the top of their sections, so the distance between them is exactly one
    // detail height.
    EXPECT_EQ(total->y, r.pages().at(1).textsOf("Row").back()->y + 270);
    // The total is at the top of its section, so adding the section height gives the bottom edge
    // of the whole footer.
    EXPECT_LE(total->y + c.reportFooter, r.pageSetup().paperHeight - r.pageSetup().bottomMargin);
    EXPECT_EQ(r.pages().at(0).findText("TOTAL"), nullptr);
  }
}

TEST(ReportRun, RowsFlowOntoNewPagesAboveThePageFooter) {
  ScriptedReport r;
  r.reportHeader().setHeight(500);
  r.reportHeader().addLabel("Title", 0, 0, 3000, 270, "TITLE");
  r.pageHeader().setHeight(1000);
  r.pageHeader().addLabel("Head", 0, 0, 3000, 270, "HEAD");
  addRowsDetail(r, 300);
  r.pageFooter().setHeight(400);
  r.pageFooter().addLabel("Foot", 0, 0, 3000, 270, "FOOT");
  r.deliverRows(120, [&](int i) { r.fields().set("Row", "row " + std::to_string(i)); });
  r.run();
  const PageSetup& ps = r.pageSetup();
  // The page footer is fixed to the bottom margin and does not follow the last row, so its top is
  // the same on every page.
  const Twips footerTop = ps.paperHeight - ps.bottomMargin - 400;
  // 120 rows of 300 twips take 36000, more than two letter pages of 15840. With three pages there
  // is at least one middle page, with neither the report header nor the end of the data.
  ASSERT_GE(r.pages().count(), 3);
  int next = 1;
  for (int p = 0; p < r.pages().count(); ++p) {
    const Page& page = r.pages().at(p);
    EXPECT_EQ(page.textsOf("Title").size(), p == 0 ? 1u : 0u);
    ASSERT_EQ(page.textsOf("Head").size(), 1u);
    ASSERT_EQ(page.textsOf("Foot").size(), 1u);
    EXPECT_EQ(page.textsOf("Foot")[0]->y, footerTop);
    // The report header stands above the page header on the first page only, so rows start 500
    // twips lower there.
    const Twips firstRowTop = ps.topMargin + (p == 0 ? 500 : 0) + 1000;
    auto rows = page.textsOf("Row");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()->y, firstRowTop);
    EXPECT_LE(rows.back()->y + 300, footerTop);
    // Full pages hold as many rows as fit; only the last page may hold fewer.
    if (p + 1 < r.pages().count()) {
      // The division drops the remainder: a row that would fit only in part goes to the next page.
      EXPECT_EQ(static_cast<Twips>(rows.size()), (footerTop - firstRowTop) / 300);
    }
    // The number runs on across pages, so a row lost, repeated or out of order at a page break
    // shows up here.
    for (const auto* row : rows) EXPECT_EQ(row->text, "row " + std::to_string(next++));
  }
  EXPECT_EQ(next, 121);
}

TEST(ReportRun, PerRowDetailHeightMovesTheNextRowByExactlyThatHeight) {
  // No entry equals the stored height of 1272, so a row placed by the stored height would be
  // noticed. An entry of 250 is even less than the field's 270, and the next row still moves by
  // 250.
  const std::vector<Twips> heights = {250, 915, 1145, 1375, 250, 915};
  ScriptedReport r;
  addRowsDetail(r, 1272);
  r.deliverRows(static_cast<int>(heights.size()),
                [&](int i) { r.fields().set("Row", "row " + std::to_string(i)); });
  size_t row = 0;
  r.onFormat = [&](Section& s) {
    // The index advances once per call, so this relies on Detail being formatted exactly once for
    // each row.
    if (s.kind() == SectionKind::Detail) s.setHeight(heights[row++]);
  };
  r.run();
  ASSERT_EQ(r.pages().count(), 1);
  auto rows = r.pages().at(0).textsOf("Row");
  ASSERT_EQ(rows.size(), heights.size());
  // The last height is not checked by this loop, since no row follows it.
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_EQ(rows[i]->y - rows[i - 1]->y, heights[i - 1]) << i;
}

TEST(ReportRun, MultiLineFieldGrowsItsSectionAndMovesWhatIsBelow) {
  ScriptedReport r;
  auto& d = r.detail();
  d.setHeight(700);
  // The box runs from 50 to 320. "Below" starts at 400 and has to move when this field grows;
  // "Beside" starts at 200 and must stay.
  d.addField("Msg", 450, 50, 3690, 270, "msg");
  d.addField("Below", 450, 400, 3000, 270).setText("below");
  d.addField("Beside", 4200, 200, 1000, 270).setText("beside");  // starts above Msg's bottom
  d.addLabel("Fixed", 5300, 0, 400, 270, "one two three four five six").setWordWrap(true);
  r.fields().add("msg");
  r.deliverRows(2, [&](int i) {
    // The text ends with a line break, but five lines are expected: the final break must not add
    // an empty sixth one.
    r.fields().set("msg", i == 1 ? "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\n" : "single");
  });
  r.run();
  const Page& page = r.pages().at(0);
  auto msg = page.textsOf("Msg");
  ASSERT_EQ(msg.size(), 6u);  // five lines, then row 2's single line
  // This is the field's position on the page. The field sits 50 below the top of its section, so
  // top - 50 is where row 1 starts.
  const Twips top = msg[0]->y;
  const Twips line = msg[1]->y - msg[0]->y;
  ASSERT_GT(line, 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(msg[static_cast<size_t>(i)]->text, "l" + std::to_string(i + 1));
    EXPECT_EQ(msg[static_cast<size_t>(i)]->y, top + i * line);
  }
  // Growth is the height of the five lines less the 270 the box already had. With a spacing of 240
  // it would be 1200 - 270 = 930.
  const Twips growth = 5 * line - 270;
  auto below = page.textsOf("Below");
  auto beside = page.textsOf("Beside");
  ASSERT_EQ(below.size(), 2u);
  EXPECT_EQ(below[0]->y, top - 50 + 400 + growth);
  EXPECT_EQ(beside[0]->y, top - 50 + 200);
  // Row 2 starts below the grown row 1; its own section keeps the stored height.
  EXPECT_EQ(msg[5]->y, top + 700 + growth);
  EXPECT_EQ(below[1]->y, msg[5]->y - 50 + 400);
  // A label does not grow: lines that start below its box are not shown.
  const Twips row2 = msg[5]->y - 50;
  int fixedLines = 0;
  for (const auto* t : page.textsOf("Fixed")) {
    // Items of both rows are in one list, so each is measured from the top of the row it belongs
    // to.
    const Twips rowTop = t->y >= row2 ? row2 : top - 50;
    EXPECT_LT(t->y - rowTop, 270);
    fixedLines += t->y < row2;
  }
  // This rounds up, since a line that starts inside the box is shown even if it ends below it.
  // With a spacing of 240 the lines at 0 and 240 both count, giving 2.
  EXPECT_EQ(fixedLines, (270 + line - 1) / line);
}

TEST(ReportRun, CancelStopsTheRunWithoutPagesOrLaterEvents) {
  struct Case {
    const char* at;  // the event that cancels (its n-th occurrence)
    int occurrence;
  } cases[] = {{"dataInitialize", 1},
               {"reportStart", 1},
               {"fetch", 1},
               {"fetch", 3},
               {"format:Detail", 2},
               {"format:PageHeader", 2},
               {"format:ReportFooter", 1},
               {"format:PageFooter", 2}};
  for (const auto& c : cases) {
    ScriptedReport r;
    addRowsDetail(r, 270);
    r.deliverRows(40, [&](int i) { r.fields().set("Row", "row " + std::to_string(i)); });
    // The row-delivering handler has to be copied before onFetch is replaced below, because the
    // new handler calls it.
    auto fetch = r.onFetch;
    int seen = 0;
    auto maybeCancel = [&](const std::string& event) {
      // The count goes up only when the name matches, as && skips the increment for other events.
      if (event == c.at && ++seen == c.occurrence) r.cancel();
    };
    r.onDataInitialize = [&] { maybeCancel("dataInitialize"); };
    r.onReportStart = [&] { maybeCancel("reportStart"); };
    r.onFetch = [&](bool& eof) {
      // The row is delivered first, so the cancel arrives with the data and eof already set.
      fetch(eof);
      maybeCancel("fetch");
    };
    int details = 0;
    r.onFormat = [&](Section& s) {
      // The break after every 20th row produces the second page header and footer that two of the
      // cases wait for; 40 rows alone take only 10800 twips.
      if (s.kind() == SectionKind::Detail)
        s.setNewPage(++details % 20 == 0 ? NewPage::After : NewPage::None);
      maybeCancel("format:" + s.name());
    };
    r.run();
    EXPECT_TRUE(r.cancelled()) << c.at;
    // This also holds for the cases that cancel after the first page was completed: a cancelled
    // run keeps none of its pages.
    EXPECT_EQ(r.pages().count(), 0) << c.at;
    // The cancelling event is the last one raised.
    int count = 0;
    for (const auto& e : r.events) count += e == c.at;
    EXPECT_EQ(r.events.back(), c.at);
    EXPECT_EQ(count, c.occurrence) << c.at;
  }
}

TEST(ReportRun, CancelInDataInitializeRaisesNothingElse) {
  ScriptedReport r;
  addRowsDetail(r, 270);
  r.deliverRows(5, [&](int) {});
  r.onDataInitialize = [&] { r.cancel(); };
  r.run();
  // The whole list is compared, so a reportStart or reportEnd after the cancel would fail the
  // test.
  EXPECT_EQ(r.events, std::vector<std::string>{"dataInitialize"});
  EXPECT_EQ(r.pages().count(), 0);
}

TEST(ReportRun, AFailingEventEndsTheRunAndReachesTheCaller) {
  ScriptedReport r;
  addRowsDetail(r, 270);
  int fetches = 0;
  r.onFetch = [&](bool& eof) {
    // Two rows have been delivered by now, so the run fails with a page already begun, and that
    // page must not remain.
    if (++fetches == 3) throw platform::Error::runtime(13, "test");
    eof = fetches > 5;
  };
  EXPECT_THROW(r.run(), platform::Error);
  EXPECT_EQ(r.pages().count(), 0);
  EXPECT_EQ(r.events.back(), "fetch");
  // The report can run again.
  r.onFetch = [](bool& eof) { eof = true; };
  r.run();
  // With no rows at all the report still produces one page.
  EXPECT_EQ(r.pages().count(), 1);
}

TEST(ReportRun, ARunFromItsOwnEventIsRefused) {
  ScriptedReport r;
  // The inner call throws inside the handler, and the exception passes out through the outer run,
  // where the test catches it.
  r.onReportStart = [&] { r.run(); };
  EXPECT_THROW(r.run(), std::logic_error);
}

TEST(ReportRun, WatermarkIsUnderEveryPageAsPlaced) {
  QImage image(200, 100, QImage::Format_RGB32);  // 96 dpi: 3000 x 1500 twips
  image.fill(Qt::gray);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  struct Case {
    SizeMode mode;
    PictureAlignment alignment;
    // Measured from the corner of the paper, not from the margins. For Zoom the smaller ratio
    // wins: 12240 / 3000 = 4.08 against 15840 / 1500 = 10.56, so the height is 1500 * 4.08 = 6120.
    Rect expected;
  } cases[] = {
      {SizeMode::Zoom, PictureAlignment::TopLeft, {0, 0, 12240, 6120}},
      {SizeMode::Clip,
       PictureAlignment::Center,
       {(12240 - 3000) / 2, (15840 - 1500) / 2, 3000, 1500}},
      {SizeMode::Stretch, PictureAlignment::Center, {0, 0, 12240, 15840}},
      {SizeMode::Clip, PictureAlignment::BottomRight, {12240 - 3000, 15840 - 1500, 3000, 1500}},
  };
  for (const auto& c : cases) {
    ScriptedReport r;
    addRowsDetail(r, 270);
    r.deliverRows(3, [&](int) {});
    r.onFormat = [&](Section& s) {
      if (s.kind() == SectionKind::Detail) s.setNewPage(NewPage::After);
    };
    r.onReportStart = [&] {
      r.setWatermarkSizeMode(c.mode);
      r.setWatermarkAlignment(c.alignment);
      r.setWatermark(Picture(image));
    };
    r.run();
    ASSERT_EQ(r.pages().count(), 4);  // the report footer follows the last break
    for (const Page& page : r.pages()) {
      ASSERT_FALSE(page.items().empty());
      // Items are drawn in list order, so the mark has to come first to lie under the rest of the
      // page.
      const auto* mark = std::get_if<ImageItem>(&page.items().front());
      ASSERT_NE(mark, nullptr);
      EXPECT_EQ(mark->source, "watermark");
      EXPECT_EQ(mark->box, c.expected)
          << static_cast<int>(c.mode) << "," << static_cast<int>(c.alignment);
    }
  }
}

TEST(ReportRun, FieldsShowTheirDataValueOrTheirOwnText) {
  ScriptedReport r;
  auto& d = r.detail();
  d.setHeight(300);
  d.addField("Qty", 0, 0, 1000, 270, "QTY");  // bound, other case
  d.addField("Amount", 1000, 0, 1500, 270, "amount").setOutputFormat("#,##0.00");
  // No data field has this name, so the field falls back to its own text.
  d.addField("Unbound", 2500, 0, 1500, 270, "NoSuchField").setText("own text");
  d.addField("Note", 4000, 0, 1500, 270).setText("note");
  d.addLabel("Cap", 5500, 0, 1000, 270, "caption");
  r.fields().add("qty");
  r.fields().add("Amount");
  r.deliverRows(2, [&](int i) {
    r.fields().set("Qty", std::to_string(i * 10));
    // The value "n/a" checks that text which is not a number passes through the output format
    // unchanged.
    r.fields().set("AMOUNT", i == 1 ? "1234.5" : "n/a");
    r.control("note").setVisible(i == 2);  // visibility as it stands when the row is laid out
  });
  r.run();
  const Page& page = r.pages().at(0);
  auto texts = [&](const char* source) {
    std::vector<std::string> out;
    for (const auto* t : page.textsOf(source)) out.push_back(t->text);
    return out;
  };
  EXPECT_EQ(texts("Qty"), (std::vector<std::string>{"10", "20"}));
  EXPECT_EQ(texts("Amount"), (std::vector<std::string>{"1,234.50", "n/a"}));
  EXPECT_EQ(texts("Unbound"), (std::vector<std::string>{"own text", "own text"}));
  ASSERT_EQ(texts("Note").size(), 1u);
  // The single note must be the one of row 2. Both fields start at the top of the section, so
  // their positions can be compared directly.
  EXPECT_EQ(page.textsOf("Note")[0]->y, page.textsOf("Qty")[1]->y);
  EXPECT_EQ(texts("Cap"), (std::vector<std::string>{"caption", "caption"}));
}

TEST(ReportRun, ColoursAlignmentAndShapesReachTheDisplayList) {
  ScriptedReport r;
  auto& ph = r.pageHeader();
  ph.setHeight(1000);
  ph.addLabel("Title", 1000, 0, 4000, 270, "INVOICE")
      .setBackStyle(BackStyle::Normal)
      .setBackColor(0x00FF0000)  // blue, 0x00BBGGRR
      .setForeColor(0x000000FF)  // red
      .setAlignment(Alignment::Right);
  ph.addLine("Rule", 0, 500, 11520, 500).setLineWeight(30);
  ph.addShape("Box", 100, 600, 2000, 300);
  // No fetch handler is set, so the data ends at once; the page header is laid out all the same.
  r.run();
  const Page& page = r.pages().at(0);
  const Twips x0 = r.pageSetup().leftMargin, y0 = r.pageSetup().topMargin;
  const RectItem* back = nullptr;
  const LineItem* rule = nullptr;
  const RectItem* box = nullptr;
  for (const auto& item : page.items()) {
    // A label's background and a shape both arrive as RectItem, and only the source name tells
    // them apart.
    if (const auto* rect = std::get_if<RectItem>(&item))
      (rect->source == "Title" ? back : box) = rect;
    if (const auto* line = std::get_if<LineItem>(&item)) rule = line;
  }
  ASSERT_TRUE(back && rule && box);
  EXPECT_EQ(back->box, (Rect{x0 + 1000, y0, 4000, 270}));
  EXPECT_EQ(back->fill, std::optional<Color>(0xFF0000));
  const auto* title = page.findText("INVOICE");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->color, 0x0000FFu);
  // Right alignment makes the right edges of text and box meet, whatever the width of the text in
  // the font used.
  EXPECT_EQ(title->x + title->width, x0 + 1000 + 4000);
  EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(rule->x1, x0);
  EXPECT_EQ(rule->x2, x0 + 11520);
  EXPECT_EQ(rule->y1, y0 + 500);
  EXPECT_EQ(rule->weight, 30);
  EXPECT_EQ(box->box, (Rect{x0 + 100, y0 + 600, 2000, 300}));
  EXPECT_TRUE(box->border.has_value());
  // The shape keeps its default back style, so it gets a border but no fill.
  EXPECT_FALSE(box->fill.has_value());
}

TEST(ReportModel, ControlsByNameAndByPosition) {
  Report r;
  auto& ph = r.pageHeader();
  ph.addField("Bill1", 0, 0, 100, 100);
  ph.addLabel("Label2", 0, 0, 100, 100, "DATE").setTag("BG");
  r.detail().addField("Line", 0, 0, 100, 100, "Line");
  EXPECT_EQ(ph.count(), 2);
  EXPECT_EQ(ph.control(1).name(), "Label2");
  EXPECT_EQ(ph.control(1).tag(), "BG");
  // Comparing addresses shows that report and section hand out the same control, not a copy.
  EXPECT_EQ(&r.control("BILL1"), &ph.control(0));
  EXPECT_EQ(&ph.control("label2"), &ph.control(1));
  EXPECT_EQ(r.findControl("Nothing"), nullptr);
  // "Line" already exists in the detail section, so names have to be unique across the whole
  // report and not just within one section.
  EXPECT_THROW(r.pageHeader().addLabel("line", 0, 0, 1, 1), std::invalid_argument);
  try {
    r.control("Nothing");
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 9);
  }
  try {
    // Two controls make 1 the last valid index, so 2 is the first one out of range.
    ph.control(2);
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 9);
  }
  try {
    // The control exists, but a label takes no picture, so the error differs from that of a failed
    // lookup.
    r.control("Label2").setPicture(Picture());
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 438);
  }
}

TEST(ReportModel, DataFieldsByNameWithoutRegardToCase) {
  DataFields f;
  f.add("OrdQty");
  f.add("Desc");
  EXPECT_EQ(f.count(), 2);
  EXPECT_EQ(f.name(1), "Desc");
  f.set("ordqty", "3");
  EXPECT_EQ(f.value("ORDQTY"), "3");
  // Returns 0 when nothing was thrown, so a missing error fails the comparison. It is written 0L
  // because both return statements must deduce the same type.
  auto number = [](auto&& fn) {
    try {
      fn();
    } catch (const platform::Error& e) {
      return e.number();
    }
    return 0L;
  };
  EXPECT_EQ(number([&] { f.add("DESC"); }), 457);
  EXPECT_EQ(number([&] { f.set("Missing", "x"); }), 9);
  EXPECT_EQ(number([&] { f.value("Missing"); }), 9);
}

}  // namespace
