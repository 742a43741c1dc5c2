#pragma once
// The pad's magnetic card reader. Tracks land in SecureText (pages left out of core dumps, wiped
// when replaced or released); nothing of them is traced.
#include <cstdint>

#include "pinpad/core/card/secure_text.h"

namespace penware {

// Track 0: 1 when card data waits (the reader is then reset), else 0. Track 1 to 3: the number
// of bytes stored in `out` (at most `capacity`; the rest of a longer track is read and dropped),
// 0 on failure or without an output. A reply cut short keeps nothing (PwTakeError:
// kErrorBadReply), as with the calls below.
int PwReadCardTrack(uint8_t track, pinpad::SecureText* out, uint16_t capacity);
int PwCheckCard();
// 0xE060: up to three blocks of card data; the number of blocks read (0 on failure, when the
// pad announces a count outside 1..3, and when a block is missing or cut short: then no block is
// kept).
int PwReadCardBlocks(pinpad::SecureText (&out)[3], uint16_t capacity);
// 0xE128: a counted reply of at most `capacity` bytes; the bytes stored.
uint16_t PwReadCardBuffer(uint16_t capacity, pinpad::SecureText& out);

}  // namespace penware
