/*
 * Turns the window's messages into pad jobs, the card-swipe screen or the credit/debit screen, and
 * leaves the rest to the base class. A swipe runs inside its message handler: CardSwipeRequest
 * draws the screen, then alternates ReadSwipe with short waits that pump messages, until a card is
 * read, Waiting is cleared, the customer's limit passes or the pad fails. Pen input is stopped
 * before the tracks are asked for and started again after a look that finds no card.
 */
#include "pinpad/hhp/hhp3100/hhp3100_status_form.h"

#include <QPushButton>

#include "pinpad/core/card/card_swipe.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/hhp/common/hhp_pad_data.h"
#include "pinpad/hhp/hhp3100/hhp_jobs.h"
#include "pinpad/hhp/hhp3100/hhp_pad.h"
#include "pinpad/penware/capture/pw_card_reader.h"
#include "pinpad/penware/capture/pw_prompts.h"
#include "pinpad/penware/commands/pw_command_table.h"
#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/display/pw_display.h"
#include "pinpad/penware/link/pw_link.h"
#include "platform/clock.h"
#include "platform/pumping_wait.h"

namespace pinpad::hhp {
namespace {

using namespace penware;

// The longest pause between two looks at the reader; the wait ends sooner when Waiting is cleared.
constexpr uint32_t kSwipePollMs = 50;

constexpr PenWareWindowTraits kTraits{kHHP3100Name,
                                      kMsgSignatureRequest3100,
                                      kMsgPadInput3100,
                                      kMsgInitRequest3100,
                                      kMsgYesNoRequest3100,
                                      kMsgYesNoAnswered3100,
                                      true,
                                      true};

}  // namespace

TfrmHHP3100Status* frmHHP3100Status = nullptr;

TfrmHHP3100Status::TfrmHHP3100Status(QWidget* owner)
    : TPenWareStatusForm(kHHP3100Design, kTraits, owner) {}

HHPJobRunner TfrmHHP3100Status::JobRunner() const { return HHP3100Jobs(); }

PadScreen TfrmHHP3100Status::YesNoScreen(const std::vector<std::string>& lines) const {
  return YesNoScreen3100(lines);
}

std::vector<AnswerBox> TfrmHHP3100Status::YesNoBoxes() const { return {kYesBox, kNoBox}; }

void TfrmHHP3100Status::HandleMessage(int message) {
  switch (message) {
    case kMsgEntryRequest: return JobRequest(kJobEntry, true);
    case kMsgDebitPINRequest: return JobRequest(kJobPIN, true);
    case kMsgLogoRequest: return JobRequest(kJobLogo, false);
    case kMsgInitOnPortRequest: return JobRequest(kJobConnectOnPort, false);
    // This request takes its port from the settings, while kMsgInitOnPortRequest runs its job
    // without reading them.
    case kMsgInitRequest3100: {
      int32_t port = 1;  // "COM Port", 1 when missing
      ReadHHP3100Settings(port);
      PortNumber = port;
      return JobRequest(kJobConnect, false);
    }
    case kMsgCardSwipeRequest: return CardSwipeRequest();
    case kMsgDebitOrCreditRequest: return AnswerScreen(false, kMsgCardTypeAnswered);
    case kMsgCardTypeAnswered: return Answered();
    default: return TPenWareStatusForm::HandleMessage(message);
  }
}

bool TfrmHHP3100Status::ResetPad() {
  PwCancelPrompt();
  PwShowIdleScreen();
  PwStopPenInput();
  // The echo answers for the three commands before it and is the method's result. The 0x3620
  // command goes out whether or not the echo came, and its own outcome is not reported.
  const bool echoed = WaitPadEchoWithin(Limits.echoMs);
  PwRunCommand(0x3620, Payload().u8(1));
  return echoed;
}

// A pad that is gone or no longer answers is a failed display, not a success: the echo behind the
// commands tells that the pad took them.
bool TfrmHHP3100Status::DisplayText(const std::string& markup) {
  return DrawScreen(DisplayTextScreen(markup)) && WaitPadEchoWithin(Limits.echoMs);
}

bool TfrmHHP3100Status::ShowLogo() {
  // When the command itself fails, the echo is not waited for.
  return PwShowIdleScreen() != 0 && WaitPadEchoWithin(Limits.echoMs);
}

void TfrmHHP3100Status::PadCancel(bool answering) {
  PwCancelPrompt();
  PwClearDisplay();
  PwShowIdleScreen();
  // With `answering` false the tracks are left in the reader, which spares the caller the wait for
  // its replies.
  if (!answering) return;
  PadReadLimit quick(Limits.echoMs);
  DropCardTracks();
}

void TfrmHHP3100Status::PadAccept() {
  PwCancelPrompt();
  PwClearDisplay();
  PwShowIdleScreen();
}

void TfrmHHP3100Status::CardSwipeRequest() {
  ShowProgressLayout();
  btnCancel->setText(QStringLiteral("&Cancel"));
  btnCancel->setEnabled(true);
  // Emptied before anything can fail, so a swipe that is given up does not hand out an earlier
  // card.
  Card.Clear();
  DrawScreen(CardSwipeScreen());
  PwSetCaptureWindow(1500, 3000, 2500, 3500);
  PwRunCommand(0x3034, Payload().u16(0));
  StartPenInput();
  // Card data still waiting from before is dropped.
  {
    PadReadLimit quick(Limits.echoMs);
    PwReadCardTrack(0, nullptr, 0);
    PwCheckCard();
  }
  const uint32_t start = platform::tickCount();
  Waiting = true;
  while (Waiting) {
    ProcessPendingMessages();
    // Waiting is looked at again right after the pump, because a message handled there may have
    // cleared it; otherwise a cancelled swipe would still go on to read the reader.
    if (!Waiting || platform::tickCount() - start >= Limits.customerMs) break;
    const SwipeLook look = ReadSwipe();
    // ReadSwipe has already finished the window with its result, so the give-up path below must
    // not run.
    if (look == SwipeLook::Read) return;
    if (look == SwipeLook::PadSilent || PwPortFailed()) break;
    platform::pumpingWait([this] { return !Waiting; }, kSwipePollMs, kPauseStepMs);
  }
  // Reached alike by a cleared Waiting, the customer's limit, a silent pad and a failed port.
  GiveUpScreen();
}

// One look at the card reader: a card read (the window is finished), none yet (pen input back
// on), or a pad that no longer echoes within its limit.
TfrmHHP3100Status::SwipeLook TfrmHHP3100Status::ReadSwipe() {
  PwStopPenInput();
  // Finds out with one wait that the pad is gone, before up to six track reads are spent on it.
  if (!WaitPadEchoWithin(Limits.echoMs)) return SwipeLook::PadSilent;
  SecureText tracks[3];
  bool found[3] = {false, false, false};
  bool swiped = false;
  {
    PadReadLimit quick(Limits.echoMs);
    auto read = [&](int i) {
      // More than one byte is needed: a lone start sentinel such as "%" gives 1 and does not count
      // as a card.
      found[i] = PwReadCardTrack(static_cast<uint8_t>(i + 1), &tracks[i], kTrackCapacity) > 1;
      swiped |= found[i];
    };
    // For example, track 1 comes back empty, the card goes through, and track 2 is found: `swiped`
    // is then true, and the second pass asks again for track 1, and for track 3 if it was empty
    // too.
    for (int i = 0; i < 3; ++i) read(i);
    // A card swiped while the tracks were read leaves the tracks asked before it empty: they are
    // asked once more.
    if (swiped)
      for (int i = 0; i < 3; ++i)
        if (!found[i]) read(i);
  }
  if (!swiped) {
    StartPenInput();
    return SwipeLook::None;
  }
  PwStopPenInput();
  WaitPadEchoWithin(Limits.echoMs);
  PwClearDisplay();
  PwResetCaptureWindow();
  PwCancelPrompt();
  SecureText* fields[] = {&Card.Track1, &Card.Track2, &Card.Track3};
  for (int i = 0; i < 3; ++i)
    fields[i]->assign(BufferText(tracks[i].view().data(), tracks[i].view().size()));
  // The parser works on the joined tracks, so this comes before it; Settle follows once the parser
  // has written into the buffers that Out() hands it.
  Card.TrackData = TrackDataOf(Card.Track1.view(), Card.Track2.view(), Card.Track3.view());
  ParseCardSwipe(Card.TrackData.view(), IgnoreErrorTracks,
                 {.ccNum = Card.CCNum.Out(),
                  .expMonth = Card.ExpMonth.Out(),
                  .expYear = Card.ExpYear.Out(),
                  .name = Card.Name.Out()});
  Card.Settle();
  // The joined data can be empty although a track was found, and the window then finishes with 2
  // instead of 1.
  Finish(Card.TrackData.empty() ? 2 : 1);
  PwShowIdleScreen();
  Waiting = false;
  return SwipeLook::Read;
}

}  // namespace pinpad::hhp
