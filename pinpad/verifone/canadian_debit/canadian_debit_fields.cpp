/*
 * Builds the text of two pad commands by plain concatenation, from small helpers that fix the
 * width or spelling of one field. ValidationCommandText calls ValidationData for its last field
 * and hands the whole to WireText for conversion, while MacRequest returns UTF-8 that its caller
 * still has to convert. Nothing is kept between calls. Buffers that hold keys or a track are
 * reserved at full size first and working copies are wiped.
 */
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/link/verifone_protocol.h"
#include "platform/text.h"

namespace pinpad::canadian_debit {

AmountCheck FormatDebitAmount(std::string& amount) {
  const std::optional<int64_t> cents = ParseAmountCents(amount);
  if (!cents) return AmountCheck::NotANumber;
  if (*cents < 0) return AmountCheck::Negative;
  // Only a valid amount is rewritten; on the other two results the caller's text is untouched.
  amount = FormatCents(*cents);
  return AmountCheck::Valid;
}

int32_t CheckDebitAmount(std::string& amount) {
  switch (FormatDebitAmount(amount)) {
    case AmountCheck::Valid: return kSuccess;
    case AmountCheck::Negative: return kInvalidPurchaseAmount;
    case AmountCheck::NotANumber: break;
  }
  return kFunctionFailed;
}

char LanguageDigit(int32_t language) { return language == 2 ? '1' : '0'; }

std::string ValidationTransactionCode(int32_t transactionType) {
  switch (transactionType) {
    case 0: return "00";
    case 1: return "04";
    case 2: return "96";
    default: return "";
  }
}

std::string MacTransactionCode(int32_t transactionType) {
  // Type 2 gives "04" here but "96" in the validation data, so the two code functions cannot stand
  // in for each other.
  return transactionType == 0 ? "00" : "04";
}

std::string Mid22(std::string_view mid) { return PadRight(mid, U' ', 22); }

std::string PosSequence3(std::string_view posSequenceNo) { return PadLeft(posSequenceNo, U'0', 3); }

namespace {

// Appends the wrapped track to `out` in place (no temporary copy of the track).
void AppendWrappedTrack2(std::string& out, std::string_view track2) {
  if (track2.empty() || track2.front() != ';') out += ';';
  out += track2;
  // This finds the first "?", so "12?34?" has it at 2, not at 5, and gets a further "?" at the
  // end.
  const auto question = track2.find('?');
  if (question == std::string_view::npos || question != track2.size() - 1) out += '?';
}

}  // namespace

std::string WrapTrack2(std::string_view track2) {
  std::string out;
  // The two extra bytes are for the sentinels, so the buffer never grows while it holds the track.
  out.reserve(track2.size() + 2);
  AppendWrappedTrack2(out, track2);
  return out;
}

std::string AmountDigits(std::string_view formattedAmount) {
  return RemoveChar(formattedAmount, U'.');
}

std::string WireText(std::string&& utf8) {
  std::string out = platform::utf8ToAnsi(utf8);
  WipeText(utf8);
  return out;
}

std::string ValidationData(const ValidationRequest& f) {
  const bool balance = f.transactionType == 2;
  // The 64 covers the fixed texts and the padding: 4 + 2 + 2 + 3 + 8 + 6 + 3 + 1 = 29 at most,
  // with an empty approval code and sequence number. A new field must be added to the sum below.
  std::string out;
  // One allocation: no copy of the keys is left behind in a buffer given back on growth.
  out.reserve(64 + f.mid22.size() + f.tranDate.size() + f.tranTime.size() +
              f.bankResponseCode.size() + f.approvalCode.size() + f.macKey.size() +
              f.msgKey.size() + f.pinKey.size() + f.posSequenceNo.size());
  out += "9.00";
  out += f.mid22;
  out += f.tranDate;
  out += f.tranTime;
  out += balance ? "LO" : "MO";
  out += ValidationTransactionCode(f.transactionType);
  out += "000";
  out += f.bankResponseCode;
  if (!balance) out += PadRight(f.approvalCode, U' ', 8);
  out += f.macKey;
  out += f.msgKey;
  out += f.pinKey;
  if (!balance) {
    out += "001001";
    out += PosSequence3(f.posSequenceNo);
    out += '0';
  }
  return out;
}

std::string ValidationCommandText(const ValidationRequest& r, bool emptyFieldAfterMacBlock) {
  std::string data = ValidationData(r);
  std::string text;
  text.reserve(16 + r.macBlock.size() + r.msgKey.size() + r.pinKey.size() + r.macKey.size() +
               r.isoResponseCode.size() + r.bankResponseCode.size() + data.size());
  text += "S71";
  text += LanguageDigit(r.language);
  text += r.macBlock;
  if (emptyFieldAfterMacBlock) text += FS;
  // The key order here is message, PIN, MAC, while ValidationData writes MAC, message, PIN. The
  // last entry is a view into data, which must therefore stay unwiped until the loop ends.
  for (std::string_view field : {r.msgKey, r.pinKey, r.macKey, r.isoResponseCode,
                                 r.bankResponseCode, std::string_view(data)}) {
    text += FS;
    text += field;
  }
  // The keys stand in both buffers: data is wiped here and text inside WireText.
  WipeText(data);
  return WireText(std::move(text));
}

std::string MacRequest(std::string_view mid22, int32_t transactionType,
                       std::string_view formattedAmount, std::string_view accountType,
                       std::string_view posSequenceNo, std::string_view track2) {
  std::string out;
  // One allocation: no copy of the track is left behind in a buffer given back on growth.
  out.reserve(64 + mid22.size() + formattedAmount.size() + accountType.size() +
              posSequenceNo.size() + track2.size());
  out += "9.00";
  out += mid22;
  out += "000000000000MO";
  out += MacTransactionCode(transactionType);
  out += "000000";
  out += AmountDigits(formattedAmount);
  out += accountType;
  out += "001001";
  out += PosSequence3(posSequenceNo);
  out += '0';
  AppendWrappedTrack2(out, track2);
  return out;
}

}  // namespace pinpad::canadian_debit
