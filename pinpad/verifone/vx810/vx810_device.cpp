/*
 * Drives the pad over a serial line, one command at a time: a method checks its inputs, builds the
 * command text, sends it as a packet, waits as long as that command's description allows and turns
 * the reply into a result code and outputs. The customer prompts call Closing() on their way out
 * once something was sent, while the host exchanges and display operations do not. Cancelled,
 * failed and silent endings are told apart from the status window's key and the state of the line,
 * which must be read before Closing(). Text holding card data or keys is wiped as soon as it has
 * been used.
 */
#include "pinpad/verifone/vx810/vx810_device.h"

#include <chrono>
#include <exception>
#include <thread>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/card/card_swipe.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"
#include "pinpad/core/settings/customer_wait.h"

namespace pinpad {
namespace {

namespace cd = canadian_debit;

// Language outside 1 to 2 brought to the nearer end.
int32_t clampLanguage(int32_t language) { return language < 1 ? 1 : language > 2 ? 2 : language; }

// Track 2 is blank: nothing but blanks and control characters.
bool blankTrack(std::string_view track2) {
  // An empty track counts as blank. The cast matters where char is signed: a byte of 0x80 or more
  // would compare as negative and pass for a blank.
  for (char c : track2)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

}  // namespace

TVX810::TVX810() {
  // Also the name under which WaitForReply looks up the customer's time limit.
  DeviceName = std::string(kDeviceName);
  SetFrameLimits(vx810::kFrameLimits);
}

// --- Settings, line, idle ---------------------------------------------------------------------

int32_t TVX810::LoadSettings() {
  try {
    std::string mid;
    // The read fills the port number in place and returns the merchant id with it; the id is wiped
    // because ReadMID fetches it afresh when needed.
    ReadVX810Settings(ComNumber, mid);
    WipeText(mid);
    return 1;
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("LoadSettings: ") + e.what());
    return 0;  // the port number stays as it was
  }
}

// Read from the settings on each call, so a changed id applies to the next exchange. A failed read
// is logged and gives an empty id, which callers cannot tell from one that is not set.
std::string TVX810::ReadMID() {
  try {
    int32_t port = 0;
    std::string mid;
    ReadVX810Settings(port, mid);
    return mid;
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("MID: ") + e.what());
    return {};
  }
}

void TVX810::InitComPort() {
  // The line parameters are fixed at 9600 baud, 8 data bits, no parity and 1 stop bit; the port
  // number is what the settings supply.
  ComPort.SetBaud(9600);
  ComPort.SetDataBits(8);
  ComPort.SetParity(platform::SerialParity::None);
  ComPort.SetStopBits(1);
}

bool TVX810::Send(const vx810::Command& command, std::string_view text) {
  // The result speaks for the sending of the packet. What the pad answers to the command is
  // fetched separately by WaitForReply.
  return SendPacket(BuildPacket(text), command.wantReply);
}

// An empty result covers a timeout, a key on the status window, a lost line and a command that has
// no reply. Callers that must tell these apart ask StatusFormCancelled() and LinkDown()
// afterwards.
std::optional<std::string> TVX810::WaitForReply(const vx810::Command& command) {
  switch (command.wait) {
    case vx810::ReplyWait::None: return std::nullopt;
    case vx810::ReplyWait::Fixed: return WaitForResponseText(command.waitMs);
    // Looked up at each wait, so a new limit in the settings works without creating the device
    // again.
    case vx810::ReplyWait::Customer: return WaitForResponseText(ReadCustomerWaitMs(DeviceName));
  }
  return std::nullopt;
}

int32_t TVX810::Reset() {
  // Drops what an earlier exchange left behind, so that it cannot be taken for the answer to the
  // next command.
  ResetReceiveState();
  return Send(vx810::kReset, vx810::ResetCommand()) ? kSuccess : kFunctionFailed;
}

bool TVX810::SetToIdlePrompt() {
  // The idle command follows a successful reset; if the reset fails nothing more is sent.
  if (Reset() != kSuccess) {
    WriteDebugLog("Failed to Reset in SetToIdlePrompt");
    return false;
  }
  ProcessPendingMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Send(vx810::kIdle, vx810::IdleCommand());
}

// --- Capabilities -------------------------------------------------------------------------------

