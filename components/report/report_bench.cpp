// The engine against the floor: a 50-page banded report (invoice-like page header, 26 rows of ten
// fields and column rules per page, page n of m, report footer) run and written as PDF by the
// engine, and the same page content drawn directly with QPainter on a QPdfWriter. Prints the
// ratio engine / floor at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "components/report/pdf_writer.h"
#include "components/report/report.h"

namespace {

using namespace report;

constexpr int kPages = 50;
constexpr int kRowsPerPage = 26;
// 49 full pages of 26 rows plus 20 on the last make 1294. The last page is shorter so that the
// report footer fits: with 26 rows it would need 6330 + 7020 + 2805 = 16155 twips, and a letter
// page is 15840 high.
constexpr int kRows = (kPages - 1) * kRowsPerPage + 20;
constexpr Twips kHeader = 6330, kRow = 270, kFooter = 2805, kMargin = 360;

struct Column {
  const char* name;
  Twips left, width;
  bool right;
};
const Column kColumns[] = {
    {"OrdQty", 0, 540, true},     {"ShipQty", 540, 540, true}, {"BoQty", 1080, 540, true},
    {"Line", 1620, 540, false},   {"Part", 2160, 1800, false}, {"Desc", 3960, 3240, false},
    {"Cost", 7200, 1080, true},   {"Net", 8280, 1080, true},   {"Extended", 9360, 1800, true},
    {"ExtCR", 11160, 360, false},
};
// The right edge of each column, left plus width: Part ends at 2160 + 1800 = 3960. A column that
// is added or moved needs its rule changed too.
const Twips kRules[] = {540, 1080, 1620, 2160, 3960, 7200, 8280, 9360, 11160, 11520};

struct HeaderText {
  const char* name;
  Twips left, top, width;
  const char* text;
};
std::vector<HeaderText> headerTexts() {
  std::vector<HeaderText> out = {
      {"lblInvoice", 9540, 0, 1980, "INVOICE"},
      {"Label2", 0, 2160, 1440, "DATE"},
      {"Label4", 1440, 2160, 1440, "ACCOUNT"},
      {"Label5", 2880, 2160, 1440, "SALESMAN"},
      {"Label6", 4320, 2160, 1440, "STORE"},
      {"Label7", 5760, 2160, 1800, "P/O NUMBER"},
      {"Label8", 7560, 2160, 3960, "SPECIAL INFORMATION"},
  };
  static const char* const stores[] = {"Brightmoor Supply", "1200 Harbour Road", "Westfield, ON",
                                       "555-0100"};
  static const char* const bills[] = {"Dunmore Farms Ltd", "RR 2 Concession 7", "Elmvale, ON",
                                      "L0L 1P0"};
  for (int i = 0; i < 4; ++i) {
    // HeaderText keeps bare pointers, so the built names must outlive the call and sit in a static
    // array: 0 to 3 for Store, 4 to 7 for Bill, 8 to 11 for Ship.
    static std::string names[12];
    names[i] = "Store" + std::to_string(i + 1);
    names[4 + i] = "Bill" + std::to_string(i + 1);
    names[8 + i] = "Ship" + std::to_string(i + 1);
    out.push_back({names[i].c_str(), 0, 270 * i, 4500, stores[i]});
    out.push_back({names[4 + i].c_str(), 90, 3420 + 270 * i, 5000, bills[i]});
    out.push_back({names[8 + i].c_str(), 5850, 3420 + 270 * i, 5000, bills[i]});
  }
  out.push_back({"HdrDate", 0, 2430, 1440, "04/12/2024"});
  out.push_back({"HdrBillto", 1440, 2430, 1440, "104233"});
  out.push_back({"HdrCMSM", 2880, 2430, 1440, "TJ/RK"});
  out.push_back({"HdrStore", 4320, 2430, 1440, "07"});
  out.push_back({"HdrPO", 5760, 2430, 1800, "PO-88123"});
  out.push_back({"HdrATTN", 7560, 2430, 3960, "Call before delivery"});
  return out;
}

// The text depends on row and column alone, so the engine and the floor draw the same strings.
// Rows count from 1 and the column indexes follow kColumns; row 11 gives "CR" in the last column,
// row 12 gives nothing there.
std::string cell(int row, int column) {
  switch (column) {
    case 0:
    case 1: return std::to_string(row % 7 + 1);
    case 2: return "0";
    case 3: return "AG" + std::to_string(row % 9);
    case 4: return "P" + std::to_string(100000 + row * 37);
    case 5: return "Hydraulic hose fitting " + std::to_string(row % 13);
    case 6: return std::to_string(10 + row % 90) + ".95";
    case 7: return std::to_string(8 + row % 80) + ".40";
    case 8: return std::to_string(100 + row * 3 % 900) + ".20";
    default: return row % 11 == 0 ? "CR" : "";
  }
}

class BenchReport : public Report {
 public:
  BenchReport() {
    // These 15 twips push the first page's content down, which BM_Floor matches by adding 15 to
    // its first y.
    reportHeader().setHeight(15);
    auto& ph = pageHeader();
    ph.setHeight(kHeader);
    for (const auto& t : headerTexts())
      ph.addField(t.name, t.left, t.top, t.width, 270).setText(t.text);
    ph.addShape("Shape1", 0, 3330, 5300, 1200);
    ph.addShape("Shape2", 5760, 3330, 5300, 1200);
    ph.addLine("Line5", 0, 2160, 11520, 2160);
    ph.addLine("Line6", 0, 2700, 11520, 2700);
    ph.addLabel("Label33", 9540, 900, 540, 270, "Page");
    ph.addField("Pageno", 10080, 900, 450, 270).setPageValue(PageValue::PageNumber);
    ph.addLabel("Label34", 10530, 900, 270, 270, "of");
    ph.addField("Tpages", 10800, 900, 450, 270).setPageValue(PageValue::PageCount);
    auto& d = detail();
    d.setHeight(kRow);
    for (const auto& c : kColumns) {
      d.addField(c.name, c.left, 0, c.width, kRow, c.name)
          .setAlignment(c.right ? Alignment::Right : Alignment::Left);
      fields().add(c.name);
    }
    // The position goes into the name because control names must be unique in a report: the rules
    // become Rule540, Rule1080 and so on.
    for (Twips x : kRules) d.addLine("Rule" + std::to_string(x), x, 0, x, kRow);
    auto& rf = reportFooter();
    rf.setHeight(kFooter);
    for (int i = 0; i < 6; ++i) {
      rf.addField("Foot" + std::to_string(i + 1), 0, 270 * i, 6000, 270)
          .setText("Thank you for your business " + std::to_string(i));
      rf.addField("Total" + std::to_string(i + 1), 9360, 270 * i, 1800, 270)
          .setText("1,234.56")
          .setAlignment(Alignment::Right);
    }
  }

