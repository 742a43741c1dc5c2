// The viewer on the sample cash receipt, shop receipt and shop quote.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <set>

#include "platform/files.h"
#include "platform/paths.h"
#include "programs/viewer/frmViewer.h"
#include "testing/recording_ui.h"
#include "testing/programs.h"
#include "testing/temp_prefix.h"
#include "programs/viewer/viewer_test_support.h"

namespace {

using testing_support::pixelsNear;

constexpr const char* kStoreTemp = "\\\\KELSRV\\VOXHUB\\tresk2\\temp\\";
constexpr const char* kStoreReject = "\\\\KELSRV\\VOXHUB\\tresk2\\reject\\";

class ReceiptSamplesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing_support::makeSamplePrefix(prefix)); }

  // Shows a request in a new window; the window is exposed and grabbed.
  std::unique_ptr<frmViewer> show(const std::string& name) {
    auto window = std::make_unique<frmViewer>();
    const auto code = window->Form_Load(name);
    EXPECT_FALSE(code.has_value()) << name << ": " << window->start().state().reportError;
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }

  static const report::Page& page(frmViewer& window, int index) {
    return window.viewer()->shownPages().at(index);
  }
  static std::vector<std::string> texts(const report::Page& page, const std::string& control) {
    std::vector<std::string> out;
    for (const auto* t : page.textsOf(control)) out.push_back(t->text);
    return out;
  }
  template <typename Item>
  static size_t count(const report::Page& page, const std::string& control) {
    size_t n = 0;
    for (const auto& item : page.items())
      if (auto* i = std::get_if<Item>(&item); i && i->source == control) ++n;
    return n;
  }

  // Columns of the image that hold a dark vertical run of at least `length` pixels: bars and
  // rules, never text. Thin rules drawn between pixels come out grey, hence the light threshold.
  static int tallDarkColumns(const QImage& image, int length) {
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
      int run = 0, longest = 0;
      for (int y = 0; y < image.height(); ++y) {
        run = qGray(image.pixel(x, y)) < 170 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      if (longest >= length) ++columns;
    }
    return columns;
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
};

TEST_F(ReceiptSamplesTest, TheCashReceiptShowsItsLogoLinesAndBackOrders) {
  auto window = show("INV_100240.TXT");
  ASSERT_EQ(window->viewer()->shownPages().count(), 1);
  EXPECT_EQ(window->start().layoutKind(), reports::LayoutKind::CashReceipt);
  EXPECT_FALSE(platform::fileExists(std::string(kShare) + "INV_100240.TXT"));
  const report::Page& p = page(*window, 0);
  EXPECT_EQ(texts(p, "HdrInvoice"), std::vector<std::string>{"100240"});
  EXPECT_EQ(texts(p, "BOtext"), (std::vector<std::string>{"B/O", "S/O", "S/O"}));
  EXPECT_EQ(texts(p, "ExtBO"), (std::vector<std::string>{"0.00", "24.96", "6.08"}));
  EXPECT_EQ(texts(p, "Rem1"), std::vector<std::string>{"SPECIAL ORDER - ALLOW 3 DAYS"});
  EXPECT_EQ(texts(p, "SubField").size(), 3u);
  EXPECT_TRUE(texts(p, "Store1").empty()) << "the cash logo stands in for the address";
  EXPECT_EQ(p.findText("CUSTOMER COPY"), nullptr) << "the viewer stamps no copy name";
  const QImage grab = window->grab().toImage();
  // The store's cash logo (its deep blue band) and the receipt's lines in view.
  EXPECT_GT(pixelsNear(grab, QColor(24, 70, 140)), 2000);
  int ink = 0;
  for (int y = 0; y < grab.height(); ++y)
    for (int x = 0; x < grab.width(); ++x) ink += qGray(grab.pixel(x, y)) < 100;
  EXPECT_GT(ink, 3000);
}

