// The Qt implementation of the UI services: Qt Widgets' boxes and dialogs. Kept apart from the
// services' switch (ui_services.cpp), so that a program can leave these libraries out of its
// start and load them only where it shows a window.
#include "platform/ui_services.h"

#include "platform/window_handles.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTimer>
#include <QPrinter>
#include <QPrinterInfo>
#include <iostream>

#include "platform/paths.h"

namespace platform {
namespace {

// The button field is one number, not a set of flags, so it is masked out and compared whole; a
// value not listed gives a box with OK alone.
QMessageBox::StandardButtons buttonsFor(uint32_t style) {
  switch (style & kMbButtonsMask) {
    case kMbOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case kMbAbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case kMbYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case kMbYesNo: return QMessageBox::Yes | QMessageBox::No;
    case kMbRetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

// The way back from buttonsFor: Qt's button becomes the Windows answer code. A result that is none
// of these buttons counts as Cancel.
int answerFor(int button) {
  switch (button) {
    case QMessageBox::Ok: return kIdOk;
    case QMessageBox::Cancel: return kIdCancel;
    case QMessageBox::Abort: return kIdAbort;
    case QMessageBox::Retry: return kIdRetry;
    case QMessageBox::Ignore: return kIdIgnore;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return kIdCancel;
  }
}

// Turns "PDF Files (*.pdf)|*.pdf|All (*.*)|*.*" into Qt's "PDF Files (*.pdf);;All (*.*)".
QString qtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Parts are taken in pairs of label and patterns, and a last label without patterns is dropped.
  // Qt separates patterns with blanks, so "Images|*.bmp;*.jpg" becomes "Images (*.bmp *.jpg)". An
  // empty filter has no pair and gives an empty text.
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + " (" + parts[i + 1].replace(';', ' ') + ")";
  return out.join(";;");
}

class QtUiServices : public UiServices {
 public:
  int messageBox(const std::string& text, const std::string& title, uint32_t style) override {
    return messageBoxOwned(0, text, title, style);
  }

  int messageBoxOwned(uint32_t owner, const std::string& text, const std::string& title,
                      uint32_t style) override {
    // On a platform without a screen nobody can answer a box: its text goes to standard error
    // and the answer is the one that does nothing more, so the program never waits for ever.
    if (boxesAnswerAtOnce()) {
      std::cerr << (title.empty() ? std::string("Message") : title) << ": " << text << std::endl;
      // Each answer is one that the same box could have given on a screen: a Yes/No box has no
      // Cancel, so it answers No, and a box with OK alone answers OK.
      switch (style & kMbButtonsMask) {
        case kMbOkCancel:
        case kMbYesNoCancel:
        case kMbRetryCancel: return kIdCancel;
        case kMbYesNo: return kIdNo;
        case kMbAbortRetryIgnore: return kIdAbort;
        default: return kIdOk;
      }
    }
    QMessageBox box(widgetOf(owner));
    box.setText(QString::fromStdString(text));
    box.setWindowTitle(QString::fromStdString(title));
    box.setStandardButtons(buttonsFor(style));
    // The masked field is compared as one number, so a box gets at most one icon; any other value
    // leaves it without one.
    switch (style & 0xF0) {
      case kMbIconError: box.setIcon(QMessageBox::Critical); break;
      case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
      case kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
      case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    // Both modal styles block the whole application, but only the system-modal one also stays on
    // top. The flags are set before exec() shows the box, because changing them on a visible
    // window hides it.
    if (style & (kMbSystemModal | kMbTaskModal)) {
      box.setWindowModality(Qt::ApplicationModal);
      if (style & kMbSystemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    return answerFor(box.exec());
  }

  std::optional<std::string> saveAs(const SaveAsRequest& r) override {
    // Stays empty when the folder has no host path, which leaves the choice of the starting folder
    // to Qt.
    QString start;
    if (auto host = toHostPath(r.initialFolder.empty() ? currentDirectory() : r.initialFolder))
      start = QString::fromStdString((*host / r.fileName).string());
    QFileDialog::Options options;
    if (!r.overwritePrompt) options |= QFileDialog::DontConfirmOverwrite;
    QString chosen = QFileDialog::getSaveFileName(nullptr, QString::fromStdString(r.title), start,
                                                  qtFilter(r.filter), nullptr, options);
    if (chosen.isEmpty()) return std::nullopt;
    // Only a name without a suffix gets the default one. QFileInfo takes what follows the last dot
    // as the suffix: with "pdf", "report" becomes "report.pdf" and "report.txt" stays.
    if (!r.defaultExtension.empty() && QFileInfo(chosen).suffix().isEmpty())
      chosen += "." + QString::fromStdString(r.defaultExtension);
    return hostToWindowsPath(chosen.toStdString());
  }

  std::optional<std::string> openFile(const OpenRequest& r) override {
    if (boxesAnswerAtOnce()) {
      std::cerr << (r.title.empty() ? std::string("Open") : r.title) << ": cancelled (offscreen)"
                << std::endl;
      return std::nullopt;
    }
    QString start;
    // Without a file name the dialog starts in the folder itself; with one, that file is proposed.
    if (auto host = toHostPath(r.initialFolder.empty() ? currentDirectory() : r.initialFolder))
      start = QString::fromStdString((r.fileName.empty() ? *host : *host / r.fileName).string());
    QFileDialog dialog(nullptr, QString::fromStdString(r.title), start, qtFilter(r.filter));
    if (!r.defaultExtension.empty())
      dialog.setDefaultSuffix(QString::fromStdString(r.defaultExtension));
    // This mode yields the name of a single existing file, which is why taking the front of the
    // selection below is enough.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return hostToWindowsPath(dialog.selectedFiles().front().toStdString());
  }

  // Colours travel as 0x00BBGGRR, red in the lowest byte: 0x00FF8040 is red 64, green 128, blue
  // 255. The result is packed in the same order, and a cancelled dialog, which Qt reports as an
  // invalid colour, gives nothing.
  std::optional<uint32_t> chooseColor(uint32_t initial) override {
    QColor c = QColorDialog::getColor(
        QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF));
    if (!c.isValid()) return std::nullopt;
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
  }

  // Proposes the given printer and copies and returns what the user settled on. An empty printer
  // name keeps Qt's own choice, and a limit of 0 waits without end.
  std::optional<PrintChoice> printDialog(const PrintRequest& r) override {
    QPrinter printer;
    if (!r.printerName.empty()) printer.setPrinterName(QString::fromStdString(r.printerName));
    printer.setCopyCount(r.copies);
    // The dialog writes the user's choices into `printer`, so the printer must outlive it. The
    // dialog is also the timer's context object: once it is gone, a timer still pending does not
    // fire.
    QPrintDialog dialog(&printer);
    // Nobody answering within the limit is a cancel.
    if (r.timeoutSeconds > 0)
      QTimer::singleShot(r.timeoutSeconds * 1000, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return PrintChoice{printer.printerName().toStdString(), printer.copyCount()};
  }
};

}  // namespace

std::unique_ptr<UiServices> makeQtUiServices() { return std::make_unique<QtUiServices>(); }

}  // namespace platform
