/*
 * Turns raw text from a pad into track data, a PIN entry or question lines, keeping no state
 * between calls. ReadPinReply classifies a reply and cuts it up by position, and SplitPinReply is
 * a filter over it that passes on only a real PIN. Question text is measured in code points rather
 * than bytes, so a multi-byte character is not cut in half.
 */
#include "pinpad/hhp/common/hhp_pad_data.h"

#include <cstring>
#include <utility>

#include "platform/text.h"

namespace pinpad::hhp {

SecureText TrackDataOf(std::string_view track1, std::string_view track2, std::string_view track3) {
  SecureText data;
  if (track1 != track2) {
    std::string* out = data.Out(track1.size() + track2.size());
    out->assign(track1);
    out->append(track2);
    data.Settle();
  } else if (!track1.empty()) {
    data.assign(track1);
  } else {
    data.assign(track3);
  }
  return data;
}

std::string_view BufferText(const char* buffer, size_t size) {
  if (!buffer) return {};
  // The view points into the caller's buffer, so it holds only while that buffer lives and is
  // unchanged.
  return std::string_view(buffer, strnlen(buffer, size));
}

namespace {

constexpr size_t kPinReplyLead = 3;
constexpr size_t kPinBlockDigits = 16;

bool AllHexDigits(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return !text.empty();
}

}  // namespace

PinReply ReadPinReply(std::string_view reply) {
  PinReply read;
  if (reply.empty() || reply == "710") return read;
  // From here an early return means a text that is not a PIN; the kind becomes kPin only once both
  // parts have passed.
  read.kind = PinReply::Kind::kNotAPin;
  // At least one digit of key serial number between the lead and the block.
  if (reply.size() <= kPinReplyLead + kPinBlockDigits) return read;
  // For a 39-character reply the key is 39 - 3 - 16 = 20 characters from offset 3, and the block
  // starts at 23.
  const std::string_view key =
      reply.substr(kPinReplyLead, reply.size() - kPinReplyLead - kPinBlockDigits);
  const std::string_view block = reply.substr(reply.size() - kPinBlockDigits);
  if (!AllHexDigits(key) || !AllHexDigits(block)) return read;
  read.kind = PinReply::Kind::kPin;
  read.entry.pinKey.assign(key);
  read.entry.pinBlock.assign(block);
  return read;
}

std::optional<PinEntry> SplitPinReply(std::string_view reply) {
  PinReply read = ReadPinReply(reply);
  if (read.kind != PinReply::Kind::kPin) return std::nullopt;
  return std::move(read.entry);
}

size_t CharacterCount(std::string_view text) { return platform::utf8ToCodePoints(text).size(); }

std::vector<std::string> WrapQuestionLines(std::string_view question, size_t width) {
  std::vector<std::string> lines;
  // With a width of zero a cut would not move start forward and the loop below would never end.
  if (width == 0) width = 1;
  const std::u32string text = platform::utf8ToCodePoints(question);
  // The parts between the text's own line breaks.
  std::vector<std::u32string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' || text[i] == U'\n') {
      if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      parts.emplace_back();
    } else {
      parts.back().push_back(text[i]);
    }
  }
  for (const std::u32string& part : parts) {
    size_t start = 0;
    if (part.empty()) lines.emplace_back();
    while (start < part.size()) {
      if (part.size() - start <= width) {
        lines.push_back(platform::codePointsToUtf8(part.substr(start)));
        break;
      }
      // Break at the last blank that lets the line fit; a word longer than the line is cut.
      size_t cut = part.rfind(U' ', start + width);
      // The search starts one past the line's last character, so with width 26 a blank at index 26
      // still allows a full line. A blank at start itself would give an empty line, so that case
      // is cut at the width too.
      if (cut == std::u32string::npos || cut < start || cut == start) {
        lines.push_back(platform::codePointsToUtf8(part.substr(start, width)));
        start += width;
      } else {
        lines.push_back(platform::codePointsToUtf8(part.substr(start, cut - start)));
        start = cut + 1;
      }
    }
  }
  return lines;
}

}  // namespace pinpad::hhp
