#pragma once
// The card reader's track replies: a counted reply on the command-set pads, the model-2000
// counted reply on model 2000. The track lands in a SecureText (pages left out of core dumps,
// wiped when replaced or released), never in a plain buffer of its own.
#include <cstdint>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/penware/protocol/pw_wire.h"

namespace penware {

// Reads one track reply: at most `capacity` bytes are kept in `out` (the rest is read and
// dropped); returns the number kept. A reply whose count did not come, or that ended before its
// announced bytes had come, keeps nothing (0); `reply`, when given, tells which.
size_t ReadTrackReply(const ReadByteFn& read, bool model2000, uint16_t capacity,
                      pinpad::SecureText& out, CountedReply* reply = nullptr);

}  // namespace penware
