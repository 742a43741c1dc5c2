/*
 * Pins the exact bytes of the pad's command texts and frames, the command table, the cutting of
 * replies by position and the error log's lines. Commands and replies are checked as tables of
 * input and expected result, with expected values written out as literals so that a changed
 * constant or field order shows up. Two helpers build the validation and MAC texts from one fixed
 * merchant and transaction, so their cases differ only in type, amount or keys. Replies are tried
 * at full length, at their shortest accepted length and cut short.
 */
#include "pinpad/verifone/sc5000/sc5000_protocol.h"

#include <gtest/gtest.h>

#include "pinpad/core/link/verifone_protocol.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_test_support.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"
#include "pinpad/verifone/sc5000/sc5000_test_fixture.h"

namespace {

using namespace pinpad::sc5000;
using namespace std::string_literals;
using canadian_debit_test::fs;

using sc5000_test::kKeys;
// Has neither ";" nor "?", so the expected texts show both being added.
constexpr std::string_view kTrack = "4506445006931933=12101010000000000000";

// Without keys the three key fields stay empty but keep their separators, as the error log needs.
std::string Validation(int32_t type, bool withKeys = true) {
  const std::string mid = MerchantField("TID12345");
  return ValidationCommand(canadian_debit_test::FixedValidation(mid, type, withKeys));
}

// The type and the amount vary between cases; the merchant, the other fields and the track are
// fixed.
std::string Mac(int32_t type, std::string_view amount) {
  const std::string mid = MerchantField("TID12345");
  return MacDataCommand(pinpad::canadian_debit::MacRequest(mid, type, amount, "1", "42", kTrack));
}

// The PIN entry cases give a track bare, complete, and with only its end sign; each comes out with
// exactly one ";" and one "?". The prompt cases cover padding, an empty number and one that is too
// long.
TEST(SC5000Commands, EveryCommandTextOfAFixedTransaction) {
  // The "|" signs stand for the FS character, which fs() puts in their place.
  const std::string s71 = "S710A1B2C3D4|MSGKEY0123456789|PINKEY0123456789|MACKEY0123456789|00|001|";
  // "70" and the eight characters of the MID make 10, so 12 blanks follow.
  const std::string mid22 = "70TID12345            ";  // "70" + MID to 22
  // In the MAC cases the amount loses its decimal point: "12.50" becomes "1250" and "1234.05"
  // becomes "123405". The "9.00" in front of the merchant field is there whatever the amount.
  struct Case {
    std::string built, wire;
  } cases[] = {
      {IdleCommand(), "S01"},
      {CancelCommand(), "03"},
      {CardSwipeCommand(), "S20000"},
      {SerialNoCommand(), "S95"},
      {PinEntryCommand(1, 0, "12.50", TipFlag(1), kTrack),
       fs("S70"
          "0"
          "0"
          "12.50|01|;4506445006931933=12101010000000000000?")},
      {PinEntryCommand(2, 1, "7.00", TipFlag(0), ";4506=1210?"), fs("S70117.00|00|;4506=1210?")},
      {PinEntryCommand(1, 0, "1.00", TipFlag(10), "4506=1210?"), fs("S70001.00|10|;4506=1210?")},
      {Validation(0),
       fs(s71) + "9.00" + mid22 + "240131134500MO00000001AP1234  " + kKeys + "0010010070"},
      {Validation(1),
       fs(s71) + "9.00" + mid22 + "240131134500MO04000001AP1234  " + kKeys + "0010010070"},
      {Validation(2), fs(s71) + "9.00" + mid22 + "240131134500LO96000001" + kKeys},
      {Validation(7),
       fs(s71) + "9.00" + mid22 + "240131134500MO000001AP1234  " + kKeys + "0010010070"},
      {Mac(0, "12.50"), "S669.00" + mid22 +
                            "000000000000MO00000000"
                            "1250"
                            "1"
                            "0010010420"
                            ";" +
                            std::string(kTrack) + "?"},
      {Mac(1, "1234.05"), "S669.00" + mid22 +
                              "000000000000MO04000000"
                              "123405"
                              "1"
                              "0010010420"
                              ";" +
                              std::string(kTrack) + "?"},
      {DisplayResponseCommand(1, "001", "00"), fs("S090001|00")},
      {DisplayResponseCommand(2, "51", "05"), fs("S09151|05")},
      {PrinterDownCommand(1), "S100"},
      {PrinterDownCommand(2), "S101"},
      {PromptsCommand(1, "7", "12"), "S020007012"},
      {PromptsCommand(2, "1234", ""), "S0211234000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.wire);
}

TEST(SC5000Commands, FramesOnTheWireCarryTheLrcFromTheSecondCharacter) {
  // The STX is left out of the XOR and the ETX is in it: 0x53 ^ 0x30 ^ 0x31 ^ 0x03 = 0x51.
  EXPECT_EQ(pinpad::BuildFrame(IdleCommand()), "\x02S01\x03\x51"s);
  // The two digits and the ETX cancel out (0x30 ^ 0x33 ^ 0x03 = 0), so the LRC is a NUL, which the
  // s suffix keeps in the string. The literal is split because "\x02" followed directly by "03"
  // would be read as one longer hex escape.
  EXPECT_EQ(pinpad::BuildFrame(CancelCommand()),
            "\x02"
            "03\x03\x00"s);
  EXPECT_EQ(pinpad::BuildFrame(CardSwipeCommand()), "\x02S20000\x03\x62"s);
  EXPECT_EQ(pinpad::BuildFrame(PromptsCommand(1, "7", "12")), "\x02S020007012\x03\x66"s);
}

// The waits are given as numbers, not as kReplyWaitMs, so changing that constant fails here.
// kDisplayResponse is the one command sent without awaiting an ACK.
TEST(SC5000Commands, TheCommandTableGivesEachCommandItsHandshakeAndWait) {
  struct Case {
    Command command;
    std::string_view code;
    bool ack;
    ReplyWait wait;
    uint32_t ms;
  } cases[] = {
      {kIdle, "S01", true, ReplyWait::None, 0},
      {kCancel, "03", true, ReplyWait::None, 0},
      {kPinEntry, "S70", true, ReplyWait::Customer, 0},
      {kCardSwipe, "S20000", true, ReplyWait::Customer, 0},
      {kValidation, "S71", true, ReplyWait::Fixed, 3000},
      {kMacData, "S66", true, ReplyWait::Fixed, 3000},
      {kSerialNo, "S95", true, ReplyWait::Fixed, 3000},
      {kDisplayResponse, "S09", false, ReplyWait::None, 0},
      {kPrinterDown, "S10", true, ReplyWait::Fixed, 3000},
      {kPrompts, "S02", true, ReplyWait::None, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.command.code, c.code);
    EXPECT_EQ(c.command.ackAwaited, c.ack) << c.code;
    EXPECT_EQ(c.command.wait, c.wait) << c.code;
    EXPECT_EQ(c.command.waitMs, c.ms) << c.code;
  }
  EXPECT_EQ(kMaxTries, 4);
  EXPECT_EQ(kAckWaitMs, 2000u);
}

TEST(SC5000Replies, PinEntryFieldsByPosition) {
  //                 status acct MAC        PIN block         serial  tip
  const std::string ok =
      "00"
      "A"
      "MAC12345"
      "0123456789ABCDEF"
      "SER001"
      "125";
  // `ok` has 36 characters. Cut to 33 it loses only the tip; "00C" with 27 more makes 30 and
  // leaves "SER" of the serial number; cut to 26 it lacks the last character of the PIN block and
  // fails with every field empty.
  struct Case {
    std::string text;
    PinReply::Kind kind;
    char account;
    std::string mac, pin, serial, tip;
  } cases[] = {
      {ok, PinReply::Kind::Entered, 'A', "MAC12345", "0123456789ABCDEF", "SER001", "125"},
      {ok.substr(0, 33), PinReply::Kind::Entered, 'A', "MAC12345", "0123456789ABCDEF", "SER001",
       ""},
      {"00C" + ok.substr(3, 27), PinReply::Kind::Entered, 'C', "MAC12345", "0123456789ABCDEF",
       "SER", ""},
      {ok.substr(0, 26), PinReply::Kind::Failed, 0, "", "", "", ""},
      {"03", PinReply::Kind::Cancelled, 0, "", "", "", ""},
      {"04", PinReply::Kind::Cancelled, 0, "", "", "", ""},
      {"06", PinReply::Kind::Failed, 0, "", "", "", ""},
      {"", PinReply::Kind::Failed, 0, "", "", "", ""},
  };
  for (const Case& c : cases) {
    const PinReply r = ReadPinReply(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    // substr(0, 2) also suits the empty reply, whose status is empty.
    EXPECT_EQ(r.status, c.text.substr(0, 2)) << c.text;
    EXPECT_EQ(r.accountCharacter, c.account) << c.text;
    EXPECT_EQ(r.macBlock.view(), c.mac) << c.text;
    EXPECT_EQ(r.pinBlock.view(), c.pin) << c.text;
    EXPECT_EQ(r.serialNo, c.serial) << c.text;
    EXPECT_EQ(r.tipText, c.tip) << c.text;
  }
}

TEST(SC5000Replies, SwipeMacAndSerialNumber) {
  EXPECT_EQ(ReadSwipeData("00;4506=1210?")->str(), ";4506=1210?");
  // Success without card data is an empty value, unlike the two refusals below.
  EXPECT_EQ(ReadSwipeData("00")->str(), "");
  EXPECT_FALSE(ReadSwipeData("03;4506=1210?"));
  EXPECT_FALSE(ReadSwipeData(""));

  EXPECT_EQ(ReadMacData("00F00DCAFE").view(), "F00DCAFE");
  EXPECT_EQ(ReadMacData("05F00D").view(), "F00D");  // whatever the status
  // A text shorter than the status itself must give nothing rather than throw.
  EXPECT_EQ(ReadMacData("0").view(), "");

  // Two status characters and 44 dots put whatever follows at position 47, where the serial number
  // begins.
  const std::string head = "00" + std::string(44, '.');  // positions 1 to 46
  EXPECT_EQ(ReadSerialNo(head + "12345678"), "123456");
  EXPECT_EQ(ReadSerialNo(head + "123"), "123");
  EXPECT_EQ(ReadSerialNo(head), "");
  // With 62 characters the text is long enough, so only the status can be the reason for the
  // refusal.
  EXPECT_EQ(ReadSerialNo("01" + std::string(60, '9')), std::nullopt);
}

TEST(SC5000ErrorLog, FourLinesWithTheFrameAsSentAndTheReply) {
  std::tm when{};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 31;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  // STX and ETX are added by hand and no LRC follows, the form in which the log shows a frame.
  const std::string sent = "\x02" + Validation(0, false) + "\x03";
  const auto lines = ErrorLogLines(when, sent, "05");
  EXPECT_EQ(lines[0], "01-31-24 09:05:07   CA Debit Response Validation Failed!  ");
  // The frame is pure ASCII, so the conversion to UTF-8 leaves it unchanged.
  EXPECT_EQ(lines[1], "   SND = " + sent);
  EXPECT_EQ(lines[2], "   RCV = 05");
  EXPECT_EQ(lines[3], "");
  // Built without keys, the frame holds none.
  EXPECT_EQ(lines[1].find("KEY0123456789"), std::string::npos);
  // Four separators in a row are the end of the MAC block and three empty keys.
  EXPECT_NE(lines[1].find(fs("S710A1B2C3D4||||00|001|9.00")), std::string::npos);
}

}  // namespace