int32_t TVX810::GetConfiguredDeviceCapsEx2(int32_t* deviceType, std::string* deviceName,
                                           bool* debitPIN, bool* cardSwipe, bool* signature,
                                           bool* promptDebitCredit, bool* promptYesNo,
                                           bool* displayText, bool* showLogo, bool* canadianDebit,
                                           bool* promptTip, bool* future1,
                                           bool* promptManualCardData) {
  *deviceType = kVeriFoneVx810;
  *deviceName = DeviceName;
  *debitPIN = *cardSwipe = *canadianDebit = *promptTip = true;
  *signature = *promptDebitCredit = *promptYesNo = *displayText = *showLogo = *future1 =
      *promptManualCardData = false;
  // The flags must agree with the methods this class implements: a prompt added here needs its
  // flag turned on as well.
  return kSuccess;
}

int32_t TVX810::GetCanadianDebitDeviceCaps(int32_t* deviceType, std::string* deviceName,
                                           bool* canadianDebitPIN, bool* swipe,
                                           bool* responseValidation, bool* initIdlePrompt,
                                           bool* displayResponse, bool* advisePrinterDown,
                                           bool* macData, bool* getMID, bool* future2,
                                           bool* future3, bool* future4, bool* future5) {
  *deviceType = kVeriFoneVx810;
  *deviceName = DeviceName;
  *canadianDebitPIN = *swipe = *responseValidation = *initIdlePrompt = *displayResponse =
      *advisePrinterDown = *macData = *getMID = true;
  *future2 = *future3 = *future4 = *future5 = false;
  // getMID is true because GetDeviceMID answers from the settings, without asking the pad.
  return kSuccess;
}

// --- Card swipe ---------------------------------------------------------------------------------

int32_t TVX810::PromptCardSwipe(std::string* trackData, std::string* track1, std::string* track2,
                                std::string* track3, std::string* ccNum, std::string* expMonth,
                                std::string* expYear, std::string* name) {
  // Stays failed unless a branch below says otherwise, which covers replies that are neither a
  // card nor a cancel and swipes the parser refuses.
  int32_t result = kFunctionFailed;
  ResetReceiveState();
  if (!Send(vx810::kCardSwipe, vx810::CardSwipeCommand())) {
    Closing();
    return kFunctionFailed;
  }
  ProcessPendingMessages();
  std::optional<std::string> reply = WaitForReply(vx810::kCardSwipe);
  if (!reply) {
    // Decided before the closing step, which clears the window's key: Cancel, Decline or the
    // customer's limit end the swipe as cancelled; another key or a pulled plug as failed.
    const bool keyOrPlug = StatusFormKeyPressed() || LinkDown();
    // With Cancel pressed, keyOrPlug is true but StatusFormCancelled() decides: cancelled. With
    // the time run out both are false: cancelled. With the plug pulled keyOrPlug alone is true:
    // failed.
    result = StatusFormCancelled() || !keyOrPlug ? kFunctionCanceled : kFunctionFailed;
    Closing();
    return result;
  }
  vx810::SwipeReply swipe = vx810::ReadSwipeReply(*reply);
  // The raw reply still holds the card data that was copied into swipe.
  WipeText(*reply);
  if (swipe.kind == vx810::SwipeReply::Kind::Cancelled) {
    result = kFunctionCanceled;
  } else if (swipe.kind == vx810::SwipeReply::Kind::Card) {
    // Only a swipe the parser takes is handed out; the outputs stay untouched otherwise.
    std::string parsed[6];
    // The parser fills the six slots in the order number, month, year, name, track 1, track 2, and
    // returns 0 when it accepts the swipe. IgnoreErrorTracks is passed on to it.
    if (ParseCardSwipe(swipe.cardData.view(), IgnoreErrorTracks,
                       {&parsed[0], &parsed[1], &parsed[2], &parsed[3], &parsed[4], &parsed[5]}) ==
        0) {
      trackData->assign(swipe.cardData.view());
      *ccNum = parsed[0];
      *expMonth = parsed[1];
      *expYear = parsed[2];
      *name = parsed[3];
      *track1 = parsed[4];
      *track2 = parsed[5];
      // The parser call yields no track 3, so the output is emptied rather than left with the
      // caller's old text.
      track3->clear();
      result = kSuccess;
    }
    // Wiped after a refused swipe too, since the parser may have filled some of the slots.
    for (std::string& field : parsed) WipeText(field);
  }
  Closing();
  return result;
}

