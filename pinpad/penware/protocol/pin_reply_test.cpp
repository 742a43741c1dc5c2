/*
 * Runs ParsePinReply over a table of replies and checks the code together with both fields of the
 * record. The lengths touch both limits: 19 and 39 bytes parse, 18 and 40 do not.
 */
#include "pinpad/penware/protocol/pin_reply.h"

#include <gtest/gtest.h>
#include <string>

namespace penware {
namespace {

TEST(PinReply, RepliesAndTheirCodes) {
  const std::string block = "0123456789ABCDEF";
  struct Case {
    std::string reply;
    int code;
    std::string key;
  };
  const Case cases[] = {
      {"710" + std::string("FFFF9876543210E00001") + block, kPinDone, "FFFF9876543210E00001"},
      {"710" + std::string("12345") + block, kPinDone, "12345"},
      {"710" + block, kPinDone, ""},  // 19 bytes: no key serial
      {"710", kPinNoAnswer, ""},
      {"71?", kPinStatusQuery, ""},
      {"71?" + block, kPinStatusQuery, ""},
      {"711" + block, kPinBadAnswer, ""},
      {"720" + block, kPinBadAnswer, ""},
      {"71", kPinBadAnswer, ""},
      {"", kPinBadAnswer, ""},
      {"710" + block.substr(1), kPinBadAnswer, ""},               // 18 bytes
      {"710" + std::string(21, '9') + block, kPinBadAnswer, ""},  // 40 bytes
  };
  for (const auto& c : cases) {
    PinReplyRecord record;
    // The block is filled beforehand, so an early return that skipped the clearing would fail the
    // empty check below.
    record.pinBlock.assign("stale");
    EXPECT_EQ(ParsePinReply(c.reply, record), c.code) << c.reply;
    // The serial is compared as well, since a wrong split point would shift characters between the
    // two fields.
    if (c.code == kPinDone) {
      EXPECT_EQ(record.pinBlock.view(), block) << c.reply;
      EXPECT_EQ(record.keySerial.view(), c.key) << c.reply;
    } else {
      EXPECT_TRUE(record.pinBlock.empty()) << c.reply;
      EXPECT_TRUE(record.keySerial.empty()) << c.reply;
    }
  }
}

}  // namespace
}  // namespace penware
