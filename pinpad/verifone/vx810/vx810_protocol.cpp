/*
 * Turns the device's requests into command texts and takes the pad's replies apart, keeping no
 * state between calls. A command is its code followed by its fields, and those carrying caller
 * text go through WireText as the last step. Replies begin with a two-character status, and the
 * readers check it and, where needed, the length before they take fields from fixed positions.
 * Framing and waiting are left to the device class.
 */
#include "pinpad/verifone/vx810/vx810_protocol.h"

#include <array>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/link/verifone_protocol.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"
#include "platform/text.h"

namespace pinpad::vx810 {
namespace {

using canadian_debit::LanguageDigit;
using canadian_debit::WireText;

// A command of `code` with its fields; the fields are joined as given (the callers put FS where
// the command has one).
std::string command(const Command& c, std::string_view rest = {}) {
  std::string text;
  text.reserve(c.code.size() + rest.size());
  text += c.code;
  text += rest;
  return text;
}

bool allDigits(std::string_view s) {
  // An empty text is refused, so the number conversion in ReadTipReply never gets one.
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// Up to `count` characters from 1-based `position` (fewer, or none, when the reply is shorter).
std::string_view at(std::string_view reply, std::size_t position, std::size_t count) {
  // Position 0 would wrap around in the subtraction, and a start beyond the end would make substr
  // throw.
  if (position == 0 || reply.size() < position) return {};
  return reply.substr(position - 1, count);
}

struct PromptRow {
  std::string_view english, french;
};
// Callers address the rows by number, counted from 1, so the order is fixed: 9 is "RECEIPT NOT"
// and 10 "AVAILABLE?". A row put in between would change the prompts of existing callers.
constexpr std::array<PromptRow, 21> kPromptRows{{
    {"PURCHASE", "ACHAT"},
    {"REFUND", "REMISE D'ACHAT"},
    {"BALANCE INQUIRY", "SOLDE DISPONIBLE"},
    {"PURCH CORRECTION", "CORRIGER D'ACHAT"},
    {"REF CORRECTION", "CORR. DE REMISE"},
    {"PLEASE WAIT", "UN MOMENT S.V.P"},
    {"OBTAIN CARD", "RECLAMEZ CARTE"},
    {"$ AVAILABLE...", "$ DISPONIBLE..."},
    {"RECEIPT NOT", "RECU NON"},
    {"AVAILABLE?", "DISPONIBLE?"},
    {"SWIPE CARD", "GLISSER CARTE"},
    {"NOT COMPLETED", "NON COMPLETEE"},
    {"TIMED OUT", "TEMPS EXPIRER"},
    {"CANCELLED", "ANNULE"},
    {"ENTER TIP AMOUNT", "ENTREZ PURBOIRE"},
    {"TOTAL AMOUNT", "MONTANT TOTAL"},
    {"ENTER PIN & OK", "COMPOSEZ NIP+OK"},
    {"SELECT ACCOUNT", "QUEL COMPTE?"},
    {"REENTER PIN & OK", "REENTRER NIP+OK"},
    {"ENTER TIP:", "ENTREZ POUROIRE"},
    {"CHQ SAV", "CHQ EP"},
}};

}  // namespace

// --- Command texts -------------------------------------------------------------------------------

std::string ResetCommand() { return command(kReset); }
std::string IdleCommand() { return command(kIdle); }

std::string DisplayResponseCommand(std::string_view line1, std::string_view line2) {
  return WireText(command(kDisplayResponse, std::string(line1) + FS + std::string(line2)));
}

std::string PrinterDownCommand(int32_t language) {
  return command(kPrinterDown, std::string(1, LanguageDigit(language)));
}

std::string TipConfirmCommand(std::string_view label, std::string_view total) {
  return WireText(command(kTipConfirm, std::string(label) + FS + std::string(total) + " - OK"));
}

std::string PromptsCommand(std::string_view prompt1, std::string_view prompt2) {
  return WireText(command(kPrompts, std::string(prompt1) + FS + std::string(prompt2)));
}

std::string CardSwipeCommand() { return command(kCardSwipe, "000"); }

// No separator stands between the language digit and the amount: language 1 with "10.00" gives
// "S21010.00|100|", with FS shown as "|".
std::string TipEntryCommand(int32_t language, std::string_view amount) {
  std::string rest(1, LanguageDigit(language));
  rest += amount;
  rest += FS;
  rest += "100";
  rest += FS;
  return WireText(command(kTipEntry, rest));
}

std::string MacDataCommand(std::string_view macRequest) {
  std::string text = command(kMacData, macRequest);
  return WireText(std::move(text));
}

std::string PinEntryCommand(int32_t language, int32_t transactionType, std::string_view amount,
                            std::string_view account) {
  std::string text;
  // The 32 covers the fixed parts, so the text holding the account is not moved to a larger buffer
  // while it grows.
  text.reserve(32 + amount.size() + account.size());
  text += kPinEntry.code;
  text += LanguageDigit(language);
  // Nothing separates the type from the amount after it, so a type of two digits would run into
  // the amount.
  text += std::to_string(transactionType);
  text += amount;
  text += FS;
  text += account;
  text += FS;
  text += "PLACEHOLDER";
  return WireText(std::move(text));
}

std::string ValidationCommand(const canadian_debit::ValidationRequest& request) {
  return canadian_debit::ValidationCommandText(request, true);
}

std::string SerialNoCommand() { return command(kSerialNo); }

// --- Prompt table --------------------------------------------------------------------------------

std::string_view PromptText(int32_t index, int32_t language) {
  // A number without a row gives an empty text, not an error.
  if (index < 1 || index > static_cast<int32_t>(kPromptRows.size())) return {};
  const PromptRow& row = kPromptRows[static_cast<std::size_t>(index - 1)];
  // Any language other than 1 gets French.
  return language == 1 ? row.english : row.french;
}

// --- Replies -------------------------------------------------------------------------------------

std::string_view Status(std::string_view reply) { return reply.substr(0, 2); }

SwipeReply ReadSwipeReply(std::string_view reply) {
  SwipeReply r;
  if (Status(reply) == "03") {
    r.kind = SwipeReply::Kind::Cancelled;
  } else if (Status(reply) == "00" && reply.back() == '0') {
    r.kind = SwipeReply::Kind::Card;
    // "00" and the final "0" may be the same character of a reply "00".
    if (reply.size() > 3) r.cardData = reply.substr(2, reply.size() - 3);
  }
  return r;
}

TipReply ReadTipReply(std::string_view reply) {
  TipReply r;
  if (Status(reply) == "03") {
    r.kind = TipReply::Kind::Cancelled;
    return r;
  }
  if (Status(reply) != "00" || reply.size() < 4) return r;
  // Drops the status and the last two characters: "0025000" leaves "250". A reply of four
  // characters leaves nothing and is refused by the digit check.
  const std::string_view tip = reply.substr(2, reply.size() - 4);
  // Ten digits fit a long long, so stoll cannot overflow; the next check refuses values such as
  // 9999999999 before the narrowing to 32 bits.
  if (!allDigits(tip) || tip.size() > 10) return r;
  const long long cents = std::stoll(std::string(tip));
  if (cents > INT32_MAX) return r;
  r.kind = TipReply::Kind::Entered;
  r.cents = static_cast<int32_t>(cents);
  return r;
}

TipConfirmation ReadTipConfirmation(std::string_view reply) {
  // Tested before the status, because "00002" also begins with "00" and would otherwise count as
  // confirmed.
  if (reply == "00002") return TipConfirmation::Declined;
  return Status(reply) == "00" ? TipConfirmation::Confirmed : TipConfirmation::Failed;
}

PinReply ReadPinReply(std::string_view reply) {
  PinReply r;
  const std::string_view status = Status(reply);
  if (status == "03" || status == "04") {
    r.kind = PinReply::Kind::Cancelled;
  } else if (status == "00" && reply.size() >= 27) {
    r.kind = PinReply::Kind::Entered;
    r.bankAccountType = reply[2] == 'A' || reply[2] == '1' ? "1" : "2";
    r.macBlock = at(reply, 4, 8);
    r.pinBlock = at(reply, 12, 16);
    r.serialNo = std::string(at(reply, 28, 9));
  }
  return r;
}

// Does not judge the status: "05BAD" gives status "05" and data "BAD", and the caller decides.
MacReply ReadMacReply(std::string_view reply) {
  MacReply r;
  r.status = Status(reply);
  r.macData = at(reply, 3, 8);
  return r;
}

std::optional<std::string> ReadSerialNoReply(std::string_view reply) {
  if (Status(reply) != "00") return std::nullopt;
  // A reply with status "00" that ends before position 47 gives an empty serial number, not
  // nullopt.
  return std::string(at(reply, 47, 9));
}

}  // namespace pinpad::vx810
