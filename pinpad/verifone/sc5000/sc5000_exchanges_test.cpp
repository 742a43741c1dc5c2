// The SC 5000's exchanges without a customer through the exports against its simulator: response
// validation and its error log, MAC data, serial number, merchant id and the display operations.
#include "pinpad/verifone/sc5000/sc5000_status_form.h"

#include <algorithm>
#include <filesystem>

#include "pinpad/core/base/utilities.h"
#include "pinpad/verifone/sc5000/sc5000_test_fixture.h"

namespace {

using namespace sc5000_test;

// The path the window builds from the data folder and its own log file name; the tests read it
// through the prefix, which stands in for the drive.
const std::string kLog = "C:\\ProgramData\\Ostrander\\Paylane\\HVT\\Keystrel_Errors.log";
using sc5000_test::kKeys;

class SC5000ExchangeTest : public SC5000Test {
 protected:
  // Sends one fixed request, so tests differ only in what the pad answers. The argument
  // `track2Key` goes out in the PIN key's place, and the balance "100.00" goes into no frame.
  // `result` receives the status the pad gave, while the return value is the export's own code:
  // status "05" comes back beside 4.
  int32_t Validate(char* result, const char* track2Key = "PINKEY0123456789") {
    return ex::PINDevice_GetCanadianDebitResponeValidation(
        0, 1, "A1B2C3D4", "MSGKEY0123456789", track2Key, "MACKEY0123456789", "00", "001", "100.00",
        "TID12345", "240131", "134500", 0, "AP1234", "7", result);
  }
  bool LogExists() { return std::filesystem::exists(prefix.host(kLog)); }
};

TEST_F(SC5000ExchangeTest, AValidationThatPassesLogsNothing) {
  // The folder has to exist here: without it no log could be written, and the missing file would
  // prove nothing.
  prefix.writeFile("C:\\ProgramData\\Ostrander\\Paylane\\HVT\\keep", "");
  Open();
  char result[256] = {};
  ASSERT_EQ(Validate(result), 0);
  EXPECT_STREQ(result, "00");
  // The fixture shows the 0x1C separators as '|'. The approval code is padded with spaces to eight
  // characters, and sequence number "7" appears as 007 within 0010010070.
  EXPECT_EQ(commandsFrom(start),
            (Texts{"S710A1B2C3D4|MSGKEY0123456789|PINKEY0123456789|MACKEY0123456789|00|001|"
                   "9.0070TID12345            240131134500MO00000001AP1234  " +
                   kKeys + "0010010070"}));
  EXPECT_FALSE(LogExists());
}

TEST_F(SC5000ExchangeTest, AFailedValidationIsLoggedWithoutKeys) {
  prefix.writeFile("C:\\ProgramData\\Ostrander\\Paylane\\HVT\\keep", "");
  Open();
  pad.setValidationStatus("05");
  char result[256] = {};
  EXPECT_EQ(Validate(result), 4);
  EXPECT_STREQ(result, "05");
  const std::string log = prefix.readFile(kLog);
  // Four lines, each ended by CR LF; the date leads the first.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
  EXPECT_NE(log.find("   CA Debit Response Validation Failed!  \r\n"), std::string::npos);
  // Four separators stand in a row because the three keys are left out but their separators stay.
  // The literal is split after \x1C since a hex escape would otherwise take the following digits
  // into itself.
  EXPECT_NE(log.find("   SND = \x02S710A1B2C3D4\x1C\x1C\x1C\x1C"
                     "00\x1C"
                     "001\x1C"
                     "9.0070TID12345"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("AP1234  0010010070\x03\r\n   RCV = 05\r\n\r\n"), std::string::npos) << log;
  // The three keys differ only in their first three letters, so this shared ending finds a leak of
  // any one of them.
  EXPECT_EQ(log.find("KEY0123456789"), std::string::npos) << log;
}

// The log is appended only where its folder already exists; neither the folder nor the log is
// needed for the caller to get its 4.
TEST_F(SC5000ExchangeTest, WithoutTheLogFolderAFailedValidationWritesNothing) {
  Open();
  pad.setValidationStatus("05");
  char result[256] = {};
  EXPECT_EQ(Validate(result), 4);
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\ProgramData\\Ostrander\\Paylane\\HVT")));
}

TEST_F(SC5000ExchangeTest, ADamagedReplyIsRefusedAndNeverTakenForTheStatus) {
  Open();
  // With no resends the damaged reply is the pad's last word: the link answers it with one NAK,
  // the wait runs out, and the empty status is not "00", hence 4 and an empty result.
  pad.link().setMaxResends(0);
  pad.damageNextReply();
  char result[256] = {};
  EXPECT_EQ(Validate(result), 4);
  EXPECT_STREQ(result, "");
  EXPECT_EQ(pad.link().naksReceived(), 1);

  // Sent again intact, it is read.
  pad.link().setMaxResends(3);
  pad.damageNextReply();
  EXPECT_EQ(Validate(result), 0);
  EXPECT_STREQ(result, "00");
}

// Each of the four calls spends its tries and then sends one EOT, which gives the count of four.
// The display operation reports 3 where the other exchanges report 4. The last EOT gets no answer,
// so the simulator may read it after the call has returned, and the count is waited for.
TEST_F(SC5000ExchangeTest, ASilentPadEndsEachExchangeAtItsLimit) {
  Open();
  pad.link().setSilent(true);
  pinpad_test::FastTicks faster(40);
  char result[256] = {}, mac[256] = {}, serial[256] = {};
  EXPECT_EQ(Validate(result), 4);
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitMACData(0, "", 0, "1.00", "1", "1", "4506=30", mac), 4);
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitSerialNo(0, serial), 4);
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 4, 1, "1", "2"), 3);
  // Four copies of each, each followed by an EOT.
  EXPECT_TRUE(pad.link().waitUntil([&] { return pad.link().eotsReceived() >= 4; },
                                   std::chrono::seconds(5)));
}

