#pragma once
// The Canadian-debit message fields that the VeriFone Vx 810 and SC 5000 send alike, as pure
// functions: the response-validation data (the last field of "S71"), the MAC request (the text
// after "S66"), the wrapped track 2, and their small fixed-width formats.
//
// Texts are UTF-8 and widths count characters; the pads' protocols convert the whole command to
// Windows-1252 when they frame it. The results carry keys and tracks: callers keep them in
// dump-excluded buffers and wipe them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pinpad::canadian_debit {

// Amounts: a decimal text with "." whatever the locale. A valid amount is rewritten as "0.00";
// a negative one is refused as an invalid purchase amount, anything else that is not a number
// as a failure.
enum class AmountCheck { Valid, Negative, NotANumber };
AmountCheck FormatDebitAmount(std::string& amount);
// The whole cents of an amount rewritten as "0.00" (nothing for any other text), and cents back
// as "0.00" ("12.50").
std::optional<int64_t> CentsOf(std::string_view formattedAmount);
std::string FormatCents(int64_t cents);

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

// The inputs of the response-validation data.
struct ValidationFields {
  std::string_view mid22;  // Mid22 of the configured merchant id (the SC 5000 puts "70" in front)
  std::string_view tranDate;
  std::string_view tranTime;
  int32_t transactionType = 0;
  std::string_view bankResponseCode;
  std::string_view approvalCode;
  std::string_view macKey;
  std::string_view msgKey;
  std::string_view pinKey;
  std::string_view posSequenceNo;
};
// "9.00", MID22, TranDate, TranTime, "LO" (type 2) or "MO", the transaction code, "000", the bank
// response code; then for type 2 the MAC, message and PIN keys; for every other type the approval
// code padded on the right with blanks to 8, the MAC, message and PIN keys, "001001", the POS
// sequence number to 3 digits and "0".
std::string ValidationData(const ValidationFields& f);

// The inputs of the MAC request.
struct MacFields {
  std::string_view mid22;
  int32_t transactionType = 0;
  std::string_view formattedAmount;  // "0.00"
  std::string_view accountType;
  std::string_view posSequenceNo;
  std::string_view track2;  // as the caller gave it; wrapped here
};
// "9.00", MID22, "000000000000MO", the MAC transaction code, "000000", the amount's digits, the
// account type, "001001", the POS sequence number to 3 digits, "0" and the wrapped track 2.
std::string MacRequest(const MacFields& f);

}  // namespace pinpad::canadian_debit
