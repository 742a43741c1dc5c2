#pragma once
// The control's download and wait windows and its message box, which the dialogs folder
// provides. Where that folder is not (yet) in the tree, the calls are declared here and answer
// as a declined download, a cancelled wait and an unshown message would.
#include <string>

#include "paymentcontrol/typelib/veltrix32.h"

#if __has_include("paymentcontrol/dialogs/communication_attempt.h")
#define KEL_PAYMENT_DIALOGS 1
#include "paymentcontrol/dialogs/communication_attempt.h"
#include "paymentcontrol/dialogs/download_lw_server.h"
#include "paymentcontrol/dialogs/download_updater2.h"
#include "paymentcontrol/dialogs/message_box.h"
#else
class QWidget;

namespace paymentcontrol {

int ShowCommunicationAttempt(IProxy& proxy);
void ShowDownloadLWServer(ILinkwell* control);
int ShowDownloadUpdater2(ILinkwell* control);
void ShowMessageBox(const std::string& msg, QWidget* owner = nullptr);
void ShowMessageText(const std::string& msg);

}  // namespace paymentcontrol
#endif
