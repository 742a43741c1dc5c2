#pragma once
// The TT8500 and TT8501 pads' device-script contract as pure functions: the labels and variables
// the driver relies on, the values it sets before a label and how it reads what the script left,
// and the script-server calls that draw markup text (TT8500: the free text screen with fonts and
// colours; TT8501: sixteen fixed lines of 39 characters). Names are case-sensitive as written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pinpad/hhp/common/hhp_pad_data.h"

namespace pinpad::tt8500 {

// Labels of the device script.
inline constexpr std::string_view kLabelSignature = "padSignature";
inline constexpr std::string_view kLabelClearSwipe = "ClearSwipe";
inline constexpr std::string_view kLabelSwipe = "padMSR";
inline constexpr std::string_view kLabelPin = "padPin";
inline constexpr std::string_view kLabelYesNo = "padYesNo";
inline constexpr std::string_view kLabelCreditDebit = "padCreditDebit";
inline constexpr std::string_view kLabelText = "padText";
inline constexpr std::string_view kLabelText8501 = "padText2";
inline constexpr std::string_view kLabelStart = "padStart";

// Variables of the device script.
inline constexpr std::string_view kDialogResult = "DIALOGRESULT";  // every interactive label's
inline constexpr std::string_view kSignaturePrompt = "SIGNATUREPROMPT";
inline constexpr std::string_view kSignaturePoints = "SIGPOINTS";
inline constexpr std::string_view kTrackVariables[3] = {"TRACK1", "TRACK2", "TRACK3"};
inline constexpr std::string_view kAccount = "ACCOUNT";
inline constexpr std::string_view kPin = "PIN";
inline constexpr std::string_view kYesNo = "YESNO";
inline constexpr std::string_view kCreditDebit = "CREDITDEBIT";

// The pad's picture object of the logo, shown at (1, 1).
inline constexpr int32_t kLogoObject = 100;

// The label that selects a markup colour index for later text (0 "SetFontColor_Black" to 10
// "SetFontColor_Purple"); nothing for any other index.
std::optional<std::string> FontColorLabel(int32_t index);

// "YESNOTEXT1" to "YESNOTEXT7": the question wrapped as the status window's memo wraps it (26
// characters), blank lines added up to seven, and a line empty after trimming sent as " ".
std::vector<std::string> YesNoTextLines(std::string_view question);
std::string YesNoTextVariable(int line);  // 1 to 7

// What the script left: "YESNO" "Y" is yes and "N" no, any other text no answer at all (nothing);
// "CREDITDEBIT" "C" is credit, anything else debit.
std::optional<bool> YesNoAnswer(std::string_view answer);
inline bool IsCreditAnswer(std::string_view answer) { return answer == "C"; }

// "PIN" trimmed of blanks and control characters at both ends, then read as every DUKPT reply
// (hhp::ReadPinReply): "710" or nothing is no PIN.
hhp::PinReply PinFromScript(std::string_view pin);

// One script-server call of a text screen.
struct ScriptCall {
  enum class Kind { GotoLabel, SetFont, PutText, SetTextVar };
  Kind kind = Kind::GotoLabel;
  std::string name = {};  // the label or the variable
  std::string text = {};  // the text drawn or the variable's value
  int32_t x = 0, y = 0, font = 0;

  friend bool operator==(const ScriptCall&, const ScriptCall&) = default;
};

// The TT8500's markup text: "padText", then each line's runs drawn with PutText in font 3 at
// 8 pixels a character and 15 pixels a line, the colour label started whenever a run's colour
// differs from the last one selected; a rule is 56 hyphens in font 2, in black.
std::vector<ScriptCall> DisplayText8500(std::string_view markup);
// The TT8501's markup text: sixteen lines of 39 characters ("DISPLAYTEXT1" to
// "DISPLAYTEXT16"), aligned by blanks, a rule 39 hyphens; then "padText2".
std::vector<ScriptCall> DisplayText8501(std::string_view markup);

}  // namespace pinpad::tt8500
