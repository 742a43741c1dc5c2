#pragma once
// The print program runs under the spooler with nobody watching: a message is written to
// standard error and kept for the reject log instead of waiting in a box, and the print dialog
// (asked for when the terminal's printer cannot be set) closes as a cancel after a time limit.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui_services.h"

namespace melvane {

// Where the print dialog's time limit is kept (per user), in seconds; default 120.
inline constexpr char kSettingsApp[] = "Melvane";
inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kDialogTimeoutKey[] = "PrintDialogTimeout";
inline constexpr int kDefaultDialogTimeoutSeconds = 120;

// The saved time limit; a value that is no positive whole number gives the default.
int PrintDialogTimeoutSeconds();

// Whether a dialog can reach a person: the program has windows (not just the offscreen
// platform it runs on without a screen) and boxes are not answered at once.
bool PersonCanAnswer();

// The report error number of a print that needed a printer chosen where nobody can choose.
inline constexpr long kNoPrinterChoice = 32756;
// What follows the reason in that error's text.
inline constexpr const char* kNoDisplayToChoose = "there is no display to choose a printer on";

class UnattendedUi : public platform::UiServices {
 public:
  // Installed while the object lives; print dialogs go to Qt's with the time limit.
  explicit UnattendedUi(int dialogTimeoutSeconds);
  ~UnattendedUi() override;

  // Each message is written to standard error and kept; the answer is the one that goes on
  // without doing anything more (OK, or Cancel, No, Abort where offered).
  int messageBox(const std::string& text, const std::string& title, uint32_t style) override;
  // Nobody can choose a file or a colour: cancelled.
  std::optional<std::string> saveAs(const platform::SaveAsRequest& request) override;
  std::optional<uint32_t> chooseColor(uint32_t initial) override;
  // Says at once on standard error why a printer is asked for. Where nobody can answer it
  // raises platform::Error kNoPrinterChoice: the reason, then kNoDisplayToChoose.
  std::optional<platform::PrintChoice> printDialog(const platform::PrintRequest& request) override;

  const std::vector<std::string>& messages() const { return messages_; }

 private:
  int timeoutSeconds_;
  std::unique_ptr<platform::UiServices> dialogs_;
  std::vector<std::string> messages_;
};

}  // namespace melvane
