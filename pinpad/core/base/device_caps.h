#pragma once
// The outputs of the two capability queries, as the dispatch and the drivers fill them. The
// exports clear every field before they ask the device (type 0, empty name, every flag false).
#include <cstdint>
#include <string>

namespace pinpad {

// PINDevice_GetConfiguredDeviceCapsEx2 (and its two shorter forms).
struct DeviceCaps {
  int32_t DeviceType = 0;
  std::string DeviceName;
  bool DebitPIN = false;
  bool CardSwipe = false;
  bool Signature = false;
  bool PromptDebitCredit = false;
  bool PromptYesNo = false;
  bool DisplayText = false;
  bool ShowLogo = false;
  bool CanadianDebit = false;
  bool PromptTip = false;
  bool Future1 = false;
  bool PromptManualCardData = false;
  bool Future2 = false;
  bool Future3 = false;
  bool Future4 = false;
  bool Future5 = false;
};

// PINDevice_GetCanadianDebitDeviceCaps.
struct CanadianDebitCaps {
  int32_t DeviceType = 0;
  std::string DeviceName;
  bool CanadianDebitPIN = false;
  bool Swipe = false;
  bool ResponseValidation = false;
  bool InitIdlePrompt = false;
  bool DisplayResponse = false;
  bool AdvisePrinterDown = false;
  bool MACData = false;
  bool GetMID = false;
  bool Future2 = false;
  bool Future3 = false;
  bool Future4 = false;
  bool Future5 = false;
};

}  // namespace pinpad