TEST_F(ReceiptSamplesTest, TheShopReceiptShowsTwoPagesWithBarcodesAndItsSignature) {
  auto window = show("SHOPR1001.TXT");
  EXPECT_EQ(window->start().layoutKind(), reports::LayoutKind::ShopReceipt);
  ASSERT_EQ(window->viewer()->shownPages().count(), 2);
  EXPECT_FALSE(platform::fileExists(std::string(kStoreTemp) + "SHOPR1001.TXT"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(texts(page(*window, i), "pagno"), std::vector<std::string>{std::to_string(i + 1)});
    EXPECT_EQ(texts(page(*window, i), "tpages"), std::vector<std::string>{"2"});
    EXPECT_GT(count<report::RectItem>(page(*window, i), "Barcode1"), 10u);
  }
  EXPECT_EQ(window->start().layout()->control("Barcode2").text(), "J1001\r");
  EXPECT_EQ(count<report::ImageItem>(page(*window, 1), "Signature"), 1u);
  EXPECT_EQ(texts(page(*window, 0), "Store1"), std::vector<std::string>{"BRIGHTMOOR PARTS"});
  EXPECT_EQ(texts(page(*window, 0), "WarrSched").size(), 2u);

  // The first page in view: both barcodes are tall dark bars.
  const QImage first = window->grab().toImage();
  EXPECT_GT(tallDarkColumns(first, 18), 40);
  EXPECT_GT(pixelsNear(first, QColor(0, 0, 0), 60), 2000);
  // The last page: the signature's ink over the "Authorized by" line.
  window->viewer()->setCurrentPage(1);
  const QImage last = window->grab().toImage();
  EXPECT_GT(pixelsNear(last, QColor(10, 10, 60), 40), 300);
}

TEST_F(ReceiptSamplesTest, TheShopQuoteShowsRemarkRowsBetweenItsColumnRulesAndItsTotals) {
  auto window = show("SHOPQ1002.TXT");
  EXPECT_EQ(window->start().layoutKind(), reports::LayoutKind::ShopQuote);
  ASSERT_EQ(window->viewer()->shownPages().count(), 1);
  const report::Page& p = page(*window, 0);
  EXPECT_EQ(texts(p, "Remark"),
            (std::vector<std::string>{"BAR RAILS WORN PAST SERVICE LIMIT - REPLACE",
                                      "CUSTOMER SUPPLIES OWN BAR OIL"}));
  EXPECT_EQ(texts(p, "Total"), std::vector<std::string>{"137.75"});
  EXPECT_EQ(texts(p, "AcctType"), std::vector<std::string>{"I"});
  EXPECT_TRUE(texts(p, "ship1").empty()) << "no ship-to account";
  EXPECT_EQ(count<report::LineItem>(p, "Line3"), 8u) << "a rule on every row, remarks included";
  const QImage grab = window->grab().toImage();
  // The grey column heads, and the nine rules running down the eight rows under them (taller
  // dark runs, such as the window's own edges, are no rules).
  EXPECT_GT(pixelsNear(grab, QColor(217, 217, 217), 2), 3000);
  EXPECT_GE(tallDarkColumns(grab, 8 * 17) - tallDarkColumns(grab, 12 * 18), 9);
}

TEST_F(ReceiptSamplesTest, AShortHeaderInAShopRequestLeavesTheRequestAndTheRejectLog) {
  for (const char* name : {"SHOPR9.TXT", "SHOPQ9.TXT"}) {
    const std::string body = "*\t0\t0\t1\t0\r\nH\tBRIGHTMOOR\tSHORT\r\n";
    const std::string path = std::string(kStoreTemp) + name;
    prefix.writeFile(path, body);
    EXPECT_EQ(runPagoro(prefix, name), 2) << name;
    EXPECT_EQ(prefix.readFile(path), body) << name;
    const std::string log = std::string(kStoreReject) + std::string(name).substr(0, 6) + ".log";
    EXPECT_EQ(prefix.readFile(log), " Header Record\r\n") << name;
  }
}

}  // namespace
