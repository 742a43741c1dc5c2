#pragma once
// The serial protocol of the VeriFone SC 5000 Canadian-debit pad, as pure functions: the text of
// every command (without STX, ETX and LRC), the command table with the acknowledgement and the
// reply wait each command asks for, the reading of every reply, and the lines of the
// Canadian-debit error log.
//
// Frames are those of the VeriFone link (pinpad/core/link/verifone_protocol.h): STX, the text,
// ETX and the XOR of every byte after the STX; ACK, NAK and EOT travel bare. A reply's frame text
// is its printable characters (0x20 to 0x7E) before the ETX; its first two characters are the
// status, "00" success. Positions in comments count from 1.
//
// Command texts are built from UTF-8 and put on the wire in Windows-1252. The texts of "S66",
// "S70" and "S71" carry a track or keys: the caller keeps them in a dump-excluded buffer and
// wipes them.
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"

namespace pinpad::sc5000 {

// --- Link constants -----------------------------------------------------------------------------
inline constexpr int kMaxTries = 4;             // writes of one command
inline constexpr uint32_t kAckWaitMs = 2000;    // for ACK or NAK after each write
inline constexpr uint32_t kReplyWaitMs = 3000;  // the exchanges without a customer

// --- The command table --------------------------------------------------------------------------
// How long the window waits for a command's reply: not at all, a fixed time, or the customer's
// limit (a device setting) for the PIN entry and the swipe.
enum class ReplyWait { None, Fixed, Customer };

struct Command {
  std::string_view code;
  bool ackAwaited;
  ReplyWait wait;
  uint32_t waitMs;  // ReplyWait::Fixed only
};

inline constexpr Command kIdle{"S01", true, ReplyWait::None, 0};
inline constexpr Command kCancel{"03", true, ReplyWait::None, 0};
inline constexpr Command kPinEntry{"S70", true, ReplyWait::Customer, 0};
inline constexpr Command kCardSwipe{"S20000", true, ReplyWait::Customer, 0};
inline constexpr Command kValidation{"S71", true, ReplyWait::Fixed, kReplyWaitMs};
inline constexpr Command kMacData{"S66", true, ReplyWait::Fixed, kReplyWaitMs};
inline constexpr Command kSerialNo{"S95", true, ReplyWait::Fixed, kReplyWaitMs};
inline constexpr Command kDisplayResponse{"S09", false, ReplyWait::None, 0};
inline constexpr Command kPrinterDown{"S10", true, ReplyWait::Fixed, kReplyWaitMs};
inline constexpr Command kPrompts{"S02", true, ReplyWait::None, 0};

// --- Command texts ------------------------------------------------------------------------------
// Language is 1 (English) or 2 (French); it travels as one digit, Language - 1.
std::string IdleCommand();       // "S01"
std::string CancelCommand();     // "03"
std::string CardSwipeCommand();  // "S20000"
std::string SerialNoCommand();   // "S95"

// The tip flag: TipSupport in decimal, padded on the left with "0" to 2 characters ("01", "10").
std::string TipFlag(int32_t tipSupport);
// "S70", L, the transaction type in decimal, the amount ("0.00"), FS, the tip flag, FS, the
// wrapped track 2.
std::string PinEntryCommand(int32_t language, int32_t transactionType, std::string_view amount,
                            std::string_view tipFlag, std::string_view track2);
// The merchant id field of the validation data and the MAC request: "70" and the MID, padded on
// the right with blanks to 22 characters.
std::string MerchantField(std::string_view mid);
// Response validation, "S71": the language, then the MAC block, the message, PIN and MAC keys,
// the ISO and the bank's response codes, each ended by FS, then the validation data
// (canadian_debit_fields.h).
std::string ValidationCommand(const canadian_debit::ValidationRequest& request);
// "S66" and the MAC request (canadian_debit_fields.h).
std::string MacDataCommand(std::string_view macRequest);
// "S09", L, BankResponseCode, FS, ISOResponseCode.
std::string DisplayResponseCommand(int32_t language, std::string_view bankResponseCode,
                                   std::string_view isoResponseCode);
// "S10", L.
std::string PrinterDownCommand(int32_t language);
// "S02", the language, then the two prompt numbers, zero-filled to three digits each.
std::string PromptsCommand(int32_t language, std::string_view text1, std::string_view text2);

// --- Replies ------------------------------------------------------------------------------------
// The first two characters (fewer when the text is shorter).
std::string_view Status(std::string_view frameText);

// "S70": status, the account character (3), the MAC (4 to 11), the PIN block (12 to 27), the
// serial number (28 to 33) and the tip (34 to the end).
struct PinReply {
  enum class Kind { Entered, Cancelled, Failed } kind = Kind::Failed;
  std::string status;
  char accountCharacter = 0;
  SecureText macBlock, pinBlock;
  std::string serialNo, tipText;
};
// "03" or "04": cancelled. "00" with the MAC and the PIN block whole: entered (serial number and
// tip take the characters that exist). Any other status, or "00" cut short: failed.
PinReply ReadPinReply(std::string_view frameText);

// "S20000" with status "00": the card data from position 3 to the end; nothing otherwise.
std::optional<SecureText> ReadSwipeData(std::string_view frameText);
// "S66": the MAC data from position 3 to the end, whatever the status.
SecureText ReadMacData(std::string_view frameText);
// "S95" with status "00": the serial number, positions 47 to 52 (those that exist); nothing
// otherwise.
std::optional<std::string> ReadSerialNo(std::string_view frameText);

// --- Canadian-debit error log -------------------------------------------------------------------
// The four lines a failed response validation appends (each then ended by CR LF): the local time
// as "MM-DD-YY HH:NN:SS" and "   CA Debit Response Validation Failed!  "; "   SND = " and the
// "S71" frame as sent (STX through ETX, no LRC) built with empty keys; "   RCV = " and the reply's
// frame text; an empty line.
std::array<std::string, 4> ErrorLogLines(const std::tm& when, std::string_view sentFrame,
                                         std::string_view received);

}  // namespace pinpad::sc5000
