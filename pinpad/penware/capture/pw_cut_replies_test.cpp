// Counted replies that stop before their announced bytes, as a pad that stops mid-reply sends
// them: every call fails, keeps nothing of what came and leaves kErrorBadReply.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "pinpad/penware/capture/pw_card_reader.h"
#include "pinpad/penware/capture/pw_pin_entry.h"
#include "pinpad/penware/capture/pw_prompts.h"
#include "pinpad/penware/commands/pw_command_table.h"
#include "pinpad/penware/commands/pw_system_commands.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"

namespace penware {
namespace {

// With the status "710" in front, these 20 characters and the 16 of the block make a 39-character
// reply.
const std::string kCutKey = "FFFF9876543210E00001";
const std::string kCutBlock = "0123456789ABCDEF";
const char* kCutAccount = "4111111111111111";

// True for an empty span as well, so a caller has to pass a span with bytes in it for the check to
// mean anything.
bool allZero(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes)
    if (b != 0) return false;
  return true;
}

class PwCutRepliesTest : public test_support::PadTest {
 protected:
  // A model-3000 pad with a card, a signature, a typed text and a PIN waiting, that sends half of
  // every reply from now on.
  void connectStoppingPad() {
    // Connecting and loading the answers come before the change of behaviour, so the setup itself
    // meets no cut replies.
    connect({.model = 3000});
    pad().swipeCard("%B4111111111111111^DOE/JOHN^3012101?",
                    ";4111111111111111=30121010000000000000?", "");
    pad().setSignature({{{400, 800}, {404, 808}, {412, 816}, {420, 830}}});
    pad().setEntry(std::string("1234567890"));
    pad().setPinReply("710" + kCutKey + kCutBlock);
    pad().setBehaviour(sim::PenWarePadSim::Behaviour::StopsMidReply);
    // Each cut reply is only noticed when a read times out, so short timeouts and few tries keep
    // the cases quick.
    PwSetReadTimeout(300);
    PwSetPromptTries(2);
    // Drops any error the setup left, so that the first case sees only its own.
    PwTakeError();
  }
};

// Each output starts with old content or a nonzero count where it can, so an empty result shows
// that the call cleared it and not that it was never touched.
TEST_F(PwCutRepliesTest, EveryCountedReplyCutShortFailsAndKeepsNothing) {
  connectStoppingPad();
  struct Case {
    const char* what;
    // Runs the call; true when it failed and kept nothing of the reply.
    std::function<bool()> failedEmpty;
  };
  const Case cases[] = {
      {"track",
       [] {
         pinpad::SecureText track("older track");
         return PwReadCardTrack(2, &track, 128) == 0 && track.empty();
       }},
      {"card blocks",
       [] {
         pinpad::SecureText blocks[3];
         blocks[0].assign("older block");
         return PwReadCardBlocks(blocks, 128) == 0 && blocks[0].empty() && blocks[1].empty() &&
                blocks[2].empty();
       }},
      {"prompt text",
       [] {
         std::string text = "older";
         return PwPromptEntry("Your code", 20, &text) == 0 && text.empty();
       }},
      {"signature capture",
       [] {
         std::array<uint8_t, 2000> blob{};
         uint16_t length = 7;
         // The first 16 bytes are the blob's header, which is written before the request goes out
         // and stays after a failure. Only the point data behind it has to be zero.
         return PwCaptureSignature("Sign", 4000, blob, &length) == 0 && length == 0 &&
                allZero(std::span(blob).subspan(16));
       }},
      {"echo test",
       [] {
         const uint8_t data[] = {'e', 'c', 'h', 'o', '-', 't', 'e', 's', 't'};
         uint8_t back[16];
         // The 0x55 filling makes the zeros checked below the work of the call.
         std::fill(std::begin(back), std::end(back), uint8_t{0x55});
         return PwEchoTest(data, sizeof data, back, sizeof back) == 0 && allZero(back);
       }},
      {"model name", [] { return std::string(PwModelName()) == "UNKNOWN"; }},
      {"command set name", [] { return std::string(PwCommandSetName()) == "UNKNOWN"; }},
      {"a counted command",
       [this] {
         // 0A 00 announces ten bytes, low byte first. The explicit length 2 keeps the zero byte,
         // which would otherwise end the literal.
         pad().scriptAnswer(0x1414, std::string("\x0A\x00", 2) + "0123456789");
         uint8_t reply[32];
         uint16_t count = 9;
         return PwRunCommand(0x1414, {}, reply, &count) == 0 && count == 0 && allZero(reply);
       }},
      {"PIN text",
       [] {
         pinpad::SecureText reply("older");
         return PwPromptPin("PIN", kCutAccount, &reply, 5) == kPinBadAnswer && reply.empty();
       }},
      {"parsed PIN",
       [] {
         PinReplyRecord record;
         return PwPromptPinParsed(record, "PIN", kCutAccount, 5) == kPinBadAnswer &&
                record.pinBlock.empty() && record.keySerial.empty();
       }},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.failedEmpty()) << c.what;
    // Taken after the call and once per case, so an error cannot carry over and satisfy the next
    // case.
    EXPECT_EQ(PwTakeError(), kErrorBadReply) << c.what;
  }
}

