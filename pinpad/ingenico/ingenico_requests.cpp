// The handlers of the Ingenico status window's messages: each prompts the pad through the pad
// object and waits for its answer (or a PC button, or the customer's limit) with the window's
// events running.
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "components/opos/opos_constants.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_release.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/core/settings/customer_wait.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/ingenico/ingenico_protocol.h"
#include "pinpad/ingenico/ingenico_status_form.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace pinpad {
namespace {

constexpr int32_t kBitmapFormat = 1;

}  // namespace

bool TfrmOPOSStatus::WaitStep(uint32_t start) {
  ProcessPendingMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (platform::tickCount() - start < waitLimitMs_) return true;
  WriteDebugLog("OPOS: no answer within the customer's limit");
  return false;
}

void TfrmOPOSStatus::BeginWait() {
  std::string name;
  ReadConfiguredDeviceName(name);
  waitLimitMs_ = ReadCustomerWaitMs(name);
  Waiting = true;
  Key = kKeyNone;
}

int32_t TfrmOPOSStatus::AwaitKey() {
  const uint32_t start = platform::tickCount();
  int32_t key = kKeyCancel;
  while (Waiting && WaitStep(start)) {
    if (Key != kKeyNone) {
      key = Key;
      Waiting = false;
    }
  }
  return key;
}

void TfrmOPOSStatus::OfferCancel() {
  btnCancel->setText(QStringLiteral("&Cancel"));
  btnCancel->setEnabled(true);
  btnCancel->show();
}

int TfrmOPOSStatus::EndWithSuccess() {
  if (CurrentOPOSPad) CurrentOPOSPad->ShowLogo();
  ProcessPendingMessages();
  Waiting = false;
  return kSuccess;
}

int TfrmOPOSStatus::EndWithFailure(int32_t result) {
  if (CurrentOPOSPad) CurrentOPOSPad->ShowLogo();
  ProcessPendingMessages();
  Waiting = false;
  FailureResult = result;
  return kFailure;
}

// What a pad's status that ends a wait without an answer means.
static int32_t FailureOf(int32_t key) {
  return key == TfrmOPOSStatus::kKeyCancel ? kFunctionCanceled : kFunctionFailed;
}

// A status that ends a question without an answer: a cancel, an error of the pad, or the data
// status of the reader or the PIN pad (58), which no button of a question form gives.
static bool AnswersNothing(int32_t key) {
  return key == TfrmOPOSStatus::kKeyCancel || key == TfrmOPOSStatus::kKeyError ||
         key == TfrmOPOSStatus::kKeyDone;
}

int TfrmOPOSStatus::InitRequest() {
  ProcessPendingMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (CurrentOPOSPad && CurrentOPOSPad->Init()) {
    // The services' libraries are loaded now, after the window armed its release.
    ArmReleaseAtUnload(&ReleaseOposWindowAtUnload, "OPOS services");
    return kSuccess;
  }
  FailureResult = kDeviceInitializationError;
  return kFailure;
}

int TfrmOPOSStatus::SignatureRequest() {
  for (;;) {
    if (DisplayCapturedSignature) {
      ShowSignatureLayout();
    } else {
      ShowStatusLayout();
      OfferCancel();  // the operator can end the wait for the customer
    }
    btnAccept->setEnabled(false);
    btnRetry->setEnabled(false);
    btnDecline->setEnabled(true);
    SigDisplay->hide();
    ImageSignature->setPixmap(ImageBlank);
    BeginWait();
    // A prompt the pad refused gets no answer: waiting for one would only run out the limit.
    if (CurrentOPOSPad->PromptSignature(Title) != TranResult::kSuccess)
      return EndWithFailure(kFunctionFailed);
    const uint32_t start = platform::tickCount();
    bool retry = false;
    int32_t ended = kKeyNone;
    while (Waiting && !retry) {
      if (!WaitStep(start)) {
        ended = kKeyCancel;
        break;
      }
      switch (Key) {
        case kKeyDone:
          if (DisplayCapturedSignature) {
            btnAccept->setEnabled(true);
            btnRetry->setEnabled(true);
            btnDecline->setEnabled(true);
            Key = kKeyNone;
          } else {
            ended = kKeyOK;
          }
          break;
        case kKeyOK: ended = kKeyOK; break;
        case kKeyRetry:
          CurrentOPOSPad->ShowLogo();
          retry = true;
          break;
        case kKeyDecline:
        case kKeyCancel: ended = kKeyCancel; break;
        case kKeyError: ended = kKeyError; break;
        default: break;
      }
      if (ended != kKeyNone) Waiting = false;
    }
    if (retry) continue;
    // A signature is handed back only when its file was written.
    const bool saved = ended == kKeyOK && SaveSignatureToBMP();
    int32_t cleared = 0;
    sigDisplay_->SetOPOSBCNIBBLESignatureData(" ", &cleared);
    if (ended != kKeyOK) return EndWithFailure(FailureOf(ended));
    return saved ? EndWithSuccess() : EndWithFailure(kFunctionFailed);
  }
}

