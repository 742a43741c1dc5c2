#pragma once
// Calls into the control's download and wait windows, which another folder provides; declared
// here until that folder is in this tree.
#include <string>

#include "paymentcontrol/typelib/veltrix32.h"

class QWidget;

namespace paymentcontrol {

int ShowCommunicationAttempt(IProxy& proxy);
void ShowDownloadLWServer(ILinkwell* control);
int ShowDownloadUpdater2(ILinkwell* control);
void ShowMessageBox(const std::string& msg, QWidget* owner = nullptr);
void ShowMessageText(const std::string& msg);

}  // namespace paymentcontrol