// The host response is sent without waiting for an ACK, so even a silent pad gives 0. Exactly one
// copy and no EOT show that the retry loop was left after the first write.
TEST_F(SC5000ExchangeTest, TheHostResponseAwaitsNoAcknowledgement) {
  Open();
  pad.link().setSilent(true);
  pinpad_test::FastTicks faster(40);
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 2, 2, "001", "00"), 0);
  const auto sentOnce = [&] {
    const std::vector<std::string> texts = pad.link().receivedTexts();
    return std::count(texts.begin(), texts.end(),
                      "S091001\x1C"
                      "00") == 1;
  };
  EXPECT_TRUE(pad.link().waitUntil(sentOnce, std::chrono::seconds(5)));
  EXPECT_EQ(pad.link().eotsReceived(), 0);
}

TEST_F(SC5000ExchangeTest, MacData) {
  Open();
  pad.setMacReply("00F00DCAFE");
  char mac[256] = {};
  ASSERT_EQ(
      ex::PINDevice_GetCanadianDebitMACData(0, "TID12345", 1, "12.5", "2", "42", "4506=30", mac),
      0);
  // The reply's first two characters are the status, and the rest is the MAC: "00F00DCAFE" gives
  // "F00DCAFE". In the request "12.5" becomes 12.50 and goes out as 1250, sequence number 42 as
  // 042, and the track gains its ';' and '?'.
  EXPECT_STREQ(mac, "F00DCAFE");
  EXPECT_EQ(commandsFrom(start), (Texts{"S669.0070TID12345            000000000000MO04000000"
                                        "1250"
                                        "2"
                                        "0010010420;4506=30?"}));
  pad.setMacReply("05");
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitMACData(0, "TID12345", 0, "1", "1", "1", "4506", mac), 4);
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitMACData(0, "TID12345", 0, "-1", "1", "1", "4506", mac),
            10);
}

TEST_F(SC5000ExchangeTest, SerialNumberAndMerchantId) {
  Open();
  pad.setSerialNo("654321");
  char serial[256] = {}, mid[256] = {};
  ASSERT_EQ(ex::PINDevice_GetCanadianDebitSerialNo(0, serial), 0);
  EXPECT_STREQ(serial, "654321");
  EXPECT_EQ(commandsFrom(start), Texts{"S95"});

  start = pad.commands().size();
  ASSERT_EQ(ex::PINDevice_GetDeviceMID(0, mid), 0);
  EXPECT_STREQ(mid, "TID12345");
  EXPECT_EQ(pad.commands().size(), start);  // a configured MID needs no pad

  // With the configured id emptied, the id is made from the pad's serial number: "70" before
  // "654321" gives "70654321".
  pinpad::WriteSC5000Settings(std::to_string(kCom), "");
  ASSERT_EQ(ex::PINDevice_GetDeviceMID(0, mid), 0);
  EXPECT_STREQ(mid, "70654321");
  pad.setSerialNo("");
  // The earlier serial number is not reused: the id is asked of the pad again, so a silent pad
  // makes the call fail.
  pad.link().setSilent(true);
  pinpad_test::FastTicks faster(40);
  EXPECT_EQ(ex::PINDevice_GetDeviceMID(0, mid), 4);
}

TEST_F(SC5000ExchangeTest, TheFourDisplayOperations) {
  Open();
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 1, 1, "", ""), 0);
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 2, 2, "001", "00"), 0);
  // Operation 2 returns before the pad has confirmed anything, so its screen is awaited before the
  // next command is sent.
  EXPECT_TRUE(
      pad.link().waitUntil([&] { return pad.screen() == "001|00"; }, std::chrono::seconds(3)));
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 3, 1, "", ""), 0);
  pad.setPrinterDownStatus("01");
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 3, 1, "", ""), 3);
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 4, 1, "7", "12"), 0);
  // Each S100 is followed by S01, whether the pad answered "00" or "01", because the printer-down
  // exchange restores the idle prompt before it returns. Prompt numbers are padded to three
  // digits: "7" and "12" end S020007012.
  EXPECT_EQ(commandsFrom(start),
            (Texts{"S01", "S091001|00", "S100", "S01", "S100", "S01", "S020007012"}));

  // An unknown operation gives 3 and a refused language 4, both before a byte reaches the pad.
  start = pad.commands().size();
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 9, 1, "", ""), 3);
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 1, 0, "", ""), 4);  // language refused
  EXPECT_EQ(pad.commands().size(), start);
}

}  // namespace
