/*
 * Holds one blocking dialog at a time with the pad's script. Inputs and a zeroed "DIALOGRESULT"
 * are written first, a label starts the script, and PollDialogResult waits for a value the calling
 * exchange accepts. Only then are the script's variables read, and the exchanges that return the
 * pad to "padStart" do so after that read. An ended wait comes back as an empty or default result,
 * while an exception from a pad call passes straight through and skips the remaining steps.
 * RunScriptCalls, ShowLogo and ResetPad wait for no answer.
 */
#include "pinpad/hhp/tt8500/tt8500_exchanges.h"

#include <chrono>
#include <thread>

#include "pinpad/core/device/signature_prompt.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace pinpad::tt8500 {
namespace {

std::string S(std::string_view v) { return std::string(v); }

void Pump(const ScriptLoop& loop) {
  if (loop.pump) loop.pump();
}

// A text variable into a SecureText; empty when the read fails.
SecureText SecureVar(THHPIScriptInterface& pad, std::string_view name) {
  SecureText value;
  std::string* out = value.Out(256);
  // Cleared before the read and again if it fails, so partly written text is not taken for card or
  // PIN data. Settle runs on both paths.
  out->clear();
  if (!pad.GetTextVar(S(name), *out)) out->clear();
  value.Settle();
  return value;
}

}  // namespace

