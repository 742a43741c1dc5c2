#pragma once
// The report viewer: shows finished pages one at a time with page navigation and zoom, under a
// toolbar of built-in tools to which a program adds its own tools by caption. Every tool click is
// handed to the program through toolClick after the viewer has done its own part.
#include <string>
#include <vector>

#include <QWidget>

#include "components/report/display_list.h"

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

namespace report {

class Report;
class PageView;

struct ViewerTool {
  int id = 0;
  std::string caption;
};

class ReportViewer : public QWidget {
  Q_OBJECT

 public:
  explicit ReportViewer(QWidget* parent = nullptr);
  ~ReportViewer() override;

  // The report whose pages are shown (not owned); nullptr for none. Shows its pages as they
  // stand; call refresh() after the report ran again.
  void setReportSource(Report* report);
  Report* reportSource() const { return report_; }
  // The viewer's own pages: shown instead of the report's when it holds any.
  PageCollection& pages() { return ownPages_; }
  void setPages(PageCollection pages);
  // The pages on screen: the viewer's own, else the report source's.
  const PageCollection& shownPages() const;
  void refresh();

  // Tools: the built-in ones first, then those added, in order.
  int toolCount() const { return static_cast<int>(tools_.size()); }
  const ViewerTool& tool(int index) const { return tools_.at(static_cast<size_t>(index)); }
  const ViewerTool& addTool(const std::string& caption);
  QToolBar* toolbar() const { return toolbar_; }
  // Clicks the tool with this id, as the user would.
  void clickTool(int id);

  // Page navigation (pages from 0) and zoom in percent.
  int currentPage() const { return current_; }
  void setCurrentPage(int index);
  int zoom() const { return zoom_; }
  void setZoom(int percent);

 signals:
  void toolClick(const report::ViewerTool& tool);

 private:
  void addBuiltIn(const std::string& caption);
  void onTool(int id);
  void updateView();

  Report* report_ = nullptr;
  PageCollection ownPages_;
  std::vector<ViewerTool> tools_;
  std::vector<QAction*> actions_;
  QToolBar* toolbar_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  PageView* view_ = nullptr;
  int current_ = 0;
  int zoom_ = 100;
};

}  // namespace report