// --- Tip
// ------------------------------------------------------------------------------------------

int32_t TVX810::PromptTipEx(int32_t language, const std::string& amount, int32_t* tipAmount) {
  // Values outside the range go to the nearer end: 0 becomes 1 and 7 becomes 2.
  language = clampLanguage(language);
  const std::string label(vx810::PromptText(1, language));  // "PURCHASE" / "ACHAT"
  std::string formatted = amount;
  // Must come before the first send. The later dereference of ParseAmountCents(formatted) has no
  // test of its own and relies on this check having passed.
  if (int32_t refused = cd::CheckDebitAmount(formatted)) return refused;

  int32_t cents = 0;
  // A non-zero code means AskTip has already closed the prompt, so it is returned as it is. On
  // success the prompt is still open and the confirmation follows in it.
  if (int32_t ended = AskTip(language, formatted, false, &cents)) return ended;
  *tipAmount = cents;
  // Added in whole cents to avoid rounding: an amount of 10.00 and a tip of 150 cents give 1000 +
  // 150 = 1150 cents.
  const std::string total = FormatCents(*ParseAmountCents(formatted) + cents);

  if (!Send(vx810::kTipConfirm, vx810::TipConfirmCommand(label, total))) {
    Closing();
    return kFunctionFailed;
  }
  const std::optional<std::string> reply = WaitForReply(vx810::kTipConfirm);
  // The result when no reply comes: a lost line is a failure, while silence or a key counts as
  // cancelled. A reply overrides it below.
  int32_t result = LinkDown() ? kFunctionFailed : kFunctionCanceled;
  if (reply) {
    switch (vx810::ReadTipConfirmation(*reply)) {
      case vx810::TipConfirmation::Confirmed: result = kSuccess; break;
      case vx810::TipConfirmation::Declined:
        *tipAmount = 0;
        // A decline also takes the tip back to 0. The other unsuccessful endings leave the entered
        // cents in the output, so the result has to be looked at first.
        result = kFunctionCanceled;
        break;
      case vx810::TipConfirmation::Failed: result = kFunctionFailed; break;
    }
  }
  Closing();
  return result;
}

// Shared by PromptTipEx and the PIN entry. padCancelFails chooses how a cancel on the pad is
// reported: cancelled for the tip prompt, which passes false, and failed for the PIN entry, which
// passes true. Silence within the limit is cancelled for both.
int32_t TVX810::AskTip(int32_t language, const std::string& amount, bool padCancelFails,
                       int32_t* cents) {
  int32_t result = kFunctionFailed;
  if (Send(vx810::kTipEntry, vx810::TipEntryCommand(language, amount))) {
    const std::optional<std::string> reply = WaitForReply(vx810::kTipEntry);
    const vx810::TipReply tip = reply ? vx810::ReadTipReply(*reply) : vx810::TipReply{};
    // No answer within the limit reads as cancelled; a pulled plug is a failure.
    if ((!reply && !LinkDown()) ||
        (tip.kind == vx810::TipReply::Kind::Cancelled && !padCancelFails))
      result = kFunctionCanceled;
    if (tip.kind == vx810::TipReply::Kind::Entered) {
      *cents = tip.cents;
      // Returns without Closing(), because both callers go straight on to another customer step.
      // The other endings fall through to it.
      return kSuccess;
    }
  }
  Closing();
  return result;
}

// --- PIN entry
// ------------------------------------------------------------------------------------

