/*
 * Compiles to nothing when KEL_PAYMENT_DIALOGS is defined; otherwise gives each window call a body
 * that returns at once.
 */
#include "paymentcontrol/server/pending_seams.h"

#ifndef KEL_PAYMENT_DIALOGS
namespace paymentcontrol {

int ShowCommunicationAttempt(IProxy&) { return 2; }
void ShowDownloadLWServer(ILinkwell*) {}
int ShowDownloadUpdater2(ILinkwell*) { return 0; }
void ShowMessageBox(const std::string&, QWidget*) {}
void ShowMessageText(const std::string&) {}

}  // namespace paymentcontrol
#endif
