#include "components/report/viewer_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

#include "components/report/scripted_report.h"

namespace {

using namespace report;

// Three pages with a dark band and a page-numbered title each.
void buildThreePages(ScriptedReport& r) {
  r.pageHeader().setHeight(1500);
  r.pageHeader().addLabel("Title", 0, 0, 6000, 600, "VIEWER TEST").setFont(Font{"Arial", 24, true});
  r.pageHeader()
      .addShape("Band", 0, 700, 11520, 500)
      .setBackStyle(BackStyle::Normal)
      .setBackColor(0x402000);
  r.detail().setHeight(300);
  r.detail().addField("Row", 0, 0, 5000, 270, "Row");
  r.fields().add("Row");
  r.deliverRows(3, [&r](int i) { r.fields().set("Row", "Row " + std::to_string(i)); });
  r.onFormat = [](Section& s) {
    if (s.kind() == SectionKind::Detail) s.setNewPage(NewPage::After);
  };
  r.reportFooter().setHeight(0);
}

// Pixels that are neither the paper's white nor the desk's grey.
int inkPixels(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y);
      if (qGray(p) < 100) ++ink;
    }
  return ink;
}

TEST(ReportViewer, ShowsPagesWithNavigationAndZoom) {
  ScriptedReport r;
  buildThreePages(r);
  r.run();
  ASSERT_EQ(r.pages().count(), 4);  // three rows, the report footer after the last break
  ReportViewer viewer;
  viewer.resize(900, 1000);
  viewer.setReportSource(&r);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  EXPECT_EQ(viewer.shownPages().count(), 4);
  EXPECT_EQ(viewer.currentPage(), 0);
  const QImage first = viewer.grab().toImage();
  EXPECT_GT(inkPixels(first), 1000);

  viewer.clickTool(2);  // next page
  EXPECT_EQ(viewer.currentPage(), 1);
  viewer.clickTool(3);  // last page
  EXPECT_EQ(viewer.currentPage(), 3);
  viewer.clickTool(2);
  EXPECT_EQ(viewer.currentPage(), 3);
  viewer.clickTool(0);  // first page
  EXPECT_EQ(viewer.currentPage(), 0);
  viewer.setCurrentPage(1);
  EXPECT_NE(viewer.grab().toImage(), first);

  const int zoom = viewer.zoom();
  viewer.clickTool(4);  // zoom in
  EXPECT_GT(viewer.zoom(), zoom);
  viewer.clickTool(5);
  viewer.clickTool(5);  // zoom out
  EXPECT_LT(viewer.zoom(), zoom);
}

TEST(ReportViewer, AnAddedToolsClickReachesTheProgram) {
  ReportViewer viewer;
  const int builtIn = viewer.toolCount();
  const ViewerTool& added = viewer.addTool("Export PDF");
  EXPECT_EQ(added.caption, "Export PDF");
  EXPECT_EQ(viewer.toolCount(), builtIn + 1);
  EXPECT_EQ(viewer.tool(builtIn).caption, "Export PDF");
  std::vector<std::string> clicked;
  QObject::connect(&viewer, &ReportViewer::toolClick,
                   [&](const ViewerTool& t) { clicked.push_back(t.caption); });
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  // A real click on the toolbar button, as the user makes it.
  QToolButton* button = nullptr;
  for (auto* b : viewer.toolbar()->findChildren<QToolButton*>())
    if (b->text() == "Export PDF") button = b;
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(clicked, std::vector<std::string>{"Export PDF"});
  // Built-in tools are handed over too, after the viewer acted on them.
  viewer.clickTool(4);
  EXPECT_EQ(clicked.back(), viewer.tool(4).caption);
}

TEST(ReportViewer, OwnPagesComeBeforeTheReportsAndAnEmptyViewerShowsNothing) {
  ReportViewer viewer;
  EXPECT_EQ(viewer.shownPages().count(), 0);
  viewer.clickTool(2);
  EXPECT_EQ(viewer.currentPage(), 0);
  ScriptedReport r;
  buildThreePages(r);
  r.run();
  viewer.setReportSource(&r);
  viewer.setCurrentPage(3);
  PageCollection own;
  own.add(r.pages().at(0));
  viewer.setPages(own);
  EXPECT_EQ(viewer.shownPages().count(), 1);
  EXPECT_EQ(viewer.currentPage(), 0);
  // The report running again (its rows were all fetched: one page now) replaces what is shown.
  viewer.setPages(PageCollection());
  r.run();
  viewer.refresh();
  ASSERT_EQ(viewer.shownPages().count(), 1);
  EXPECT_EQ(viewer.shownPages().at(0).textsOf("Row").size(), 0u);
  EXPECT_GT(inkPixels(viewer.grab().toImage()), 0);
}

}  // namespace
