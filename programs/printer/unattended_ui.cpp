/*
 * Answers the platform's UI requests for a print without waiting on message boxes: messages are
 * logged and answered from their button set, and file and colour choices are cancelled. Only a
 * print dialog may reach a person, through Qt dialogs made on first use and held to the time
 * limit; otherwise it throws.
 */
#include "programs/printer/unattended_ui.h"

#include <QCoreApplication>
#include <cctype>
#include <iostream>

#include "platform/errors.h"
#include "platform/registry.h"

namespace melvane {

int PrintDialogTimeoutSeconds() {
  std::string text;
  try {
    text = platform::GetSetting(kSettingsApp, kSettingsSection, kDialogTimeoutKey,
                                std::to_string(kDefaultDialogTimeoutSeconds));
  } catch (const std::exception&) {
    return kDefaultDialogTimeoutSeconds;
  }
  // Six digits at most keep std::stoi within int: "999999" is taken, "1000000" and "-5" give the
  // default. "0" passes here but falls to the default below.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return kDefaultDialogTimeoutSeconds;
  const int seconds = std::stoi(text);
  return seconds > 0 ? seconds : kDefaultDialogTimeoutSeconds;
}

// The platform gets a plain pointer to this object, so the destructor must clear it; it sets null,
// not an earlier UI.
UnattendedUi::UnattendedUi(int dialogTimeoutSeconds) : timeoutSeconds_(dialogTimeoutSeconds) {
  platform::setUi(this);
}

UnattendedUi::~UnattendedUi() { platform::setUi(nullptr); }

int UnattendedUi::messageBox(const std::string& text, const std::string& title, uint32_t style) {
  std::cerr << (title.empty() ? "Melvane" : title) << ": " << text << std::endl;
  messages_.push_back(text);
  // Only the button bits choose the answer; other style bits are masked off.
  switch (style & platform::kMbButtonsMask) {
    case platform::kMbOkCancel:
    case platform::kMbYesNoCancel:
    case platform::kMbRetryCancel: return platform::kIdCancel;
    case platform::kMbYesNo: return platform::kIdNo;
    case platform::kMbAbortRetryIgnore: return platform::kIdAbort;
    default: return platform::kIdOk;
  }
}

std::optional<std::string> UnattendedUi::saveAs(const platform::SaveAsRequest&) {
  return std::nullopt;
}

std::optional<uint32_t> UnattendedUi::chooseColor(uint32_t) { return std::nullopt; }

bool PersonCanAnswer() {
  // By its class name: the program links no widget library (screen.h).
  const QCoreApplication* app = QCoreApplication::instance();
  return app && app->inherits("QApplication") && !platform::boxesAnswerAtOnce();
}

std::optional<platform::PrintChoice> UnattendedUi::printDialog(
    const platform::PrintRequest& request) {
  std::string why =
      request.reason.empty() ? std::string("a printer is to be chosen") : request.reason;
  // Qt's dialogs are made when first asked for (on a screen they come from the windows module).
  if (PersonCanAnswer() && !dialogs_) dialogs_ = platform::makeQtUiServices();
  if (!PersonCanAnswer() || !dialogs_) {
    // The fallback above keeps why non-empty, so why[0] is a real character. The cast matters
    // because toupper is undefined for negative char values. An empty reason gives "A printer is
    // to be chosen; there is no display to choose a printer on".
    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    throw platform::Error(kNoPrinterChoice, "Melvane", why + "; " + kNoDisplayToChoose);
  }
  std::cerr << "Melvane: " << why << "; asking for a printer (at most " << timeoutSeconds_ << " s)"
            << std::endl;
  // The request is const, so a copy carries this object's limit in place of the caller's.
  platform::PrintRequest limited = request;
  limited.timeoutSeconds = timeoutSeconds_;
  return dialogs_->printDialog(limited);
}

}  // namespace melvane