int32_t TVX810::PromptCanadianDebitPIN(const std::string& track2, const std::string& amount,
                                       int32_t language, int32_t transactionType,
                                       int32_t tipSupport, std::string* pinBlock,
                                       std::string* macBlock, std::string* bankAccountType,
                                       std::string* serialNo, int32_t* tipAmount) {
  language = clampLanguage(language);
  // The amount first, then the track, before anything is sent.
  std::string formatted = amount;
  // Refusals up to the track check return without Closing(), as no prompt has been started yet.
  if (int32_t refused = cd::CheckDebitAmount(formatted)) return refused;
  if (blankTrack(track2)) return kInvalidTrack2;

  // The account: the card number the parser reads from the wrapped track, else the track.
  SecureText account(cd::WrapTrack2(track2));
  SecureText number;
  // Only the card number is asked for; the other outputs of the parser are left out.
  const int32_t parsed = ParseCardSwipe(account.view(), IgnoreErrorTracks, {.ccNum = number.Out()});
  number.Settle();
  // A track the parser refuses is not an error here: account then keeps the wrapped track and that
  // is sent instead.
  if (parsed == 0) account = std::move(number);

  // Both conditions are needed. When the tip is skipped, tipAmount is not written and keeps what
  // the caller put there.
  if (tipSupport > 0 && transactionType == 0) {
    // The tip prompt takes the amount as the caller gave it.
    int32_t cents = 0;
    if (int32_t ended = AskTip(language, amount, true, &cents)) return ended;
    *tipAmount = cents;
    // The customer enters the PIN for the total: 20.00 with a tip of 300 cents is sent as 2300
    // cents, while tipAmount reports the 300 apart.
    formatted = FormatCents(*ParseAmountCents(formatted) + cents);
  }

  SecureText command(vx810::PinEntryCommand(language, transactionType, formatted, account.view()));
  if (!Send(vx810::kPinEntry, command.view())) {
    Closing();
    return kFunctionFailed;
  }
  // Holds the account, so it is wiped before the wait, which can last as long as the customer's
  // limit.
  command.clear();
  std::optional<std::string> reply = WaitForReply(vx810::kPinEntry);
  if (!reply) {
    // Cancel on the status window ends the wait as cancelled; the pad's silence as failed.
    const int32_t result = StatusFormCancelled() ? kFunctionCanceled : kFunctionFailed;
    Closing();
    return result;
  }
  vx810::PinReply pin = vx810::ReadPinReply(*reply);
  // The PIN block and MAC block now live in pin; the plain copy is not needed.
  WipeText(*reply);
  int32_t result = kFunctionFailed;
  if (pin.kind == vx810::PinReply::Kind::Cancelled) {
    result = kFunctionCanceled;
  } else if (pin.kind == vx810::PinReply::Kind::Entered) {
    *bankAccountType = pin.bankAccountType;
    // The outputs are written for a completed entry alone; after a cancel or a failure the
    // caller's strings are unchanged.
    macBlock->assign(pin.macBlock.view());
    pinBlock->assign(pin.pinBlock.view());
    *serialNo = pin.serialNo;
    result = kSuccess;
  }
  Closing();
  return result;
}

// --- Display operations
// ---------------------------------------------------------------------------

int32_t TVX810::CanadianDebitOperation(int32_t operation, int32_t language,
                                       const std::string& value1, const std::string& value2) {
  // Not the clamping used elsewhere: a language of 3 becomes 1 here, but 2 in clampLanguage.
  if (language != 1 && language != 2) language = 1;
  switch (operation) {
    case 1: return SetToIdlePrompt() ? kSuccess : kFunctionFailed;
    case 2: {
      std::string line1, line2;
      // The codes are brought to the fixed widths of the lookup: "5" becomes "005" as the first
      // value and "05" as the second.
      GetInteracResponseText(PadLeft(value1, U'0', 3), PadLeft(value2, U'0', 2), language, line1,
                             line2);
      return Send(vx810::kDisplayResponse, vx810::DisplayResponseCommand(line1, line2))
                 ? kSuccess
                 : kFunctionFailed;
    }
    case 3: {
      // The send's result is not tested; a command that did not get through shows as a missing
      // reply.
      Send(vx810::kPrinterDown, vx810::PrinterDownCommand(language));
      const std::optional<std::string> reply = WaitForReply(vx810::kPrinterDown);
      const bool ok = reply && vx810::Status(*reply) == "00";
      // Run whatever the reply was, so the pad does not stay on the message. Its own result does
      // not change the one returned, and anything but "00" is reported as cancelled.
      SetToIdlePrompt();
      return ok ? kSuccess : kFunctionCanceled;
    }
    case 4: {
      // Each value is the number of a prompt text. One that is not a whole number gives an empty
      // text instead of an error, so a single line can be shown by leaving the other value blank.
      const auto prompt = [&](const std::string& value) {
        const std::optional<int32_t> index = ParseWholeNumber(value);
        return std::string(index ? vx810::PromptText(*index, language) : std::string_view());
      };
      return Send(vx810::kPrompts, vx810::PromptsCommand(prompt(value1), prompt(value2)))
                 ? kSuccess
                 : kFunctionFailed;
    }
    default: return kFunctionFailed;
  }
}

