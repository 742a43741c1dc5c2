#include "pinpad/hhp/tt8810/tt8810_status_form.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include <openssl/crypto.h>

#include "pinpad/core/base/library_class.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/hhp/status/hhp_call_steps.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/hhp/tt8810/tt8810_pad.h"
#include "pinpad/hhp/tt8810/tt8810_screen_loops.h"
#include "platform/errors.h"
#include "platform/pumping_wait.h"
#include "platform/ui_services.h"
#include "platform/window_handles.h"

namespace pinpad::tt8810 {
namespace {

using T = padcom::Pad8800Table;
using hhp::HHPJob;
using hhp::HHPJobResult;
using padcom::Pad8800Table;

constexpr int32_t kModeCreditDebit = 10;
constexpr int32_t kModeYesNo = 11;
constexpr uint32_t kClosePauseMs = 1000;
constexpr uint32_t kPauseStepMs = 10;
constexpr uint32_t kScreenPollMs = 5;

std::shared_ptr<padcom::PadLibrary> BindPadLibrary(bool report) {
  try {
    return padcom::AcquirePadLibrary(0, CLSID_PINPad, report);
  } catch (const platform::Error& e) {
    // A file that is there but does not load: its error in an error box, no library.
    if (report)
      platform::ui().messageBox(e.description(), "Keystrel",
                                platform::kMbOk | platform::kMbIconError);
    return nullptr;
  }
}

// Runs a job's pad calls on the worker; the library stays held while the job runs, even when
// the window has given up waiting for it. A job given up makes no pad call after the one it was
// waiting in, and reports nothing.
void RunPadJob(padcom::PadLibrary& pad, const HHPJob& job, HHPJobResult& result,
               const std::atomic<bool>& stop) {
  const GivenUp givenUp = [&stop] { return stop.load(); };
  switch (job.Job) {
    case hhp::kJobEntry:
      if (auto text = TextEntryJob(pad, job.Prompt)) {
        result.TextResult = *text;
        result.Success = true;
      }
      break;
    case hhp::kJobSignature:
      if (auto file = SignatureJob(pad, job.Prompt, givenUp)) {
        result.FileName = *file;
        result.Success = true;
      }
      break;
    case hhp::kJobLogo: result.Success = LogoJob(pad, job.FileName); break;
    case hhp::kJobPIN: {
      hhp::PinReply pin = PinJob(pad, job.Prompt, job.Account.view(), givenUp);
      if (pin.kind == hhp::PinReply::Kind::kPin) {
        result.PINBlock = std::move(pin.entry.pinBlock);
        result.PINKey = std::move(pin.entry.pinKey);
        result.Success = true;
      }
      result.NotAPin = pin.kind == hhp::PinReply::Kind::kNotAPin;
      break;
    }
    case hhp::kJobConnect:
    case hhp::kJobConnectOnPort: result.Success = ConnectJob(pad, job.PortNumber); return;
    default: return;
  }
  // The prompts and the logo end with the pad back on its logo.
  if (!givenUp()) pad.Call(&T::pad8800PutLogo);
}

}  // namespace

TfrmHHP8810Status* frmHHP8810Status = nullptr;

TfrmHHP8810Status::TfrmHHP8810Status(QWidget* owner)
    : TKeptStatusForm(hhp::kTTDesign, owner),
      Limits(hhp::ReadWaitLimits(kTT8810Name)),
      PadCom(BindPadLibrary(true)) {
  if (HasCommandLineSwitch("/STAYONTOP")) setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

TfrmHHP8810Status::~TfrmHHP8810Status() = default;

void TfrmHHP8810Status::BindPadComAgain() {
  if (PadComLoaded()) return;
  PadCom.reset();
  // Reported once, when the window was made.
  PadCom = BindPadLibrary(false);
}

bool TfrmHHP8810Status::PadBusy() const { return PadCom && PadCom->Busy(); }

bool TfrmHHP8810Status::PadFree() const { return PadComLoaded() && !PadCom->Busy(); }

hhp::HHPJobRunner TfrmHHP8810Status::JobRunner() const {
  std::shared_ptr<padcom::PadLibrary> pad = PadCom;
  return [pad](const HHPJob& job, HHPJobResult& result, const std::atomic<bool>& stop) {
    if (!pad) return;
    const auto hold = pad->Hold();
    RunPadJob(*pad, job, result, stop);
  };
}

void TfrmHHP8810Status::HandleMessage(int message) {
  switch (message) {
    case kMsgEntryRequest: return JobRequest(hhp::kJobEntry, true, Limits.customerMs);
    case kMsgDebitPINRequest: return JobRequest(hhp::kJobPIN, true, Limits.customerMs);
    case kMsgLogoRequest: return JobRequest(hhp::kJobLogo, false, kLongestWaitMs);
    case kMsgInitOnPortRequest: return JobRequest(hhp::kJobConnectOnPort, false, kConnectLimitMs);
    case kMsgInitRequest: {
      int32_t port = 1;  // "COM Port", 1 when missing
      std::string comType;
      ReadTT8810Settings(port, comType);
      PortNumber = port;
      return JobRequest(hhp::kJobConnect, false, kConnectLimitMs);
    }
    case kMsgSignatureRequest: return SignatureRequest();
    case kMsgCardSwipeRequest: return CardSwipeRequest();
    case kMsgYesNoRequest: return BoxScreen(true);
    case kMsgDebitOrCreditRequest: return BoxScreen(false);
    case kMsgYesNoAnswered:
    case kMsgCardTypeAnswered: return Answered();
    case kMsgPadInput: return PadInput();
    default: return;
  }
}

void TfrmHHP8810Status::JobRequest(int32_t job, bool okCaption, uint32_t limitMs) {
  ShowProgressLayout();
  if (okCaption) btnCancel->setText(QStringLiteral("&OK"));
  btnCancel->setEnabled(false);
  if (!PadFree()) return Finish(2);
  HHPJob j;
  j.Job = job;
  j.Prompt = Prompt;
  j.FileName = FileName;
  j.Account = Card.CCNum;
  j.PortNumber = PortNumber;
  j.CustomerWaitSeconds = Limits.customerMs / 1000;
  HHPJobResult result = RunLibraryJob(std::move(j), limitMs);
  if (result.Success) {
    TextResult = result.TextResult;
    PINBlock = std::move(result.PINBlock);
    PINKey = std::move(result.PINKey);
  }
  result.PINBlock.clear();
  result.PINKey.clear();
  Finish(result.Success ? 1 : result.NotAPin ? hhp::kModalBadReply : 2);
}

hhp::HHPJobResult TfrmHHP8810Status::RunLibraryJob(HHPJob job, uint32_t limitMs) {
  // Nothing can end a call inside the pad library early: a job that has not come back at its
  // limit (or at a PC button) is left to come back by itself, and the call fails.
  return RunJob(std::move(job), limitMs, 0);
}

void TfrmHHP8810Status::SignatureRequest() {
  StartSignatureLayout();
  if (!PadFree()) return Finish(2);
  HHPJob j;
  j.Job = hhp::kJobSignature;
  j.Prompt = Prompt;
  j.CustomerWaitSeconds = Limits.customerMs / 1000;
  const HHPJobResult result = RunLibraryJob(std::move(j), Limits.customerMs);
  if (CancelRequested()) {
    PadCancel();
    return Finish(2);
  }
  // At the customer's limit with the library still inside the capture: nothing to show.
  if (!result.Success && PadBusy()) return Finish(2);
  FileName = result.Success ? result.FileName : std::string();
  ShowSignatureResult(result.Success);
  lblStatus->setText(QStringLiteral("Signature Capture Completed"));
  btnCancel->setEnabled(true);
  if (DisplayCapturedSignature) return WaitForOperator();
  if (result.Success)
    btnAcceptClick();
  else
    btnDeclineClick();
}

void TfrmHHP8810Status::CardSwipeRequest() {
  StartSwipeLayout();
  if (!PadFree()) return Finish(2);
  Waiting = true;
  auto read = std::make_shared<std::optional<SwipeTracks>>();
  const ScreenLoop loop = Loop();
  std::optional<SwipeTracks> tracks;
  if (RunScreen([pad = PadCom, loop, read](const ScreenLoop::Stop& stopped) {
        ScreenLoop own = loop;
        own.stopped = stopped;
        *read = ReadCardSwipe(*pad, own);
      }))
    tracks = std::move(*read);
  if (!tracks) {
    // Cancelled (the button's pad calls follow here, after the loop), at the limit, or a pad
    // that stopped answering.
    Waiting = false;
    PadCancel();
    return Finish(2);
  }
  Card.Track1 = std::move(tracks->track1);
  Card.Track2 = std::move(tracks->track2);
  Card.Track3 = std::move(tracks->track3);
  hhp::SettleSwipe(*this);
  Finish(Card.TrackData.empty() ? 2 : 1);
  PadCom->Call(&T::pad8800PutLogo);
  Waiting = false;
}

void TfrmHHP8810Status::BoxScreen(bool yesNo) {
  ScreenMode = yesNo ? kModeYesNo : kModeCreditDebit;
  if (yesNo) {
    ShowYesNoLayout();
    MemoText->setPlainText(ToQString(Question));
    lblStatus->setText(ToQString(Question));
  } else {
    ShowCreditDebitLayout();
  }
  if (!PadFree()) return Finish(2);
  Waiting = true;
  pcAnswered_ = false;
  auto polled = std::make_shared<std::optional<int32_t>>();
  const ScreenLoop loop = Loop();
  std::optional<int32_t> answer;
  if (RunScreen([pad = PadCom, loop, polled, yesNo,
                 lines = QuestionLines()](const ScreenLoop::Stop& stopped) {
        const int32_t font = pad->Call(&T::pad8800GetFont);
        RunPadOps(*pad, yesNo ? YesNoScreen(lines, font) : CreditDebitScreen(font));
        ScreenLoop own = loop;
        own.stopped = stopped;
        *polled = yesNo ? PollBoxes(*pad, own, kYesBox, kNoBox)
                        : PollBoxes(*pad, own, kCreditBox, kDebitBox);
      }))
    answer = *polled;
  const int answered = yesNo ? kMsgYesNoAnswered : kMsgCardTypeAnswered;
  if (answer) {
    if (yesNo)
      YesNo = static_cast<uint8_t>(*answer);
    else
      CardType = *answer;
  } else if (pcAnswered_) {
    // Answered with a PC button: the pad stops its screen.
    if (PadFree()) StopBoxScreen(*PadCom, Limits.echoMs);
  } else {
    // The limit passed, or Cancel: the pad back on its logo, the call failed.
    Waiting = false;
    ResetPad();
    return Finish(2);
  }
  Waiting = false;
  Post(answered);
}

void TfrmHHP8810Status::Answered() {
  if (PadFree()) FinishBoxScreen(*PadCom, ProcessPendingMessages, Limits.echoMs);
  Finish(1);
}

ScreenLoop TfrmHHP8810Status::Loop() {
  return {.window = platform::handleOf(this),
          .pump = {},
          .stopped = {},
          .limitMs = Limits.customerMs,
          .echoMs = Limits.echoMs};
}

bool TfrmHHP8810Status::RunScreen(std::function<void(const ScreenLoop::Stop&)> screen) {
  // The screen ends itself at the customer's limit; an echo limit more is left for its last
  // exchange with the pad before it counts as stuck in the library.
  const uint32_t limitMs = Limits.customerMs + Limits.echoMs;
  // The library counts as busy for the whole screen, also one left to come back by itself.
  auto run = [screen = std::move(screen), pad = PadCom](const HHPJob&, HHPJobResult& result,
                                                        const std::atomic<bool>& stop) {
    const auto hold = pad->Hold();
    screen([&stop] { return stop.load(); });
    result.Success = true;
  };
  hhp::THHPWorker worker({}, std::move(run), {});
  screenRunning_ = true;
  worker.Start();
  // A PC button ends the wait by clearing Waiting.
  platform::pumpingWait([&] { return worker.Done() || !Waiting; }, limitMs, kScreenPollMs);
  if (!worker.Done()) worker.RequestStop();
  // A screen asked to stop ends within its next exchange with the pad; one stuck inside the
  // library is left to come back by itself.
  const bool returned = worker.Join(Limits.echoMs);
  screenRunning_ = false;
  return returned;
}

void TfrmHHP8810Status::PadInput() {
  // The box screens poll by themselves, and a worker's job or screen owns the pad.
  if (ScreenMode == kModeCreditDebit || ScreenMode == kModeYesNo || JobRunning() || screenRunning_)
    return;
  if (PadFree()) DrainPadInput(*PadCom, true);
}

void TfrmHHP8810Status::PadCancel() {
  if (!PadComLoaded()) return;
  // Handed over without a wait while a call is still under way in the library.
  PadCom->RunOrPost([](const Pad8800Table& pad) {
    pad.pad8800PromptReset();
    pad.pad8800Clear();
    pad.pad8800PutLogo();
    // Tracks read meanwhile are read away and dropped.
    std::array<char, kTrackSize> scratch{};
    for (int32_t k = 1; k <= 3; ++k) {
      pad.pad8800GetMagTrack(k, scratch.data(), kTrackSize);
      OPENSSL_cleanse(scratch.data(), scratch.size());
    }
  });
}

void TfrmHHP8810Status::btnCancelClick() {
  if (!btnCancel->isEnabled()) return;
  const bool working = HandlerRunning() || JobRunning();
  TKeptStatusForm::btnCancelClick();
  // A running screen gives the pad its cancel once its loop has ended.
  if (!working) PadCancel();
}

void TfrmHHP8810Status::btnAcceptClick() {
  StopWaitingForOperator();
  if (PadFree() && !JobRunning()) {
    PadCom->Call(&T::pad8800PromptReset);
    PadCom->Call(&T::pad8800Clear);
    PadCom->Call(&T::pad8800PutLogo);
  }
  TKeptStatusForm::btnAcceptClick();
}

void TfrmHHP8810Status::btnRetryClick() {
  StopWaitingForOperator();
  TKeptStatusForm::btnRetryClick();
  Post(kMsgSignatureRequest);
}

void TfrmHHP8810Status::ClosePad() {
  if (!PadComLoaded()) return;
  if (PadCom->Busy()) {
    // The library is still inside a call: the pad is closed, and its port let go, once that
    // call has come back; nobody waits for it here.
    PadCom->Post([](const Pad8800Table& pad) {
      pad.pad8800Stop();
      pad.pad8800PromptReset();
      pad.pad8800PutLogo();
      pad.pad8800Off();
    });
    return;
  }
  tt8810::ClosePad(*PadCom);
  ProcessPendingMessages();
  platform::pumpingWait([] { return false; }, kClosePauseMs, kPauseStepMs);
}

bool TfrmHHP8810Status::ResetPad() { return PadFree() && tt8810::ResetPad(*PadCom, Limits.echoMs); }

bool TfrmHHP8810Status::DisplayText(const std::string& markup) {
  return PadFree() && tt8810::DisplayText(*PadCom, markup);
}

bool TfrmHHP8810Status::ShowLogo() { return PadFree() && tt8810::ShowLogo(*PadCom); }

}  // namespace pinpad::tt8810
