#pragma once
// The viewer's one window: the report viewer filling it, with an "Export PDF" tool. Its load is
// the program's start: it runs the shared report start in view mode on the request named by the
// command line, shows the report maximised and deletes the request, or writes the reject log,
// shows the error and ends the program with exit code 2, leaving the request in place.
#include <optional>
#include <string>

#include <QWidget>

#include "components/report/viewer_widget.h"
#include "reports/program_start.h"

class frmViewer : public QWidget {
  Q_OBJECT

 public:
  explicit frmViewer(QWidget* parent = nullptr);
  ~frmViewer() override;

  // The window's load. Returns the exit code when the program is to end without showing the
  // window, nothing when the window stays (with the report, or empty).
  std::optional<int> Form_Load(const std::string& commandLine);

  report::ReportViewer* viewer() const { return arv_; }
  reports::ReportProgramStart& start() { return start_; }

  // The viewer's tool-click event; only "Export PDF" is the window's own.
  void OnViewerToolClick(const report::ViewerTool& tool);

  static constexpr const char* kExportTool = "Export PDF";

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A request that cannot be shown: its reject log (where it has a path), the report error in
  // a message box for the person who asked, and exit code 2. The request stays.
  int fail();
  void exportPdf();

  report::ReportViewer* arv_;
  reports::ReportProgramStart start_;
  std::string requestName_;  // for the export tool's default file name
};
