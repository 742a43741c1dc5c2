#pragma once
// The driver-function steps the HHP 3100 and HHP 1500 share, over their windows (each a
// TPenWareStatusForm in its own variable for the length of the call): connecting, the signature,
// the yes/no question, the reset and the close. The caller has made its device checks.
#include <QLabel>
#include <cstdint>
#include <string>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/window_rule.h"
#include "pinpad/hhp/hhp3100/hhp_pad.h"
#include "pinpad/hhp/status/hhp_call.h"
#include "platform/window_handles.h"

namespace pinpad::hhp {

// The caller's window as the application window for the call.
inline ApplicationWindowScope CallerWindow(platform::HWND hHandle) {
  return ApplicationWindowScope(hHandle, ApplicationWindowScope::kCallerWindow);
}

// Opens the pad in a new window with the connect message; the connection is `type`'s and the
// library's flag is set only while `type` is configured. 0 or 7.
template <class Window>
int32_t RunConnect(platform::HWND hHandle, Window*& current, int32_t type, int message,
                   const char* status, int32_t port) {
  auto scope = CallerWindow(hHandle);
  CallWindow<Window> w(current);
  w->ShowProgressLayout();
  w->Prompt = status;
  w->lblStatus->setText(QString::fromStdString(w->Prompt));
  w->PortNumber = port;
  w->Post(message);
  const bool opened = w->RunModal() == 1;
  if (opened) NotePadOpenedFor(type);
  MarkInitialized(type, opened);
  return opened ? kSuccess : kDeviceInitializationError;
}

template <class Window>
int32_t RunSignature(platform::HWND hHandle, Window*& current, int message,
                     const std::string& title, std::string* fileName,
                     bool displayCapturedSignature) {
  auto scope = CallerWindow(hHandle);
  CallWindow<Window> w(current);
  w->Prompt = title;
  w->lblStatus->setText(QString::fromStdString(title));
  w->DisplayCapturedSignature = displayCapturedSignature;
  w->Post(message);
  // A spoiled capture is the pad's failure, never the customer's no.
  if (w->RunModal() != 1) return w->SignatureSpoiled ? kFunctionFailed : kFunctionCanceled;
  *fileName = w->FileName;
  return kSuccess;
}

template <class Window>
int32_t RunYesNo(platform::HWND hHandle, Window*& current, int message, const std::string& text,
                 bool* yesNo) {
  auto scope = CallerWindow(hHandle);
  CallWindow<Window> w(current);
  w->ShowYesNoLayout();
  w->Question = text;
  w->Post(message);
  if (w->RunModal() != 1) return kFunctionCanceled;
  *yesNo = w->YesNo == 1;
  return kSuccess;
}

// The reset runs in a window that is never shown. 0, or 7 when the pad did not echo in time.
template <class Window>
int32_t RunReset(platform::HWND hHandle, Window*& current) {
  auto scope = CallerWindow(hHandle);
  CallWindow<Window> w(current);
  w->ShowProgressLayout();
  return w->ResetPad() ? kSuccess : kDeviceInitializationError;
}

// Closes what `type`'s initialisation opened, whatever device is configured now, and never opens
// anything first; 6 only when nothing was open for `type` and another device is configured.
inline int32_t ClosePenWarePad(int32_t type, bool cancelAndIdle) {
  const bool closed = ClosePadConnectionOf(type, cancelAndIdle);
  if (!closed && ConfiguredDeviceType() != type) return kDeviceNotConfigured;
  ClearInitializedFor(type);
  return kSuccess;
}

}  // namespace pinpad::hhp
