#pragma once
// Every message box and common dialog goes through this one interface, so tests script the
// answers and record what was shown. The default implementation uses Qt.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Message box style bits and answers, with the values VB's MsgBox and MessageBoxA use.
enum MsgStyle : uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbAbortRetryIgnore = 0x2,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbRetryCancel = 0x5,
  kMbButtonsMask = 0xF,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbSystemModal = 0x1000,
  kMbTaskModal = 0x2000,
};
enum MsgAnswer : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

struct SaveAsRequest {
  std::string title;
  std::string initialFolder;  // Windows path
  std::string fileName;       // proposed name
  std::string filter;         // "PDF Files (*.pdf)|*.pdf" style, pairs separated by "|"
  std::string defaultExtension;
  bool overwritePrompt = true;
};

// An open-file dialog: the file chosen must exist; the folder the dialog was started in stays
// the current folder.
struct OpenRequest {
  std::string title;
  std::string initialFolder;     // Windows path; empty: the current folder
  std::string filter;            // "Bitmaps|*.bmp" style, pairs separated by "|"
  std::string fileName;          // proposed name; empty: none
  std::string defaultExtension;  // added to a chosen name without one
};

struct PrintRequest {
  std::string printerName;  // proposed queue
  int copies = 1;
  // Seconds after which the dialog closes as cancelled; 0 waits without a limit.
  int timeoutSeconds = 0;
  // Why the printer is asked for (empty: the user asked to print).
  std::string reason;
};
struct PrintChoice {
  std::string printerName;
  int copies = 1;
};

class UiServices {
 public:
  virtual ~UiServices() = default;
  // Returns one of MsgAnswer.
  virtual int messageBox(const std::string& text, const std::string& title, uint32_t style) = 0;
  // The same, owned by the window `owner` (a window handle; 0 or one that names no live window:
  // no owner). Services that show no windows answer as messageBox.
  virtual int messageBoxOwned(uint32_t owner, const std::string& text, const std::string& title,
                              uint32_t style) {
    (void)owner;
    return messageBox(text, title, style);
  }
  // The chosen Windows path, or nothing when cancelled.
  virtual std::optional<std::string> saveAs(const SaveAsRequest& request) = 0;
  // The chosen Windows path of an existing file, or nothing when cancelled. Services that show
  // no windows answer nothing.
  virtual std::optional<std::string> openFile(const OpenRequest& request) {
    (void)request;
    return std::nullopt;
  }
  // A colour laid out 0x00BBGGRR, or nothing when cancelled.
  virtual std::optional<uint32_t> chooseColor(uint32_t initial) = 0;
  // The printer and copies chosen, or nothing when cancelled.
  virtual std::optional<PrintChoice> printDialog(const PrintRequest& request) = 0;
};

// The services in use: the Qt implementation unless a test installed its own.
UiServices& ui();
// Installs `services` (not owned) until reset with nullptr.
void setUi(UiServices* services);

// The Qt implementation.
std::unique_ptr<UiServices> makeQtUiServices();
// On the offscreen platform the Qt message box answers at once (default), and the open-file
// dialog is cancelled at once, so that nothing waits for a person who cannot see it; a test that
// drives a real box itself turns this off.
void setOffscreenBoxesAnswerAtOnce(bool answer);
// True when a box shown now would answer at once (the offscreen platform, and not turned off):
// windows of the system's own that wait for a person follow the same rule.
bool boxesAnswerAtOnce();

}  // namespace platform