// --- Host exchanges
// -------------------------------------------------------------------------------

int32_t TVX810::GetCanadianDebitResponseValidation(
    int32_t language, const std::string& macBlock, const std::string& msgKey,
    const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
    const std::string& bankResponseCode, const std::string&, const std::string&,
    const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
    const std::string& approvalCode, const std::string& posSequenceNo, std::string* macResult) {
  // The two unnamed parameters take no part in the request. The merchant id comes from the
  // settings, not from the caller.
  language = clampLanguage(language);
  const std::string mid22 = cd::Mid22(ReadMID());
  cd::ValidationRequest r;
  r.language = language;
  r.macBlock = macBlock;
  r.msgKey = msgKey;
  r.pinKey = pinKey;
  r.macKey = macKey;
  r.isoResponseCode = isoResponseCode;
  r.bankResponseCode = bankResponseCode;
  r.mid22 = mid22;
  r.tranDate = tranDate;
  r.tranTime = tranTime;
  r.transactionType = transactionType;
  r.approvalCode = approvalCode;
  r.posSequenceNo = posSequenceNo;
  SecureText command(vx810::ValidationCommand(r));
  Send(vx810::kValidation, command.view());  // the reply decides
  // The command carries the three keys, so it is wiped before the reply is awaited.
  command.clear();
  const std::optional<std::string> reply = WaitForReply(vx810::kValidation);
  *macResult = reply ? std::string(vx810::Status(*reply)) : std::string();
  // macResult hands the pad's status on even when it is a refusal; empty means that no reply came.
  return *macResult == "00" ? kSuccess : kFunctionFailed;
}

int32_t TVX810::GetCanadianDebitMACData(const std::string&, int32_t transactionType,
                                        const std::string& amount, const std::string& accountType,
                                        const std::string& posSequenceNo, const std::string& track2,
                                        std::string* macData) {
  std::string formatted = amount;
  // A refused amount returns before the settings are read or the pad is addressed, and macData is
  // left as it was.
  if (int32_t refused = cd::CheckDebitAmount(formatted)) return refused;
  const std::string mid22 = cd::Mid22(ReadMID());
  SecureText request(
      cd::MacRequest(mid22, transactionType, formatted, accountType, posSequenceNo, track2));
  SecureText command(vx810::MacDataCommand(request.view()));
  // The track was passed into this request and now sits in the command as well, so each copy is
  // wiped once the next step has it.
  request.clear();
  Send(vx810::kMacData, command.view());  // the reply decides
  command.clear();
  std::optional<std::string> reply = WaitForReply(vx810::kMacData);
  if (!reply) {
    // Emptied so that an old value cannot be taken for the answer of this call.
    macData->clear();
    return kFunctionFailed;
  }
  vx810::MacReply mac = vx810::ReadMacReply(*reply);
  WipeText(*reply);
  // Filled before the status is judged, so after a status other than "00" it holds whatever the
  // reply carried.
  macData->assign(mac.macData.view());
  return mac.status == "00" ? kSuccess : kFunctionFailed;
}

int32_t TVX810::GetCanadianDebitSerialNo(std::string* serialNo) {
  Send(vx810::kSerialNo, vx810::SerialNoCommand());  // the reply decides
  const std::optional<std::string> reply = WaitForReply(vx810::kSerialNo);
  const std::optional<std::string> serial = reply ? vx810::ReadSerialNoReply(*reply) : std::nullopt;
  // No reply and an unreadable reply end alike, with serialNo untouched.
  if (!serial) return kFunctionFailed;
  *serialNo = *serial;
  return kSuccess;
}

int32_t TVX810::GetDeviceMID(std::string* mid) {
  *mid = ReadMID();
  // Success even when the id is empty, as ReadMID reports a failed read in the log alone.
  return kSuccess;
}

}  // namespace pinpad