std::optional<int32_t> PollDialogResult(THHPIScriptInterface& pad, const ScriptLoop& loop,
                                        const std::function<bool(int32_t)>& done) {
  const uint32_t start = platform::tickCount();
  for (;;) {
    // Fresh on each pass, so an earlier value cannot carry over. The exchanges' conditions all
    // reject 0, which makes it mean "not finished yet".
    int32_t result = 0;
    pad.GetNumVar(S(kDialogResult), result);
    // Tested before the stop and the limit: an answer already there wins over both, and even a
    // limit of 0 ms gets one read.
    if (done(result)) return result;
    // Pumping before `stopped` is asked lets a button press handled in this pass end the wait in
    // the same pass.
    Pump(loop);
    if ((loop.stopped && loop.stopped()) || platform::tickCount() - start >= loop.limitMs)
      return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

SignatureOutcome SignatureExchange(THHPIScriptInterface& pad, const std::string& prompt,
                                   const ScriptLoop& loop) {
  pad.SetTextVar(S(kSignaturePrompt), prompt);
  // Must come before the label. A 1 left by the previous dialog would otherwise satisfy the first
  // poll.
  pad.SetNumVar(S(kDialogResult), 0);
  pad.GotoLabel(S(kLabelSignature));
  SignatureOutcome outcome;
  // Accepts 2 as well as 1, so a cancel on the pad ends the wait and reaches the caller in
  // dialogResult.
  const auto result = PollDialogResult(pad, loop, [](int32_t r) { return r > 0; });
  if (!result) return outcome;
  outcome.dialogResult = *result;
  outcome.fileName = SignatureFilePath();
  // With the older file gone, the fileExists check below can only succeed for a file saved by this
  // call.
  platform::deleteFile(outcome.fileName);
  std::string points;
  if (pad.GetTextVar(S(kSignaturePoints), points) && pad.SaveSigAs(points, outcome.fileName)) {
    Pump(loop);
    // Only a file that is there counts as written.
    outcome.written = platform::fileExists(outcome.fileName);
  }
  return outcome;
}

std::optional<SwipeRead> SwipeExchange(THHPIScriptInterface& pad, const ScriptLoop& loop) {
  pad.SetNumVar(S(kDialogResult), 0);
  pad.GotoLabel(S(kLabelClearSwipe));
  pad.GotoLabel(S(kLabelSwipe));
  if (!PollDialogResult(pad, loop, [](int32_t r) { return r == 1; })) return std::nullopt;
  SwipeRead read;
  // A track that cannot be read stays empty and does not fail the swipe.
  read.track1 = SecureVar(pad, kTrackVariables[0]);
  read.track2 = SecureVar(pad, kTrackVariables[1]);
  read.track3 = SecureVar(pad, kTrackVariables[2]);
  read.account = SecureVar(pad, kAccount);
  return read;
}

hhp::PinReply PinExchange(THHPIScriptInterface& pad, std::string_view account,
                          const std::optional<std::string>& title, const ScriptLoop& loop) {
  pad.SetNumVar(S(kDialogResult), 0);
  // Replaces an earlier PIN. If the script leaves the blank in place, PinFromScript trims it to
  // nothing and reports no PIN.
  pad.SetTextVar(S(kPin), " ");
  {
    // The block ends the plain copy's life before the label starts, so it does not last through
    // the wait.
    const PlainCopy card(account);
    pad.SetTextVar(S(kAccount), card.str());
  }
  pad.GotoLabel(S(kLabelPin));
  if (title) {
    pad.SetFont(4);
    pad.PutText(*title, 4, 6);
  }
  hhp::PinReply pin;
  const auto result = PollDialogResult(pad, loop, [](int32_t r) { return r == 1 || r == 2; });
  // An empty optional never equals 1, so an ended wait takes the same path as a 2 and returns the
  // default reply.
  if (result == 1) {
    const SecureText text = SecureVar(pad, kPin);
    pin = PinFromScript(text.view());
  }
  pad.GotoLabel(S(kLabelStart));
  ShowLogo(pad);
  return pin;
}

namespace {

// A label answered through a text variable: the variable blanked, "DIALOGRESULT" 0, the label,
// the poll until the pad reports 1; the variable's text then; afterwards "padStart".
std::optional<std::string> AnswerExchange(THHPIScriptInterface& pad, std::string_view label,
                                          std::string_view answerVariable, const ScriptLoop& loop) {
  pad.SetTextVar(S(answerVariable), " ");
  pad.SetNumVar(S(kDialogResult), 0);
  pad.GotoLabel(S(label));
  std::optional<std::string> answer;
  if (PollDialogResult(pad, loop, [](int32_t r) { return r == 1; })) {
    // Present from here on, whatever GetTextVar returns, so callers can tell a finished dialog
    // with unusable text from an ended wait.
    answer.emplace();
    pad.GetTextVar(S(answerVariable), *answer);
  }
  pad.GotoLabel(S(kLabelStart));
  return answer;
}

}  // namespace

YesNoOutcome YesNoExchange(THHPIScriptInterface& pad, std::string_view question,
                           const ScriptLoop& loop) {
  const std::vector<std::string> lines = YesNoTextLines(question);
  // YesNoTextLines returns exactly seven lines, which keeps the index in range. Setting all seven
  // also overwrites what a longer earlier question left.
  for (int i = 0; i < 7; ++i)
    pad.SetTextVar(YesNoTextVariable(i + 1), lines[static_cast<size_t>(i)]);
  const auto answer = AnswerExchange(pad, kLabelYesNo, kYesNo, loop);
  if (!answer) return YesNoOutcome::kNone;
  const std::optional<bool> yes = YesNoAnswer(*answer);
  if (!yes) return YesNoOutcome::kNotAnAnswer;
  return *yes ? YesNoOutcome::kYes : YesNoOutcome::kNo;
}

std::optional<int32_t> CreditDebitExchange(THHPIScriptInterface& pad, const ScriptLoop& loop) {
  const auto answer = AnswerExchange(pad, kLabelCreditDebit, kCreditDebit, loop);
  if (!answer) return std::nullopt;
  return IsCreditAnswer(*answer) ? 1 : 0;
}

void RunScriptCalls(THHPIScriptInterface& pad, const std::vector<ScriptCall>& calls) {
  using K = ScriptCall::Kind;
  for (const ScriptCall& c : calls) {
    // There is no default branch: a kind added to ScriptCall would be skipped silently until it
    // gets a case here.
    switch (c.kind) {
      case K::GotoLabel: pad.GotoLabel(c.name); break;
      case K::SetFont: pad.SetFont(c.font); break;
      case K::PutText: pad.PutText(c.text, c.x, c.y); break;
      case K::SetTextVar: pad.SetTextVar(c.name, c.text); break;
    }
  }
}

bool ShowLogo(THHPIScriptInterface& pad) {
  pad.GotoLabel(S(kLabelText));
  return pad.ShowLogoObject();
}

bool ResetPad(THHPIScriptInterface& pad) {
  // Sent while the port is still open; ShowLogo starts the same label again once it has been
  // reopened.
  pad.GotoLabel(S(kLabelText));
  pad.ClosePort();
  pad.OpenPort();
  ShowLogo(pad);
  return true;
}

}  // namespace pinpad::tt8500