// Success is 1 on this model, so the 0 expected here is a failure, unlike kPinDone on model 3000.
TEST_F(PwCutRepliesTest, Model2000sPinRecordCutShortIsNoRecord) {
  connect({.model = 2000});
  pad().setPinRecord2000("0123456789abcdefgh");
  pad().setBehaviour(sim::PenWarePadSim::Behaviour::StopsMidReply);
  PwSetReadTimeout(300);
  PwTakeError();
  pinpad::SecureText record;
  EXPECT_EQ(PwEnterPin(record, 5), 0);
  // The record is not empty after the failure: PwEnterPin sizes it to 18 zero bytes before it
  // sends the request, and none of the bytes that came may remain in it.
  EXPECT_EQ(record.view(), std::string(kPinRecordSize, '\0'));
  EXPECT_EQ(PwTakeError(), kErrorBadReply);
}

// The pad keeps its normal behaviour here and the test cuts the answers itself, which places each
// cut at an exact byte.
TEST_F(PwCutRepliesTest, ThePlainAndTheParsedPinCallAgreeOnACutReply) {
  connect({.model = 3000});
  PwSetReadTimeout(300);
  const std::string whole = "710" + kCutKey + kCutBlock;
  // The count goes low byte first. Braces around two characters build a string of exactly those
  // two, so an empty text becomes 00 00 and not nothing.
  auto counted = [](const std::string& text) {
    return std::string{static_cast<char>(text.size()), static_cast<char>(text.size() >> 8)} + text;
  };
  struct Case {
    const char* what;
    std::string answer;  // the counted answer as the pad sends it
    int code;
  };
  // The whole answer is 2 + 39 = 41 bytes. Cut to 10 it holds 8 characters of text. Cut to 21 it
  // holds 19, as many as "710" and a 16-character block without a serial, so only the announced
  // count of 39 can show that it is incomplete.
  const Case cases[] = {
      {"whole", counted(whole), kPinDone},
      {"cut in the text", counted(whole).substr(0, 10), kPinBadAnswer},
      {"a reply that parses, cut", counted(whole).substr(0, 2 + 19), kPinBadAnswer},
      {"one byte of the count", counted(whole).substr(0, 1), kPinBadAnswer},
      {"an empty text", counted(""), kPinNoAnswer},
      {"nothing", "", kPinNoAnswer},
  };
  for (const Case& c : cases) {
    pinpad::SecureText reply;
    pad().scriptAnswer(0x6061, c.answer);
    EXPECT_EQ(PwPromptPin("PIN", kCutAccount, &reply, 1), c.code) << "plain, " << c.what;
    settle();
    PinReplyRecord record;
    // Scripted again because the parsed call sends a 0x6061 request of its own.
    pad().scriptAnswer(0x6061, c.answer);
    EXPECT_EQ(PwPromptPinParsed(record, "PIN", kCutAccount, 1), c.code) << "parsed, " << c.what;
    // The block is filled exactly when the code is kPinDone, so a caller may not look for a PIN
    // after any other code.
    EXPECT_EQ(record.pinBlock.empty(), c.code != kPinDone) << c.what;
    settle();
    PwTakeError();
  }
}

}  // namespace
}  // namespace penware
