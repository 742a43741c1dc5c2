#pragma once
// What the HHP pads' drivers read from their pads alike, as pure functions: a swipe's track data
// from its three tracks, a DUKPT PIN reply split into its PIN block and key serial number, and a
// yes/no question wrapped into the lines the pad shows. Card and PIN data come back in
// SecureText, so no working copy outlives the call.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pinpad/core/card/secure_text.h"

namespace pinpad::hhp {

// The swipe's TrackData: track 1 followed by track 2 when they differ (so one of them alone when
// the other is empty), track 1 when they are the same and not empty, track 3 (possibly empty)
// when both are empty.
SecureText TrackDataOf(std::string_view track1, std::string_view track2, std::string_view track3);

// A text read from a pad's buffer: up to its first zero byte, never past the buffer.
std::string_view BufferText(const char* buffer, size_t size);

struct PinEntry {
  SecureText pinBlock;  // the last 16 characters
  SecureText pinKey;    // what lies between the first three characters and the PIN block
};

// A DUKPT PIN reply read: no PIN ("710", the pad's "no PIN", or nothing), a PIN, or a text that
// is neither: a PIN is three leading characters, a key serial number of hexadecimal digits and a
// PIN block of 16 hexadecimal digits.
struct PinReply {
  enum class Kind { kNoPin, kPin, kNotAPin };
  Kind kind = Kind::kNoPin;
  PinEntry entry;  // filled for kPin only
};
PinReply ReadPinReply(std::string_view reply);
// The PIN of a reply that holds one; nothing for no PIN and for a text that is not one.
std::optional<PinEntry> SplitPinReply(std::string_view reply);

// The characters of a question as the status window's memo shows them: split at its own line
// breaks (CR LF, CR or LF), each part word-wrapped at blanks into lines of at most `width`
// characters (a longer word is cut); the blank a line breaks at belongs to neither line.
std::vector<std::string> WrapQuestionLines(std::string_view question, size_t width = 26);

// The number of characters of a UTF-8 text.
size_t CharacterCount(std::string_view text);

}  // namespace pinpad::hhp
