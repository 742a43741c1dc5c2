/*
 * Builds the pad's command texts and takes its reply texts apart, as functions that keep no state
 * between calls. A command starts from its code in the table, gains a language digit where it
 * needs one, then its fields; texts that carry caller data end in the conversion to the wire's
 * character set. Replies are cut by position through one bounds-checked helper, so a short reply
 * gives short or empty fields instead of an exception. Framing and sending are left to the caller,
 * and so is wiping the texts that hold a track or keys.
 */
#include "pinpad/verifone/sc5000/sc5000_protocol.h"

#include <cstdio>

#include "pinpad/core/base/utilities.h"
#include "pinpad/core/link/verifone_protocol.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"
#include "platform/text.h"

namespace pinpad::sc5000 {
namespace {

using canadian_debit::LanguageDigit;
using canadian_debit::WireText;

// The digit is the language less one: kPinEntry with language 2 gives "S701".
std::string withLanguage(const Command& c, int32_t language) {
  std::string text(c.code);
  text += LanguageDigit(language);
  return text;
}

// Up to `count` characters from 1-based `position` (fewer, or none, when the text is shorter);
// count npos: to the end.
std::string_view at(std::string_view text, std::size_t position,
                    std::size_t count = std::string_view::npos) {
  // substr throws when its start lies past the end, and position 0 would wrap round to a huge
  // index; both give an empty view here. at("00", 3) is empty.
  if (position == 0 || text.size() < position) return {};
  return text.substr(position - 1, count);
}

}  // namespace

// --- Command texts -------------------------------------------------------------------------------

std::string IdleCommand() { return std::string(kIdle.code); }
std::string CancelCommand() { return std::string(kCancel.code); }
std::string CardSwipeCommand() { return std::string(kCardSwipe.code); }
std::string SerialNoCommand() { return std::string(kSerialNo.code); }

// 1 gives "01", and 10 is already wide enough.
std::string TipFlag(int32_t tipSupport) { return PadLeft(std::to_string(tipSupport), U'0', 2); }

std::string PinEntryCommand(int32_t language, int32_t transactionType, std::string_view amount,
                            std::string_view tipFlag, std::string_view track2) {
  std::string text = withLanguage(kPinEntry, language);
  std::string wrapped = canadian_debit::WrapTrack2(track2);
  // The 16 spare characters hold the transaction type (at most 11 with its sign) and the two
  // separators, so the appends below need no reallocation.
  text.reserve(text.size() + 16 + amount.size() + tipFlag.size() + wrapped.size());
  text += std::to_string(transactionType);
  text += amount;
  text += FS;
  text += tipFlag;
  text += FS;
  text += wrapped;
  // The track now also stands in `text`, so this working copy is wiped before it is freed; the
  // returned text is the caller's to wipe.
  WipeText(wrapped);
  return WireText(std::move(text));
}

std::string MerchantField(std::string_view mid) {
  return canadian_debit::Mid22("70" + std::string(mid));
}

std::string ValidationCommand(const canadian_debit::ValidationRequest& request) {
  return canadian_debit::ValidationCommandText(request, false);
}

std::string MacDataCommand(std::string_view macRequest) {
  std::string text(kMacData.code);
  text += macRequest;
  return WireText(std::move(text));
}

std::string DisplayResponseCommand(int32_t language, std::string_view bankResponseCode,
                                   std::string_view isoResponseCode) {
  std::string text = withLanguage(kDisplayResponse, language);
  text += bankResponseCode;
  text += FS;
  text += isoResponseCode;
  return WireText(std::move(text));
}

// The code and one digit are plain ASCII, the same in UTF-8 and Windows-1252, so no WireText is
// needed.
std::string PrinterDownCommand(int32_t language) { return withLanguage(kPrinterDown, language); }

// "7" and "12" travel as "007012", and an empty number as "000". Padding does not cut: "1234"
// stays four characters and moves the second number along by one.
std::string PromptsCommand(int32_t language, std::string_view text1, std::string_view text2) {
  std::string text = withLanguage(kPrompts, language);
  text += PadLeft(text1, U'0', 3);
  text += PadLeft(text2, U'0', 3);
  return WireText(std::move(text));
}

// --- Replies -------------------------------------------------------------------------------------

std::string_view Status(std::string_view frameText) { return frameText.substr(0, 2); }

// `kind` starts as Failed and the fields empty, so they are filled only on the entered path. The
// least length is 2 + 1 + 8 + 16 = 27, the end of the PIN block; a reply of 30 characters still
// counts as entered, with a serial number of three characters and no tip.
PinReply ReadPinReply(std::string_view frameText) {
  PinReply r;
  r.status = Status(frameText);
  if (r.status == "03" || r.status == "04") {
    r.kind = PinReply::Kind::Cancelled;
  } else if (r.status == "00" && frameText.size() >= 27) {
    r.kind = PinReply::Kind::Entered;
    // Index 2 is position 3; the calls below count from 1.
    r.accountCharacter = frameText[2];
    r.macBlock = at(frameText, 4, 8);
    r.pinBlock = at(frameText, 12, 16);
    r.serialNo = at(frameText, 28, 6);
    r.tipText = at(frameText, 34);
  }
  return r;
}

// A bare "00" gives an empty value, not nullopt, so a caller must tell an empty swipe from a
// refused one.
std::optional<SecureText> ReadSwipeData(std::string_view frameText) {
  if (Status(frameText) != "00") return std::nullopt;
  return SecureText(at(frameText, 3));
}

// A caller that cares about the status has to ask Status itself: "05F00D" yields "F00D".
SecureText ReadMacData(std::string_view frameText) { return SecureText(at(frameText, 3)); }

// A "00" reply of 46 characters or fewer gives an empty string; nullopt means another status.
std::optional<std::string> ReadSerialNo(std::string_view frameText) {
  if (Status(frameText) != "00") return std::nullopt;
  return std::string(at(frameText, 47, 6));
}

// --- Error log -----------------------------------------------------------------------------------

std::array<std::string, 4> ErrorLogLines(const std::tm& when, std::string_view sentFrame,
                                         std::string_view received) {
  // tm_mon counts from 0 and tm_year from 1900, so January 2024 is 0 and 124, printed as "01" and
  // "24".
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d %02d:%02d:%02d", when.tm_mon + 1, when.tm_mday,
                when.tm_year % 100, when.tm_hour, when.tm_min, when.tm_sec);
  // The sent frame is in the wire's Windows-1252 and is turned back into UTF-8. Nothing is masked
  // here: the caller must pass a frame that was built with empty keys.
  return {std::string(stamp) + "   CA Debit Response Validation Failed!  ",
          "   SND = " + platform::ansiToUtf8(sentFrame), "   RCV = " + std::string(received), ""};
}

}  // namespace pinpad::sc5000
