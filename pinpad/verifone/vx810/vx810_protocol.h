#pragma once
// The command set of the VeriFone Vx 810 Canadian-debit pad, as pure functions: the text of every
// command (without STX, ETX and LRC; the VeriFone link frames it), the command table with the
// waits each command asks for, the pad's bilingual prompt table, and the reading of every reply.
//
// Command texts are built from UTF-8 and put on the wire in Windows-1252. Replies are the link's
// reply texts: the printable characters (0x20 to 0x7E) between STX and ETX, so field separators
// do not appear in them. Positions in comments count from 1. The first two characters of a reply
// are its status; "00" is success.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/link/verifone_protocol.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"

namespace pinpad::vx810 {

// What the link keeps of the pad's replies: none is longer than a swipe's card data, and the pad
// answers one frame per command.
inline constexpr FrameLimits kFrameLimits{
    .maxFrameBytes = 1024, .maxFrames = 8, .maxHeldBytes = 8192};

// --- The command table ---------------------------------------------------------------------------
// How long the device waits for a command's reply text: not at all, a fixed time, or the
// customer's limit (a device setting), for the swipe that the customer may take any time over.
enum class ReplyWait { None, Fixed, Customer };

struct Command {
  std::string_view code;
  bool wantReply;  // the link's send waits for the reply frame after the ACK
  ReplyWait wait;
  uint32_t waitMs;  // ReplyWait::Fixed only
};

inline constexpr Command kReset{"S00", false, ReplyWait::None, 0};
inline constexpr Command kIdle{"S01", false, ReplyWait::None, 0};
inline constexpr Command kDisplayResponse{"S09", false, ReplyWait::None, 0};
inline constexpr Command kPrinterDown{"S10", false, ReplyWait::Fixed, 60000};
inline constexpr Command kTipConfirm{"S11", false, ReplyWait::Fixed, 120000};
inline constexpr Command kPrompts{"S14", false, ReplyWait::None, 0};
inline constexpr Command kCardSwipe{"S20", false, ReplyWait::Customer, 0};
inline constexpr Command kTipEntry{"S21", false, ReplyWait::Fixed, 120000};
inline constexpr Command kMacData{"S66", true, ReplyWait::Fixed, 1000};
inline constexpr Command kPinEntry{"S70", false, ReplyWait::Fixed, 120000};
inline constexpr Command kValidation{"S71", true, ReplyWait::Fixed, 5000};
inline constexpr Command kSerialNo{"S95", true, ReplyWait::Fixed, 1000};

// --- Command texts -------------------------------------------------------------------------------
// The texts of "S66", "S70" and "S71" carry a track or keys: the caller keeps them in a
// dump-excluded buffer and wipes them. Language is 1 (English) or 2 (French); it travels as one
// digit, Language - 1.
std::string ResetCommand();  // "S00"
std::string IdleCommand();   // "S01"
// "S09", line 1, FS, line 2.
std::string DisplayResponseCommand(std::string_view line1, std::string_view line2);
// "S10", L.
std::string PrinterDownCommand(int32_t language);
// "S11", label, FS, total, " - OK".
std::string TipConfirmCommand(std::string_view label, std::string_view total);
// "S14", prompt 1, FS, prompt 2.
std::string PromptsCommand(std::string_view prompt1, std::string_view prompt2);
// "S20" "000".
std::string CardSwipeCommand();
// "S21", L, amount, FS, "100", FS.
std::string TipEntryCommand(int32_t language, std::string_view amount);
// "S66" and the MAC request (canadian_debit_fields.h).
std::string MacDataCommand(std::string_view macRequest);
// "S70", L, the transaction type in decimal, amount, FS, account, FS, "PLACEHOLDER".
std::string PinEntryCommand(int32_t language, int32_t transactionType, std::string_view amount,
                            std::string_view account);
// "S71", L, MACBlock, FS, FS (an empty field), MSGKey, FS, PINKey, FS, MACKey, FS,
// ISOResponseCode, FS, BankResponseCode, FS, the validation data (canadian_debit_fields.h).
std::string ValidationCommand(const canadian_debit::ValidationRequest& request);
std::string SerialNoCommand();  // "S95"

// --- The prompt table ----------------------------------------------------------------------------
// The pad text of a prompt index (1 to 21): English for language 1, French for any other; empty
// for any other index.
std::string_view PromptText(int32_t index, int32_t language);

// --- Replies -------------------------------------------------------------------------------------
// The first two characters (fewer when the reply is shorter).
std::string_view Status(std::string_view reply);

// "S20": status, the card data, "0".
struct SwipeReply {
  enum class Kind { Card, Cancelled, Failed } kind = Kind::Failed;
  SecureText cardData;  // from position 3 without the last character
};
// "03" at the start: cancelled on the pad; "00" with a last character "0": the card data; any
// other reply failed.
SwipeReply ReadSwipeReply(std::string_view reply);

// "S21": status, the tip in cents, two more characters.
struct TipReply {
  enum class Kind { Entered, Cancelled, Failed } kind = Kind::Failed;
  int32_t cents = 0;
};
// Status "00" with whole cents (digits only, within 32 bits) from position 3 up to the last two
// characters: entered. "03": cancelled. Any other status, or a tip that is not digits: failed.
TipReply ReadTipReply(std::string_view reply);

// "S11": "00" confirmed; exactly "00002" declined on the pad; anything else failed.
enum class TipConfirmation { Confirmed, Declined, Failed };
TipConfirmation ReadTipConfirmation(std::string_view reply);

// "S70": status, the account character (3), the MAC block (4 to 11), the PIN block (12 to 27), the
// pad's serial number (28 to 36).
struct PinReply {
  enum class Kind { Entered, Cancelled, Failed } kind = Kind::Failed;
  std::string bankAccountType;  // "1" for "A" or "1", else "2"
  SecureText macBlock, pinBlock;
  std::string serialNo;
};
// "03" or "04": cancelled. "00" with the MAC and PIN blocks whole: entered (the serial number
// takes the characters from position 28 that exist, up to 9). Any other reply: failed.
PinReply ReadPinReply(std::string_view reply);

// "S66": status and the MAC data (positions 3 to 10, whatever the status).
struct MacReply {
  std::string status;
  SecureText macData;
};
MacReply ReadMacReply(std::string_view reply);

// "S95": with status "00" the serial number, positions 47 to 55 (those that exist); nothing for
// any other status.
std::optional<std::string> ReadSerialNoReply(std::string_view reply);

}  // namespace pinpad::vx810
