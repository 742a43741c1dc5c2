#include "paymentcontrol/server/pending_seams.h"

namespace paymentcontrol {

__attribute__((weak)) int ShowCommunicationAttempt(IProxy&) { return 2; }
__attribute__((weak)) void ShowDownloadLWServer(ILinkwell*) {}
__attribute__((weak)) int ShowDownloadUpdater2(ILinkwell*) { return 0; }
__attribute__((weak)) void ShowMessageBox(const std::string&, QWidget*) {}
__attribute__((weak)) void ShowMessageText(const std::string&) {}

}  // namespace paymentcontrol