bool TfrmOPOSStatus::SaveSignatureToBMP() {
  FileName = SignatureFilePath();
  platform::deleteFile(FileName);
  int32_t rc = opos::OPOS_E_FAILURE;
  const HRESULT hr = sigDisplay_->WriteSignatureToFile(FileName, kBitmapFormat, SigDisplay->width(),
                                                       SigDisplay->height(), false, &rc);
  if (SUCCEEDED(hr) && rc == opos::OPOS_SUCCESS && platform::fileExists(FileName)) return true;
  WriteDebugLog("An error occurred saving the signature to: " + FileName);
  platform::deleteFile(FileName);
  return false;
}

int TfrmOPOSStatus::CardSwipeRequest() {
  ShowStatusLayout();
  OfferCancel();
  for (SecureText* t : {&TrackData, &Track1, &Track2, &Track3, &CCNum, &ExpMonth, &ExpYear, &Name})
    t->clear();
  BeginWait();
  if (CurrentOPOSPad->PromptCardSwipe() != TranResult::kSuccess)
    return EndWithFailure(kFunctionFailed);
  const int32_t ended = AwaitKey();
  if (TrackData.empty()) return EndWithFailure(FailureOf(ended));
  return EndWithSuccess();
}

int TfrmOPOSStatus::DebitPINRequest() {
  ShowStatusLayout();
  OfferCancel();
  PINBlock.clear();
  PINKey.clear();
  BeginWait();
  int32_t prompted = kFunctionFailed;
  {
    const PlainCopy account(CCNum);
    prompted = CurrentOPOSPad->PromptPIN(account.str(), Amount);
  }
  if (prompted != TranResult::kSuccess) return EndWithFailure(kFunctionFailed);
  const int32_t ended = AwaitKey();
  if (ended != kKeyDone || PINBlock.empty() || PINKey.empty()) {
    PINBlock.clear();
    PINKey.clear();
    return EndWithFailure(ended == kKeyDone ? kFunctionFailed : FailureOf(ended));
  }
  return EndWithSuccess();
}

int TfrmOPOSStatus::DebitOrCreditRequest() {
  ShowDebitCreditLayout();
  ProcessPendingMessages();
  BeginWait();
  if (CurrentOPOSPad->PromptDebitOrCredit() != TranResult::kSuccess)
    return EndWithFailure(kFunctionFailed);
  const int32_t ended = AwaitKey();
  // Credit is the one code a form is known to give; a cancel (or the limit), an error of the pad
  // and a status that is no button end the call, and any other button of the form is debit.
  if (AnswersNothing(ended)) return EndWithFailure(FailureOf(ended));
  CardType = ended == kKeyCredit ? 1 : 0;
  return EndWithSuccess();
}

int TfrmOPOSStatus::YesNoRequest() {
  ProcessPendingMessages();
  ShowYesNoLayout();
  BeginWait();
  const int32_t prompted = CurrentOPOSPad->PromptYesNo(Question);
  if (prompted != TranResult::kSuccess) return EndWithFailure(kFunctionFailed);
  lblStatus->setText(QString::fromStdString(Question));
  const int32_t ended = AwaitKey();
  // Yes is the one code a form is known to give; a cancel (or the limit), an error of the pad
  // and a status that is no button end the call, and any other button of the form is "No".
  if (AnswersNothing(ended)) return EndWithFailure(FailureOf(ended));
  YesNo = ended == kKeyYes ? 1 : 0;
  return EndWithSuccess();
}

}  // namespace pinpad