 protected:
  // The counter moves first, so rows 1 to 1294 are delivered and the 1295th call ends the data. It
  // is not reset, so one object serves one run.
  void fetchData(bool& eof) override {
    if (++row_ > kRows) {
      eof = true;
      return;
    }
    for (int c = 0; c < 10; ++c) fields().set(kColumns[c].name, cell(row_, c));
  }
  void sectionFormat(Section& s) override {
    if (s.kind() != SectionKind::Detail) return;
    // After on row 26 puts row 27 on a new page. The setting stays until it is changed, so the
    // other rows must set None. The last page stops at a count of 20, so the report footer follows
    // on the same page.
    if (++counter_ == kRowsPerPage) {
      s.setNewPage(NewPage::After);
      counter_ = 0;
    } else {
      s.setNewPage(NewPage::None);
    }
  }

 private:
  int row_ = 0;
  int counter_ = 0;
};

void BM_Engine(benchmark::State& state) {
  for (auto _ : state) {
    // fetchData() needs a new report for each pass, so building the sections and controls is part
    // of the measured time.
    BenchReport r;
    r.run();
    // The ratio means nothing unless both sides make the same 50 pages.
    if (r.pages().count() != kPages) state.SkipWithError("wrong page count");
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    // Writing to memory keeps the disk out of the figures.
    writePdf(buffer, r.pages());
    benchmark::DoNotOptimize(pdf.size());
  }
}

// The same content, drawn by hand.
void BM_Floor(benchmark::State& state) {
  const auto header = headerTexts();
  for (auto _ : state) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One painter unit is then one twip, so the engine's coordinates can be used as they are. The
    // page layout has no margins, so kMargin is added by hand.
    writer.setResolution(kTwipsPerInch);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QFont font("Arial");
    // At this resolution 200 pixels are 200 twips, or 10 points.
    font.setPixelSize(200);
    font.setHintingPreference(QFont::PreferNoHinting);
    QFontMetricsF fm(font);
    const double ascent = fm.ascent();
    QPainter p(&writer);
    p.setFont(font);
    const QPen rule(Qt::black, 15, Qt::SolidLine, Qt::FlatCap);
    // drawText takes a point on the baseline, while the positions given are the tops of the text,
    // hence the ascent.
    auto text = [&](Twips x, Twips y, const std::string& s) {
      if (!s.empty()) p.drawText(QPointF(x, y + ascent), QString::fromStdString(s));
    };
    // Right-aligns by starting the text its own width short of the column's right edge.
    auto right = [&](Twips x, Twips w, Twips y, const std::string& s) {
      if (s.empty()) return;
      QString q = QString::fromStdString(s);
      p.drawText(QPointF(x + w - fm.horizontalAdvance(q), y + ascent), q);
    };
    int row = 0;
    for (int page = 1; page <= kPages; ++page) {
      if (page > 1) writer.newPage();
      Twips y = kMargin + (page == 1 ? 15 : 0);
      const Twips x = kMargin;
      p.setPen(Qt::black);
      for (const auto& t : header) text(x + t.left, y + t.top, t.text);
      p.setPen(rule);
      // The pen is 15 wide and centred on the outline, so the rectangle is inset by 7.5 on each
      // side: 5285 plus the pen gives the full 5300.
      p.drawRect(QRectF(x + 7.5, y + 3330 + 7.5, 5300 - 15, 1200 - 15));
      p.drawRect(QRectF(x + 5760 + 7.5, y + 3330 + 7.5, 5300 - 15, 1200 - 15));
      p.drawLine(QPointF(x, y + 2160), QPointF(x + 11520, y + 2160));
      p.drawLine(QPointF(x, y + 2700), QPointF(x + 11520, y + 2700));
      p.setPen(Qt::black);
      text(x + 9540, y + 900, "Page");
      text(x + 10080, y + 900, std::to_string(page));
      text(x + 10530, y + 900, "of");
      text(x + 10800, y + 900, std::to_string(kPages));
      y += kHeader;
      const int rows = page < kPages ? kRowsPerPage : 20;
      for (int i = 0; i < rows; ++i, y += kRow) {
        // Counted from 1 across the pages, in step with fetchData(): page 2 starts at row 27.
        ++row;
        p.setPen(Qt::black);
        for (int c = 0; c < 10; ++c) {
          const auto& col = kColumns[c];
          if (col.right)
            right(x + col.left, col.width, y, cell(row, c));
          else
            text(x + col.left, y, cell(row, c));
        }
        p.setPen(rule);
        for (Twips r : kRules) p.drawLine(QPointF(x + r, y), QPointF(x + r, y + kRow));
      }
      if (page == kPages) {
        p.setPen(Qt::black);
        for (int i = 0; i < 6; ++i) {
          text(x, y + 270 * i, "Thank you for your business " + std::to_string(i));
          right(x + 9360, 1800, y + 270 * i, "1,234.56");
        }
      }
    }
    // Ending the painter finishes the PDF; before that the buffer does not yet hold the whole
    // document.
    p.end();
    benchmark::DoNotOptimize(pdf.size());
  }
}

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps the normal console output, then stores the seconds per iteration under the bare function
  // name, which main() looks up. Aggregate runs are passed over, and with repetitions the last one
  // stays.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        perIteration[run.run_name.function_name] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
  }
  std::map<std::string, double> perIteration;
};

}  // namespace

BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  // Must be set before QApplication reads it. The 0 leaves a platform already chosen in the
  // environment alone.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // An option the benchmark library does not know ends the run before any work.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto engine = reporter.perIteration.find("BM_Engine");
  const auto floor = reporter.perIteration.find("BM_Floor");
  // A filter on the command line can leave one benchmark out, and then no ratio is printed.
  if (engine != reporter.perIteration.end() && floor != reporter.perIteration.end() &&
      floor->second > 0)
    std::printf("engine/floor ratio: %.2f (goal: at most 1.5)\n", engine->second / floor->second);
  benchmark::Shutdown();
  return 0;
}
