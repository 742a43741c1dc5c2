#pragma once
// Reading the reply of the PIN commands 0x6061 and 0x6065. It starts "71" and a status
// character; after it come the key serial number and the PIN block (16 characters). A bare
// "710" says no PIN was entered.
#include <string_view>

#include "pinpad/core/card/secure_text.h"

namespace penware {

inline constexpr size_t kPinBlockLength = 16;
inline constexpr size_t kKeySerialMax = 20;
inline constexpr size_t kPinReplyMin = 3 + kPinBlockLength;                  // 19
inline constexpr size_t kPinReplyMax = 3 + kKeySerialMax + kPinBlockLength;  // 39

// Result codes of the PIN entry calls.
enum PwPinResult : int {
  kPinDone = 0,
  kPinNoAnswer = 1,  // also: the customer gave no PIN ("710")
  kPinMissingArgument = 2,
  kPinNotConnected = 3,
  kPinNotSent = 4,
  kPinBadAnswer = 5,
  kPinStatusQuery = 6,  // status "?"
  kPinWrongModel = 7,
};

// The record of a parsed reply; both fields sit on pages left out of core dumps and are wiped.
struct PinReplyRecord {
  pinpad::SecureText keySerial;
  pinpad::SecureText pinBlock;
  void clear() {
    keySerial.clear();
    pinBlock.clear();
  }
};

// Splits a reply: not beginning with "71", a status other than "0" and "?" or a length outside
// 19..39: kPinBadAnswer; "710": kPinNoAnswer; status "?": kPinStatusQuery; otherwise kPinDone
// with the key serial (from the fourth character up to the PIN block) and the last 16
// characters. The record is cleared first and filled only on kPinDone.
int ParsePinReply(std::string_view reply, PinReplyRecord& record);

}  // namespace penware
