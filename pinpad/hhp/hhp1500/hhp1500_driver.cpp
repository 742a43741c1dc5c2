/*
 * Fills the driver table for the HHP 1500 by joining shared PenWare calls to this pad's status
 * window and message numbers. Reset, signature and yes/no first pass the configured-device check,
 * and a non-zero result from it goes straight back to the caller. Card swipe and card type skip
 * that check because they run as dialogs on the PC.
 */
#include "pinpad/hhp/hhp1500/hhp1500_driver.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/windows/card_dialogs.h"
#include "pinpad/hhp/hhp1500/hhp1500_status_form.h"
#include "pinpad/hhp/hhp3100/penware_calls.h"

namespace pinpad::hhp {
namespace {

constexpr int32_t kType = kWelchAllynHHP1500;

// The check is handed HHP1500_Init, which is why Init compares the device type itself instead of
// calling Checks.
int32_t Checks(HWND hHandle) { return CheckConfiguredDevice(kType, hHandle, HHP1500_Init); }

}  // namespace

int32_t HHP1500_Init(HWND hHandle) {
  WriteDebugLog("HHP1500_Init");
  if (ConfiguredDeviceType() != kType) return kDeviceNotConfigured;
  return RunConnect(hHandle, frmHHP1500Status, kType, kMsgInitRequest1500,
                    "Initializing HHP 1500...", 0);
}

int32_t HHP1500_Close(HWND) {
  WriteDebugLog("HHP1500_Close");
  return ClosePenWarePad(kType, false);
}

int32_t HHP1500_Reset(HWND hHandle) {
  if (int32_t r = Checks(hHandle)) return r;
  return RunReset(hHandle, frmHHP1500Status);
}

int32_t HHP1500_PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                                bool displayCapturedSignature) {
  // Cleared before the check, so a refused call cannot leave an earlier file name behind; fileName
  // must not be null.
  fileName->clear();
  if (int32_t r = Checks(hHandle)) return r;
  return RunSignature(hHandle, frmHHP1500Status, kMsgSignatureRequest1500, title, fileName,
                      displayCapturedSignature);
}

int32_t HHP1500_CardSwipe(HWND hHandle, const std::string& caption, CardOutputs& card) {
  card.Clear();
  const bool swiped = RunCardSwipeDialog(hHandle, caption, card.TrackData.Out(), card.Track1.Out(),
                                         card.Track2.Out(), card.Track3.Out(), card.CCNum.Out(),
                                         card.ExpMonth.Out(), card.ExpYear.Out(), card.Name.Out());
  // Settle follows the dialog, which writes through the pointers from Out, and comes before the
  // caller reads the card.
  card.Settle();
  if (!swiped) {
    // A cancelled dialog may already have filled some fields; none of them may reach the caller.
    card.Clear();
    return kFunctionCanceled;
  }
  return kSuccess;
}

int32_t HHP1500_PromptDebitOrCredit(HWND hHandle, int32_t* cardType) {
  const int32_t chosen = RunCardTypeDialog(hHandle);
  // On cancel cardType keeps the caller's value, so the result must be looked at first.
  if (chosen == kCardTypeCanceled) return kFunctionCanceled;
  *cardType = chosen;
  return kSuccess;
}

int32_t HHP1500_PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo) {
  *yesNo = false;
  if (int32_t r = Checks(hHandle)) return r;
  return RunYesNo(hHandle, frmHHP1500Status, kMsgYesNoRequest1500, text, yesNo);
}

DriverEntries HHP1500DriverEntries() {
  // Entries not assigned here keep their defaults; PIN entry, text display and logo are among
  // them.
  DriverEntries e;
  e.Init = HHP1500_Init;
  e.Close = HHP1500_Close;
  e.Reset = HHP1500_Reset;
  e.CardSwipe = HHP1500_CardSwipe;
  e.PromptDebitOrCredit = HHP1500_PromptDebitOrCredit;
  e.PromptYesNo = HHP1500_PromptYesNo;
  e.PromptSignature = HHP1500_PromptSignature;
  return e;
}

}  // namespace pinpad::hhp
