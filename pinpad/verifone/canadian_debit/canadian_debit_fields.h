#pragma once
// The Canadian-debit message fields that the VeriFone Vx 810 and SC 5000 send alike, as pure
// functions: the response-validation data (the last field of "S71"), the MAC request (the text
// after "S66"), the wrapped track 2, and their small fixed-width formats.
//
// Texts are UTF-8 and widths count characters; the pads' protocols convert the whole command to
// Windows-1252 when they frame it. The results carry keys and tracks: callers keep them in
// dump-excluded buffers and wipe them.
#include <cstdint>
#include <string>
#include <string_view>

namespace pinpad::canadian_debit {

// Amounts: a decimal text with "." whatever the locale, read in whole cents (ParseAmountCents). A
// valid amount is rewritten as "0.00"; a negative one is refused as an invalid purchase amount,
// anything else that is not a number as a failure.
enum class AmountCheck { Valid, Negative, NotANumber };
AmountCheck FormatDebitAmount(std::string& amount);
// The same as a result: 0 (the amount rewritten), 10 for a negative amount, 4 for a text that is
// not a number.
int32_t CheckDebitAmount(std::string& amount);

// The language digit of the commands: "0" English (1), "1" French (2); the caller has already
// brought Language to 1 or 2.
char LanguageDigit(int32_t language);

// The transaction code of the validation data: "00" for type 0, "04" for 1, "96" for 2, empty
// for any other.
std::string ValidationTransactionCode(int32_t transactionType);
// The transaction code of the MAC request: "00" for type 0, "04" for any other.
std::string MacTransactionCode(int32_t transactionType);

// The merchant id field: the text padded on the right with blanks to at least 22 characters.
std::string Mid22(std::string_view mid);
// POSSequenceNo padded on the left with "0" to at least 3 characters.
std::string PosSequence3(std::string_view posSequenceNo);

// Track 2 with its sentinels: ";" in front unless it begins with ";", "?" at the end unless the
// first "?" in it is its last character. An empty track becomes ";?".
std::string WrapTrack2(std::string_view track2);

// An amount already rewritten as "0.00" without its decimal point ("12.50" gives "1250", "0.50"
// gives "050"), as the pads read the MAC request's amount.
std::string AmountDigits(std::string_view formattedAmount);

// A UTF-8 command text in Windows-1252 for the wire; the working copy (it may hold a track or a
// key) is wiped.
std::string WireText(std::string&& utf8);

// A response validation ("S71") as the caller asks for it.
struct ValidationRequest {
  int32_t language = 1;
  std::string_view macBlock, msgKey, pinKey, macKey, isoResponseCode, bankResponseCode;
  std::string_view mid22;  // Mid22 of the configured merchant id (the SC 5000 puts "70" in front)
  std::string_view tranDate, tranTime;
  int32_t transactionType = 0;
  std::string_view approvalCode, posSequenceNo;
};
// The validation data, the last field of "S71": "9.00", MID22, TranDate, TranTime, "LO" (type 2)
// or "MO", the transaction code, "000", the bank response code; then for type 2 the MAC, message
// and PIN keys; for every other type the approval code padded on the right with blanks to 8, the
// MAC, message and PIN keys, "001001", the POS sequence number to 3 digits and "0".
std::string ValidationData(const ValidationRequest& r);
// The whole "S71" text in Windows-1252: "S71", L, MACBlock, [an empty field,] then FS and each of
// MSGKey, PINKey, MACKey, ISOResponseCode, BankResponseCode and the validation data. The Vx 810
// has the empty field after MACBlock, the SC 5000 not.
std::string ValidationCommandText(const ValidationRequest& r, bool emptyFieldAfterMacBlock);

// The MAC request: "9.00", MID22, "000000000000MO", the MAC transaction code, "000000", the
// digits of the amount (already "0.00"), the account type, "001001", the POS sequence number to 3
// digits, "0" and track 2 (as the caller gave it) wrapped.
std::string MacRequest(std::string_view mid22, int32_t transactionType,
                       std::string_view formattedAmount, std::string_view accountType,
                       std::string_view posSequenceNo, std::string_view track2);

}  // namespace pinpad::canadian_debit
