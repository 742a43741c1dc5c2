#pragma once
// The TT8500's and TT8501's exchanges with their device script, as the status windows run them on
// the host's thread: set the label's variables, start it, poll "DIALOGRESULT" (letting the
// window's messages run between the polls, so a PC button can end the wait) and read what the
// script left. Every poll ends at its limit too. A script-server call that fails raises its
// platform::Error to the window, which ends the operation with failure.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/hhp/common/hhp_pad_data.h"
#include "pinpad/hhp/tt8500/hhp_script_interface.h"
#include "pinpad/hhp/tt8500/tt8500_script.h"

namespace pinpad::tt8500 {

struct ScriptLoop {
  std::function<void()> pump;     // lets the window's messages run
  std::function<bool()> stopped;  // a PC button ended the wait
  uint32_t limitMs = 10 * 60 * 1000;
};

// Polls "DIALOGRESULT" (its read value set to 0 before each read) until `done` accepts it: the
// value; nothing when stopped or at the limit.
std::optional<int32_t> PollDialogResult(THHPIScriptInterface& pad, const ScriptLoop& loop,
                                        const std::function<bool(int32_t)>& done);

struct SignatureOutcome {
  int32_t dialogResult = 0;  // 1 signed on the pad, 2 cancelled there, 0 when the wait ended
  bool written = false;      // "Signature.bmp" was written from the points
  std::string fileName;      // its path
};
// "padSignature": the prompt, the capture, then (once the pad reported above 0) the points saved
// as "Signature.bmp" in the user's temporary folder (an older one deleted first); `written` only
// when the server reported the file written and it is there.
SignatureOutcome SignatureExchange(THHPIScriptInterface& pad, const std::string& prompt,
                                   const ScriptLoop& loop);

struct SwipeRead {
  SecureText track1, track2, track3, account;
};
// "ClearSwipe" and "padMSR": the tracks and the account once the pad reported 1.
std::optional<SwipeRead> SwipeExchange(THHPIScriptInterface& pad, const ScriptLoop& loop);

// "padPin" for the card number (the TT8500 also draws `title` in font 4 at (4, 6)): the "PIN"
// the script left once the pad reported 1 (PinFromScript); no PIN for 2 or an ended wait.
// Afterwards "padStart" and the logo.
hhp::PinReply PinExchange(THHPIScriptInterface& pad, std::string_view account,
                          const std::optional<std::string>& title, const ScriptLoop& loop);

// What a yes/no screen gave: nothing (cancelled, or the limit passed), or the "YESNO" the script
// left: yes, no, or a value that is neither.
enum class YesNoOutcome { kNone, kYes, kNo, kNotAnAnswer };
// "padYesNo" until the pad reported 1; afterwards "padStart".
YesNoOutcome YesNoExchange(THHPIScriptInterface& pad, std::string_view question,
                           const ScriptLoop& loop);
// "padCreditDebit": 1 credit, 0 debit once the pad reported 1; afterwards "padStart".
std::optional<int32_t> CreditDebitExchange(THHPIScriptInterface& pad, const ScriptLoop& loop);

// The calls of a text screen (DisplayText8500, DisplayText8501), in order.
void RunScriptCalls(THHPIScriptInterface& pad, const std::vector<ScriptCall>& calls);
// "padText", then the logo object: the server's answer to the latter.
bool ShowLogo(THHPIScriptInterface& pad);
// "padText", the port closed and opened again on the same server, the logo; true whatever the
// calls answer.
bool ResetPad(THHPIScriptInterface& pad);

// The pad's line speed.
inline constexpr int32_t kBaudRate = 38400;

}  // namespace pinpad::tt8500
