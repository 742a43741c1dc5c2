#include "programs/printer/unattended_ui.h"

#include <iostream>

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
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return kDefaultDialogTimeoutSeconds;
  const int seconds = std::stoi(text);
  return seconds > 0 ? seconds : kDefaultDialogTimeoutSeconds;
}

UnattendedUi::UnattendedUi(int dialogTimeoutSeconds)
    : timeoutSeconds_(dialogTimeoutSeconds), dialogs_(platform::makeQtUiServices()) {
  platform::setUi(this);
}

UnattendedUi::~UnattendedUi() { platform::setUi(nullptr); }

int UnattendedUi::messageBox(const std::string& text, const std::string& title, uint32_t style) {
  std::cerr << (title.empty() ? "Melvane" : title) << ": " << text << std::endl;
  messages_.push_back(text);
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

std::optional<platform::PrintChoice> UnattendedUi::printDialog(
    const platform::PrintRequest& request) {
  platform::PrintRequest limited = request;
  limited.timeoutSeconds = timeoutSeconds_;
  return dialogs_->printDialog(limited);
}

}  // namespace melvane
