/*
 * Checks the pad's command texts, waits, prompts and reply readers against literal expected
 * values, with no device involved. Command builders are compared with whole texts, and three of
 * the texts also go through BuildFrame to fix the bytes around them. The reply readers get strings
 * that begin at the status, some cut short or altered in one part, and the rows fix the resulting
 * kind together with the fields a caller would see. Larger sets of cases sit in local tables, so a
 * new case there is one more row.
 */
#include "pinpad/verifone/vx810/vx810_protocol.h"

#include <gtest/gtest.h>

#include "pinpad/core/link/verifone_protocol.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_test_support.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"

namespace {

using namespace pinpad::vx810;
using namespace std::string_literals;
using canadian_debit_test::fs;

// Three 16-character keys in the order MAC, MSG, PIN, as the validation data carries them. The
// separate key fields at the front of S71 run MSG, PIN, MAC, so one order cannot stand in for the
// other.
const std::string kKeys = "MACKEY0123456789MSGKEY0123456789PINKEY0123456789";

std::string Validation(int32_t language, int32_t type) {
  pinpad::canadian_debit::ValidationRequest r =
      canadian_debit_test::FixedValidation("TID12345              ", type);
  // The fixed request is given no language in the call above, so it is set here before the text is
  // built.
  r.language = language;
  return ValidationCommand(r);
}

// Every command of a fixed transaction, as the link frames it.
TEST(Vx810Commands, EveryCommandTextOfAFixedTransaction) {
  // A bar stands for FS until fs() puts the separator in. The 0 after S71 is language 1 less 1,
  // and the two bars after A1B2C3D4 enclose the empty field.
  const std::string s71Head =
      "S710A1B2C3D4||MSGKEY0123456789|PINKEY0123456789|MACKEY0123456789|00|001|";
  // Nothing separates the transaction type from the amount: language 2, type 12 and 7.00 give S70,
  // 1, 12, 7.00, hence S701127.00. The accented literals are split before the letter E because a
  // hex escape would otherwise take it as a further digit.
  struct Case {
    std::string built, wire;
  } cases[] = {
      {ResetCommand(), "S00"},
      {IdleCommand(), "S01"},
      {DisplayResponseCommand("APPROVED", "THANK YOU"), fs("S09APPROVED|THANK YOU")},
      // French texts of the pad's code page go out in Windows-1252.
      {DisplayResponseCommand("APPROUV\xC3\x89"
                              "E",
                              "MERCI"),
       fs("S09APPROUV\xC9"
          "E|MERCI")},
      {PrinterDownCommand(1), "S100"},
      {PrinterDownCommand(2), "S101"},
      {TipConfirmCommand("PURCHASE", "12.50"), fs("S11PURCHASE|12.50 - OK")},
      {PromptsCommand("RECEIPT NOT", "AVAILABLE?"), fs("S14RECEIPT NOT|AVAILABLE?")},
      {CardSwipeCommand(), "S20000"},
      {TipEntryCommand(1, "10.00"), fs("S21010.00|100|")},
      {TipEntryCommand(2, "10.00"), fs("S21110.00|100|")},
      {MacDataCommand("9.00REQUEST"), "S669.00REQUEST"},
      {PinEntryCommand(1, 0, "12.50", "4506445006931933"),
       fs("S70"
          "0"
          "0"
          "12.50|4506445006931933|PLACEHOLDER")},
      {PinEntryCommand(2, 12, "7.00", ";4506?"), fs("S701127.00|;4506?|PLACEHOLDER")},
      {Validation(1, 0), fs(s71Head) + "9.00TID12345              240131134500MO00000001AP1234  " +
                             kKeys + "0010010070"},
      {Validation(1, 1), fs(s71Head) + "9.00TID12345              240131134500MO04000001AP1234  " +
                             kKeys + "0010010070"},
      {Validation(1, 2), fs(s71Head) + "9.00TID12345              240131134500LO96000001" + kKeys},
      {Validation(1, 3), fs(s71Head) + "9.00TID12345              240131134500MO000001AP1234  " +
                             kKeys + "0010010070"},
      {SerialNoCommand(), "S95"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.wire);
  // French: the language digit is 1.
  EXPECT_EQ(Validation(2, 0).substr(0, 4), "S711");
}

// In S20000 the four zeros cancel out, leaving 0x53 ^ 0x32 = 0x61, and ETX (0x03) turns that into
// 0x62.
TEST(Vx810Commands, FramesOnTheWire) {
  // STX, text, ETX and the XOR of everything after STX.
  EXPECT_EQ(pinpad::BuildFrame(CardSwipeCommand()), "\x02S20000\x03\x62"s);
  EXPECT_EQ(pinpad::BuildFrame(IdleCommand()), "\x02S01\x03\x51"s);
  EXPECT_EQ(pinpad::BuildFrame(SerialNoCommand()), "\x02S95\x03\x5C"s);
}

// wantReply and wait are independent: S70 has a fixed wait of 120000 ms although its send does not
// wait for the reply frame. For None and Customer the milliseconds are 0 and carry no meaning.
TEST(Vx810Commands, TheCommandTableGivesEachCommandItsWait) {
  struct Case {
    Command command;
    std::string_view code;
    bool wantReply;
    ReplyWait wait;
    uint32_t ms;
  } cases[] = {
      {kReset, "S00", false, ReplyWait::None, 0},
      {kIdle, "S01", false, ReplyWait::None, 0},
      {kDisplayResponse, "S09", false, ReplyWait::None, 0},
      {kPrinterDown, "S10", false, ReplyWait::Fixed, 60000},
      {kTipConfirm, "S11", false, ReplyWait::Fixed, 120000},
      {kPrompts, "S14", false, ReplyWait::None, 0},
      {kCardSwipe, "S20", false, ReplyWait::Customer, 0},
      {kTipEntry, "S21", false, ReplyWait::Fixed, 120000},
      {kMacData, "S66", true, ReplyWait::Fixed, 1000},
      {kPinEntry, "S70", false, ReplyWait::Fixed, 120000},
      {kValidation, "S71", true, ReplyWait::Fixed, 5000},
      {kSerialNo, "S95", true, ReplyWait::Fixed, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.command.code, c.code);
    EXPECT_EQ(c.command.wantReply, c.wantReply) << c.code;
    EXPECT_EQ(c.command.wait, c.wait) << c.code;
    EXPECT_EQ(c.command.waitMs, c.ms) << c.code;
  }
}

TEST(Vx810Prompts, EnglishForLanguageOneFrenchOtherwiseNothingOutsideTheTable) {
  EXPECT_EQ(PromptText(1, 1), "PURCHASE");
  EXPECT_EQ(PromptText(1, 2), "ACHAT");
  EXPECT_EQ(PromptText(2, 2), "REMISE D'ACHAT");
  EXPECT_EQ(PromptText(7, 1), "OBTAIN CARD");
  EXPECT_EQ(PromptText(12, 2), "NON COMPLETEE");
  EXPECT_EQ(PromptText(15, 2), "ENTREZ PURBOIRE");
  EXPECT_EQ(PromptText(20, 2), "ENTREZ POUROIRE");
  EXPECT_EQ(PromptText(21, 1), "CHQ SAV");
  // Language 3 gets the French text, not an empty one, because only language 1 selects English.
  EXPECT_EQ(PromptText(21, 3), "CHQ EP");
  // 0 and 22 are the nearest indexes outside the table on either side; a negative index must also
  // give empty text.
  EXPECT_EQ(PromptText(0, 1), "");
  EXPECT_EQ(PromptText(22, 1), "");
  EXPECT_EQ(PromptText(-5, 2), "");
}

// A reply of kind Card can still have empty card data, as 000 and 00 show, so a caller has to
// check both. The cancelled status is decided without the closing 0: 03 and 030 read alike.
TEST(Vx810Replies, CardSwipe) {
  struct Case {
    std::string reply;
    SwipeReply::Kind kind;
    std::string cardData;
  } cases[] = {
      {"00;4506445006931933=12101010000000000000?0", SwipeReply::Kind::Card,
       ";4506445006931933=12101010000000000000?"},
      {"00%B4506445006931933^CARD/TEST^1210?;4506445006931933=1210?0", SwipeReply::Kind::Card,
       "%B4506445006931933^CARD/TEST^1210?;4506445006931933=1210?"},
      {"00;4506=1210?1", SwipeReply::Kind::Failed, ""},  // not ending in "0"
      {"03", SwipeReply::Kind::Cancelled, ""},
      {"030", SwipeReply::Kind::Cancelled, ""},
      {"01;4506=1210?0", SwipeReply::Kind::Failed, ""},
      {"000", SwipeReply::Kind::Card, ""},
      {"00", SwipeReply::Kind::Card, ""},  // its final "0" is the status's
      {"0", SwipeReply::Kind::Failed, ""},
      {"", SwipeReply::Kind::Failed, ""},
  };
  for (const Case& c : cases) {
    const SwipeReply r = ReadSwipeReply(c.reply);
    EXPECT_EQ(r.kind, c.kind) << c.reply;
    // Compared for cancelled and failed replies too, whose card data must stay empty.
    EXPECT_EQ(r.cardData.view(), c.cardData) << c.reply;
  }
}

// 0025000 splits into status 00, tip 250 and two trailing characters that are not interpreted,
// which is why 00000xx is still a valid tip of 0. Only the kind tells an entered 0 from a failure,
// since both leave cents at 0.
TEST(Vx810Replies, TipEntryAndConfirmation) {
  struct Case {
    std::string reply;
    TipReply::Kind kind;
    int32_t cents;
  } cases[] = {
      {"0025000", TipReply::Kind::Entered, 250},
      {"00000xx", TipReply::Kind::Entered, 0},
      {"0000", TipReply::Kind::Failed, 0},  // no tip digits at all
      {"00 2500", TipReply::Kind::Failed, 0},
      {"00-2500", TipReply::Kind::Failed, 0},
      {"009999999999900", TipReply::Kind::Failed, 0},  // beyond 32 bits
      {"00214748364700", TipReply::Kind::Entered, 2147483647},
      {"03", TipReply::Kind::Cancelled, 0},
      {"0125000", TipReply::Kind::Failed, 0},
      {"", TipReply::Kind::Failed, 0},
  };
  for (const Case& c : cases) {
    const TipReply r = ReadTipReply(c.reply);
    EXPECT_EQ(r.kind, c.kind) << c.reply;
    EXPECT_EQ(r.cents, c.cents) << c.reply;
  }
  EXPECT_EQ(ReadTipConfirmation("00"), TipConfirmation::Confirmed);
  // The decline also begins with 00, so the whole text must be matched before the status is; one
  // more character, as in the next check, makes it a confirmation.
  EXPECT_EQ(ReadTipConfirmation("00002"), TipConfirmation::Declined);
  EXPECT_EQ(ReadTipConfirmation("000020"), TipConfirmation::Confirmed);
  EXPECT_EQ(ReadTipConfirmation("03"), TipConfirmation::Failed);
  EXPECT_EQ(ReadTipConfirmation(""), TipConfirmation::Failed);
}

// The full reply has 36 characters: 2 + 1 + 8 + 16 + 9. The PIN block ends at position 27, so a
// 30-character reply keeps three of the serial number, while a 26-character one lacks the last PIN
// character and fails.
TEST(Vx810Replies, PinEntryFieldsByPosition) {
  //                 status acct MAC       PIN block          serial
  const std::string ok =
      "00"
      "A"
      "MAC12345"
      "0123456789ABCDEF"
      "SER000001";
  struct Case {
    std::string reply;
    PinReply::Kind kind;
    std::string account, mac, pin, serial;
  } cases[] = {
      {ok, PinReply::Kind::Entered, "1", "MAC12345", "0123456789ABCDEF", "SER000001"},
      {"001" + ok.substr(3), PinReply::Kind::Entered, "1", "MAC12345", "0123456789ABCDEF",
       "SER000001"},
      {"00B" + ok.substr(3), PinReply::Kind::Entered, "2", "MAC12345", "0123456789ABCDEF",
       "SER000001"},
      // A serial number cut short keeps what came; a PIN block cut short is no PIN.
      {ok.substr(0, 30), PinReply::Kind::Entered, "1", "MAC12345", "0123456789ABCDEF", "SER"},
      {ok.substr(0, 26), PinReply::Kind::Failed, "", "", "", ""},
      {"03", PinReply::Kind::Cancelled, "", "", "", ""},
      {"04", PinReply::Kind::Cancelled, "", "", "", ""},
      {"05" + ok.substr(2), PinReply::Kind::Failed, "", "", "", ""},
  };
  for (const Case& c : cases) {
    const PinReply r = ReadPinReply(c.reply);
    EXPECT_EQ(r.kind, c.kind) << c.reply;
    EXPECT_EQ(r.bankAccountType, c.account) << c.reply;
    // Both blocks must be empty unless the kind is Entered, even for the status 05 row, whose
    // reply holds them complete.
    EXPECT_EQ(r.macBlock.view(), c.mac) << c.reply;
    EXPECT_EQ(r.pinBlock.view(), c.pin) << c.reply;
    EXPECT_EQ(r.serialNo, c.serial) << c.reply;
  }
}

// The MAC reader does not judge the status, so a caller must check it before using the data.
TEST(Vx810Replies, MacDataAndSerialNumber) {
  MacReply m = ReadMacReply("00F00DCAFE");
  EXPECT_EQ(m.status, "00");
  EXPECT_EQ(m.macData.view(), "F00DCAFE");
  m = ReadMacReply("05F00D");  // whatever the status, what came
  EXPECT_EQ(m.status, "05");
  EXPECT_EQ(m.macData.view(), "F00D");
  m = ReadMacReply("");
  EXPECT_EQ(m.status, "");
  EXPECT_EQ(m.macData.view(), "");

  const std::string head = "00" + std::string(44, '.');  // positions 1 to 46
  EXPECT_EQ(ReadSerialNoReply(head + "123-456-789"), "123-456-7");
  EXPECT_EQ(ReadSerialNoReply(head + "1234"), "1234");  // shorter: what exists
  // An empty serial number under status 00 is still a value, distinct from the nullopt that any
  // other status gives, however long the reply.
  EXPECT_EQ(ReadSerialNoReply(head), "");
  EXPECT_EQ(ReadSerialNoReply("01" + std::string(60, '9')), std::nullopt);
}

}  // namespace
