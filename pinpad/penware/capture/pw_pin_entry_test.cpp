/*
 * Runs the PIN calls against the simulated pad and checks both sides of each exchange: the code
 * and text the caller gets, and the bytes or commands the pad received. Answers are set as plain
 * PIN replies, or scripted byte by byte where the count itself is under test. Model 3000 covers
 * the text, parsed, data and keyed calls, and model 2000 the byte commands. Since the requests
 * carry an account and the replies a PIN block, the first test also searches the trace for both.
 */
#include "pinpad/penware/capture/pw_pin_entry.h"

#include <gtest/gtest.h>

#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"
#include "pinpad/penware/test_helpers/trace_recorder.h"

namespace penware {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kKey = "FFFF9876543210E00001";
const std::string kBlock = "0123456789ABCDEF";
const char* kAccount = "4111111111111111";

class PwPinEntryTest : public test_support::PadTest {
 protected:
  // A member, so it is recording before a test body connects or sends anything.
  test_support::TraceRecorder trace;
};

TEST_F(PwPinEntryTest, APinReplyComesBackAsText) {
  connect({.model = 3000});
  pad().setPinReply("710" + kKey + kBlock, 100);
  pinpad::SecureText reply;
  EXPECT_EQ(PwPromptPin("Enter PIN", kAccount, &reply, 60), kPinDone);
  EXPECT_EQ(reply, "710" + kKey + kBlock);
  // 61 60 is the code and 1D 00 the length 29. Then come 09 00 with the prompt and 10 00 with the
  // 16 account digits.
  EXPECT_EQ(wire(),
            "61 60 1D 00 09 00 45 6E 74 65 72 20 50 49 4E 10 00 "
            "34 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31");
  const auto traceLines = trace.all();
  // Without this an empty trace would pass the loop below without checking a line.
  ASSERT_FALSE(traceLines.empty());
  for (const auto& line : traceLines) {
    EXPECT_EQ(line.find("4111"), std::string::npos) << line;
    EXPECT_EQ(line.find(kBlock), std::string::npos) << line;
    EXPECT_EQ(line.find("9876"), std::string::npos) << line;
  }
}

TEST_F(PwPinEntryTest, RepliesAreCheckedBeforeUse) {
  connect({.model = 3000});
  // Several answers stop early and end only by timeout, so a short one keeps the test quick.
  PwSetReadTimeout(300);
  pinpad::SecureText reply;
  struct Case {
    const char* what;
    std::string answer;  // the whole counted answer as the pad sends it
    int code;
  };
  auto counted = [](const std::string& text) {
    return std::string{static_cast<char>(text.size()), static_cast<char>(text.size() >> 8)} + text;
  };
  // The default capacity of 50 includes the terminator, so 49 bytes are the longest text accepted.
  // The answer that stops early announces 0x27, or 39 bytes, and sends 7. "710" without a PIN is
  // done here because this call does not parse the text.
  const Case cases[] = {
      {"no PIN", counted("710"), kPinDone},
      {"longer than the 50-byte buffer", counted(std::string(60, '7')), kPinBadAnswer},
      {"exactly 49 bytes", counted(std::string(49, '7')), kPinDone},
      {"the pad stops mid-reply", std::string("\x27\x00", 2) + "710FFFF", kPinBadAnswer},
      {"an empty reply", counted(""), kPinNoAnswer},
      {"one byte of a count", std::string(1, '\x13'), kPinBadAnswer},
      {"nothing", "", kPinNoAnswer},
  };
  for (const auto& c : cases) {
    pad().scriptAnswer(0x6061, c.answer);
    // Done for each case, so that the single cancel expected below belongs to this one.
    clearWire();
    EXPECT_EQ(PwPromptPin("PIN", kAccount, &reply, 1), c.code) << c.what;
    if (c.code != kPinDone) {
      settle();
      // The same reply object serves all cases, so text kept from the case before would show here.
      EXPECT_TRUE(reply.empty()) << c.what;
      EXPECT_EQ(pad().commandsWith(0x6001).size(), 1u) << c.what;  // the pad leaves its prompt
    }
  }
  reply.assign("old");
  EXPECT_EQ(PwPromptPin(nullptr, kAccount, &reply, 1), kPinMissingArgument);
  EXPECT_EQ(PwPromptPin("PIN", kAccount, nullptr, 1), kPinMissingArgument);
  EXPECT_EQ(PwPromptPinKey("PIN", kAccount, nullptr, 0, &reply, 1), kPinMissingArgument);
}

TEST_F(PwPinEntryTest, ParsedReplies) {
  connect({.model = 3000});
  PinReplyRecord record;
  pad().setPinReply("710" + kKey + kBlock);
  EXPECT_EQ(PwPromptPinParsed(record, "PIN", kAccount, 60), kPinDone);
  EXPECT_EQ(record.keySerial, kKey);
  EXPECT_EQ(record.pinBlock, kBlock);
  // A status without a PIN block is no answer once parsed, though the plain call accepts it.
  pad().setPinReply("710");
  EXPECT_EQ(PwPromptPinParsed(record, "PIN", kAccount, 60), kPinNoAnswer);
  EXPECT_TRUE(record.pinBlock.empty());
  pad().setPinReply("71?");
  EXPECT_EQ(PwPromptPinParsed(record, "PIN", kAccount, 60), kPinStatusQuery);
  pad().setPinReply("710" + std::string(70, '1'));  // more than 64 bytes: kept to 64, refused
  EXPECT_EQ(PwPromptPinParsed(record, "PIN", kAccount, 60), kPinBadAnswer);

  pinpad::SecureText pinRecord;
  pad().setPinReply("710" + kKey + kBlock);
  EXPECT_EQ(PwEnterPin(pinRecord, 60), kPinDone);
  ASSERT_EQ(pinRecord.size(), kPinRecordSize);
  // Only the first 8 of the block's 16 characters fit the record's last 8 bytes.
  EXPECT_EQ(pinRecord.view().substr(10), kBlock.substr(0, 8));
  settle();
  const auto sent = pad().commandsWith(0x6061);
  ASSERT_FALSE(sent.empty());
  // The prompt has 0x15, or 21, characters and the account is a single "0", so the payload is 2 +
  // 21 + 2 + 1 = 26 bytes. The literal is split because a hex escape would swallow the digit after
  // it.
  EXPECT_EQ(sent.back().payload, std::string("\x15\x00Please enter your PIN\x01\x00"
                                             "0",
                                             26));
  detail::ResetLibraryForTest();
  // The model is checked before the connection, so the code is kPinWrongModel and not
  // kPinNotConnected.
  EXPECT_EQ(PwPromptPinParsed(record, "PIN", kAccount, 1), kPinWrongModel);  // no pad yet
}

TEST_F(PwPinEntryTest, PinDataAndKeyedRequests) {
  connect({.model = 3000});
  pad().setPinData("ABCDEFGHIJ12345678");
  pinpad::SecureText data, block;
  EXPECT_EQ(PwPromptPinData("PIN", kAccount, 5, &data, &block), kPinDone);
  EXPECT_EQ(data, "ABCDEFGHIJ");
  EXPECT_EQ(block, "12345678");
  const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(PwPromptPinKeyData("PIN", kAccount, key, 7, &block, 60), kPinDone);
  // The call accepts only a count of 8, so the pad answers this request with the first 8
  // characters of its PIN data and not all 18.
  EXPECT_EQ(block, "ABCDEFGH");
  pad().setPinReply("710" + kBlock);
  pinpad::SecureText reply;
  EXPECT_EQ(PwPromptPinKey("PIN", kAccount, key, 7, &reply, 60), kPinDone);
  EXPECT_EQ(reply, "710" + kBlock);
  settle();
  const auto keyed = pad().commandsWith(0x6065);
  ASSERT_EQ(keyed.size(), 1u);
  // The last 20 bytes are the key's count of 16, the key itself and the value 7, low byte first.
  EXPECT_EQ(sim::toHex(keyed[0].payload.substr(keyed[0].payload.size() - 20)),
            "10 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 07 00");
}

TEST_F(PwPinEntryTest, Model2000HasItsOwnPinRecord) {
  connect({.model = 2000});
  pinpad::SecureText reply;
  EXPECT_EQ(PwPromptPin("PIN", kAccount, &reply, 60), kPinWrongModel);
  // The wrong model is refused before a single byte goes out.
  EXPECT_EQ(wire(), "");
  pad().setPinRecord2000("0123456789abcdefgh");
  pinpad::SecureText record;
  EXPECT_EQ(PwEnterPin(record, 60), 1);
  EXPECT_EQ(record, "0123456789abcdefgh");
  EXPECT_EQ(PwByteCommandEF(record), 1);
  // E9 02 asks for the PIN. EF is followed by the record's last 8 bytes, a to h, and then its
  // first 10, the digits.
  EXPECT_EQ(wire(), "E9 02 EF 61 62 63 64 65 66 67 68 30 31 32 33 34 35 36 37 38 39");
}

}  // namespace
}  // namespace penware
