#pragma once
// The fuzz targets of the request readers: bytes become a request file of a workstation of
// store 2 (settings, printer table and logos as a real one has them), which the viewer's start
// prepares and runs, leaving its finished pages as display lists, which are walked. Nothing
// prints and no window opens; message boxes are answered at once. A report error is an outcome
// like any other; a fault or a print dialog is not.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/known_folders.h"
#include "reports/program_start.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace reports::fuzz {

inline std::string bitmap() {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Everything a run needs that outlives one input.
struct Workstation {
  Workstation() {
    static char name[] = "request_fuzz";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app =
        new QApplication(argc, argv);  // kept for the process: Qt wants it to outlive every widget
    prefix.writeFile(platform::tempFolder() + "KelCatalog.ini",
                     "[Zennel]\r\nServer=SRV\r\nDirectory=KEL2\r\nCatalogShare=VOXHUB\r\n");
    prefix.writeFile("\\\\SRV\\KELLINK\\KEL2\\KELPRINTERS",
                     "5|Invoices|Receipts|Shop|Pic|Topaz\r\n");
    const std::string logo = bitmap();
    prefix.writeFile("C:\\Program Files\\Brightmoor Software, Inc\\Logo", logo);
    prefix.writeFile("C:\\Program Files\\Brightmoor Software, Inc\\CashLogo", logo);
    prefix.writeFile("\\\\SRV\\VOXHUB\\tresk7\\Logo", logo);
  }
  QApplication* app = nullptr;
  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
};

// Runs the request `name`, whose file lies at `winPath`, with `data` as its content.
inline int runRequest(const char* name, const char* winPath, const uint8_t* data, size_t size) {
  static Workstation station;
  station.prefix.writeFile(winPath, std::string(reinterpret_cast<const char*>(data), size));
  station.ui.messages.clear();
  ReportProgramStart start(StartOptions{true, "Pagoro", false});
  if (start.prepare(name) != StartOutcome::Ready) return 0;
  if (start.runReport()) {
    for (const auto& page : start.layout()->pages()) (void)page.plainText();
  }
  if (!station.ui.printRequests.empty()) std::abort();  // the viewer never asks for a printer
  return 0;
}

}  // namespace reports::fuzz
