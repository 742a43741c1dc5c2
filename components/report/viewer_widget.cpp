/*
 * Shows one page at a time under a toolbar for paging and zoom. Toolbar clicks and clickTool()
 * both end in onTool(), which changes the page or zoom and then emits toolClick. Changes of page,
 * zoom or source go through updateView(), which hands the current page to PageView and brings the
 * label and buttons up to date. PageView keeps its own copy of the page and draws it later, when
 * Qt asks for a paint.
 */
#include "components/report/viewer_widget.h"

#include <QAction>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "components/report/painter_renderer.h"
#include "components/report/report.h"

namespace report {

// Draws one page at the viewer's zoom, on a grey desk with a margin around the paper.
class PageView : public QWidget {
 public:
  explicit PageView(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

  // A null page leaves just the desk, 24 pixels square. The fixed size is what the surrounding
  // scroll area scrolls over, so it has to follow each change of zoom.
  void show(const Page* page, int zoom) {
    // A copy: the report may run again and replace its pages before the next paint.
    if (page)
      page_.emplace(*page);
    else
      page_.reset();
    zoom_ = zoom;
    const double s = scale();
    // At 96 dpi and 100 percent s is 1/15: a page 11900 twips wide gives 793.3, rounded up to 794,
    // plus 24 for the desk, so 818 pixels.
    QSize size = page_ ? QSize(static_cast<int>(std::ceil(page_->width() * s)) + 2 * kDesk,
                               static_cast<int>(std::ceil(page_->height() * s)) + 2 * kDesk)
                       : QSize(2 * kDesk, 2 * kDesk);
    setFixedSize(size);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (!page_) return;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Moved before scaling, so the margin stays 12 pixels at every zoom.
    p.translate(kDesk, kDesk);
    const double s = scale();
    p.scale(s, s);
    PainterRenderer renderer(p);
    renderer.renderPage(*page_);
  }

 private:
  static constexpr int kDesk = 12;
  double scale() const { return logicalDpiX() * zoom_ / 100.0 / kTwipsPerInch; }

  std::optional<Page> page_;
  int zoom_ = 100;
};

namespace {
// The values are also the tool ids and the positions in tools_ and actions_, so the constructor
// has to add the built-in tools in this same order.
enum BuiltIn { kFirst, kPrevious, kNext, kLast, kZoomIn, kZoomOut, kBuiltInCount };
// Must stay in ascending order, as onTool() searches it by bisection.
constexpr int kZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
}  // namespace

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  toolbar_ = new QToolBar(this);
  box->addWidget(toolbar_);
  addBuiltIn("First Page");
  addBuiltIn("Previous Page");
  addBuiltIn("Next Page");
  addBuiltIn("Last Page");
  addBuiltIn("Zoom In");
  addBuiltIn("Zoom Out");
  pageLabel_ = new QLabel(toolbar_);
  pageLabel_->setContentsMargins(8, 0, 8, 0);
  toolbar_->insertWidget(actions_[kZoomIn], pageLabel_);
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new PageView(scroll_);
  scroll_->setWidget(view_);
  box->addWidget(scroll_, 1);
  // Comes last because it uses the view, the label and the first four actions.
  updateView();
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::addBuiltIn(const std::string& caption) {
  const int id = static_cast<int>(tools_.size());
  tools_.push_back({id, caption});
  QAction* action = toolbar_->addAction(QString::fromStdString(caption));
  connect(action, &QAction::triggered, this, [this, id] { onTool(id); });
  actions_.push_back(action);
}

// The id is the tool's position in tools_, so tools_ and actions_ must grow together. The returned
// reference holds only until another tool is added, which may move the list.
const ViewerTool& ReportViewer::addTool(const std::string& caption) {
  const int id = static_cast<int>(tools_.size());
  tools_.push_back({id, caption});
  // True just for the first added tool, when the list grows from 6 to 7, so one separator divides
  // the two groups.
  if (tools_.size() == kBuiltInCount + 1) toolbar_->addSeparator();
  QAction* action = toolbar_->addAction(QString::fromStdString(caption));
  connect(action, &QAction::triggered, this, [this, id] { onTool(id); });
  actions_.push_back(action);
  return tools_.back();
}

// Goes through the action, so a call from code takes the same path as a mouse click. Unknown ids
// are ignored.
void ReportViewer::clickTool(int id) {
  if (id < 0 || id >= toolCount()) return;
  actions_[static_cast<size_t>(id)]->trigger();
}

void ReportViewer::onTool(int id) {
  const int last = shownPages().count() - 1;
  switch (id) {
    case kFirst: setCurrentPage(0); break;
    case kPrevious: setCurrentPage(current_ - 1); break;
    case kNext: setCurrentPage(current_ + 1); break;
    case kLast: setCurrentPage(last); break;
    case kZoomIn: {
      // The first step above the current zoom, which need not be a step itself: 110 goes to 125.
      // At 400 or more nothing changes.
      auto it = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom_);
      if (it != std::end(kZoomSteps)) setZoom(*it);
      break;
    }
    case kZoomOut: {
      // The last step below the current zoom: 110 finds 125 and steps back to 100, while 100 finds
      // itself and goes to 75.
      auto it = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom_);
      if (it != std::begin(kZoomSteps)) setZoom(*(it - 1));
      break;
    }
    default: break;
  }
  // Copy: a handler may add tools, which moves the list.
  ViewerTool clicked = tools_.at(static_cast<size_t>(id));
  emit toolClick(clicked);
}

void ReportViewer::setReportSource(Report* report) {
  report_ = report;
  refresh();
}

void ReportViewer::setPages(PageCollection pages) {
  ownPages_ = std::move(pages);
  refresh();
}

// The reference points into the viewer or the report, so it follows later changes there.
const PageCollection& ReportViewer::shownPages() const {
  static const PageCollection none;
  if (ownPages_.count() > 0) return ownPages_;
  return report_ ? report_->pages() : none;
}

void ReportViewer::refresh() {
  // The inner max keeps the upper bound at 0 when there are no pages; std::clamp needs bounds in
  // order.
  current_ = std::clamp(current_, 0, std::max(0, shownPages().count() - 1));
  updateView();
}

void ReportViewer::setCurrentPage(int index) {
  const int count = shownPages().count();
  if (count == 0) return;
  current_ = std::clamp(index, 0, count - 1);
  updateView();
}

void ReportViewer::setZoom(int percent) {
  // The limits are wider than the toolbar's steps, so code can set 10 or 800 percent.
  zoom_ = std::clamp(percent, 10, 800);
  updateView();
}

void ReportViewer::updateView() {
  const PageCollection& pages = shownPages();
  const int count = pages.count();
  // Needs current_ to be within the pages, so refresh() has to run first when pages() was
  // shortened directly or the report ran again.
  view_->show(count ? &pages.at(current_) : nullptr, zoom_);
  pageLabel_->setText(count ? QString("%1 / %2").arg(current_ + 1).arg(count) : QString());
  actions_[kFirst]->setEnabled(current_ > 0);
  actions_[kPrevious]->setEnabled(current_ > 0);
  actions_[kNext]->setEnabled(current_ + 1 < count);
  actions_[kLast]->setEnabled(current_ + 1 < count);
}

}  // namespace report
