#pragma once
// Calls into parts of the control that other folders provide (version data, the download and
// wait windows). Declared here until those folders are in this tree.
#include <string>

#include "paymentcontrol/typelib/veltrix32.h"

class QWidget;

namespace paymentcontrol {

std::string FileVersionText(const std::string& path);
int ShowCommunicationAttempt(IProxy& proxy);
void ShowDownloadLWServer(ILinkwell* control);
int ShowDownloadUpdater2(ILinkwell* control);
void ShowMessageBox(const std::string& msg, QWidget* owner = nullptr);
void ShowMessageText(const std::string& msg);

}  // namespace paymentcontrol
