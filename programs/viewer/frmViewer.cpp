/*
 * Starts the viewer on one request and exports the shown report as a PDF. `Form_Load` prepares the
 * request, runs the report, gives its layout to the viewer widget and deletes the request file
 * last; a failure on the way goes through `fail`, which keeps the file. The layout belongs to the
 * start object, so the widget depends on that object for as long as it shows pages.
 */
#include "programs/viewer/frmViewer.h"

#include <QResizeEvent>

#include "components/report/pdf_export.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/ui_services.h"
#include "programs/viewer/modCommonDlg.h"
#include "common/store_folder.h"
#include "reports/request_paths.h"

namespace {

// The window's first size: 13356 x 9492 twips.
constexpr int kWidthTwips = 13356;
constexpr int kHeightTwips = 9492;

}  // namespace

frmViewer::frmViewer(QWidget* parent)
    : QWidget(parent),
      arv_(new report::ReportViewer(this)),
      start_(reports::StartOptions{true, "Pagoro", false}) {
  setWindowTitle("Viewer");
  // A twip is 1/1440 inch. At 96 dpi the width is 13356 * 96 / 1440 = 890 pixels and the height
  // 632, both rounded down; multiplying first keeps the precision.
  resize(kWidthTwips * logicalDpiX() / 1440, kHeightTwips * logicalDpiY() / 1440);
  connect(arv_, &report::ReportViewer::toolClick, this, &frmViewer::OnViewerToolClick);
}

// As a child widget `arv_` would otherwise be deleted by the QWidget base, which runs after the
// member `start_` is destroyed.
frmViewer::~frmViewer() {
  // The viewer shows the layout's pages; it goes before the layout does.
  delete arv_;
}

void frmViewer::resizeEvent(QResizeEvent* event) {
  arv_->setGeometry(0, 0, event->size().width(), event->size().height());
}

std::optional<int> frmViewer::Form_Load(const std::string& commandLine) {
  using reports::StartOutcome;
  // Without a report the message depends on the name: "INV_7" has its prefix and at least one more
  // character, so its first line is blamed; "INV_" alone, or another prefix, counts as an unknown
  // layout.
  switch (start_.prepare(commandLine)) {
    case StartOutcome::MissingPrinterTable: return 2;  // the message was shown
    case StartOutcome::NoCommandLine: return std::nullopt;
    case StartOutcome::NoReport:
      // A request this program cannot show is never deleted: it stays for whoever sent it.
      start_.state().reportError = commandLine.size() >= 5 && commandLine.compare(0, 4, "INV_") == 0
                                       ? reports::kShortFirstLine
                                       : reports::kUnknownLayout;
      return fail();
    case StartOutcome::Failed: return fail();
    case StartOutcome::Ready: break;
  }
  arv_->addTool(kExportTool);
  requestName_ = commandLine;
  if (!start_.runReport()) return fail();
  arv_->setReportSource(start_.layout());
  showMaximized();
  // Deleted only once the report has run and is on screen, so an earlier failure leaves the
  // request to be tried again.
  platform::deleteFile(start_.state().requestPath);
  return std::nullopt;
}

int frmViewer::fail() {
  start_.writeRejectLog();
  platform::ui().messageBox(start_.state().reportError, "Pagoro",
                            platform::kMbOk | platform::kMbIconError);
  return 2;
}

void frmViewer::OnViewerToolClick(const report::ViewerTool& tool) {
  if (tool.caption == kExportTool) exportPdf();
}

void frmViewer::exportPdf() {
  viewer::SaveDialog dialog;
  dialog.fileName = common::ReplaceTextEnding(requestName_, ".PDF");
  dialog.fileTitle = "";
  dialog.overwritePrompt = true;
  dialog.filter = "Portable Document Format (*.PDF)| *.PDF";
  dialog.filterIndex = 1;
  dialog.title = "Export to PDF";
  dialog.defaultExtension = "*.PDF";
  dialog.owner = this;
  dialog.flags = 0;
  if (!viewer::ShowSaveDialog(dialog)) return;

  // The viewer's own pages come first, then those of its report source. With neither, the export
  // ends without writing a file.
  const report::PageCollection* pages = nullptr;
  if (arv_->pages().count() > 0)
    pages = &arv_->pages();
  else if (arv_->reportSource() && arv_->reportSource()->pages().count() > 0)
    pages = &arv_->reportSource()->pages();
  if (!pages) return;
  // The error is shown here because an exception must not escape into Qt's event handling, which
  // called this through the tool click.
  try {
    report::PdfExport pdf;
    pdf.FileName = dialog.fileName;
    pdf.Export(*pages);
  } catch (const platform::Error& e) {
    platform::ui().messageBox(std::to_string(e.number()) + " - " + e.description(), "Viewer",
                              platform::kMbOk | platform::kMbIconError);
  }
}
