/*
 * Cuts a PIN reply by position: the PIN block is the tail, and whatever lies between it and the
 * status is the key serial.
 */
#include "pinpad/penware/protocol/pin_reply.h"

namespace penware {

int ParsePinReply(std::string_view reply, PinReplyRecord& record) {
  record.clear();
  if (reply.size() < 3 || reply.substr(0, 2) != "71") return kPinBadAnswer;
  const char status = reply[2];
  if (status == '0' && reply.size() == 3) return kPinNoAnswer;
  if (status == '?') return kPinStatusQuery;
  if (status != '0') return kPinBadAnswer;
  if (reply.size() < kPinReplyMin || reply.size() > kPinReplyMax) return kPinBadAnswer;
  // At 39 bytes this is 23, leaving 20 serial characters; at 19 it is 3, leaving none.
  const size_t blockAt = reply.size() - kPinBlockLength;
  record.keySerial.assign(reply.substr(3, blockAt - 3));
  record.pinBlock.assign(reply.substr(blockAt));
  return kPinDone;
}

}  // namespace penware
