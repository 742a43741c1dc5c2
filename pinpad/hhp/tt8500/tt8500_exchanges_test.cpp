/*
 * Runs the exchanges against a simulated script server and checks both their results and the exact
 * calls in the server's log. A test queues replies with server_.script, runs an exchange through
 * pad_, then compares the log, clearing it where earlier calls would get in the way. loop_ stands
 * for the window: its pump only counts, and that count drives the simulated PC button. The limit
 * is tested by scaling the platform's clock rather than by waiting ten minutes.
 */
#include "pinpad/hhp/tt8500/tt8500_exchanges.h"

#include <gtest/gtest.h>

#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/core/settings/device_settings.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8500 {
namespace {

class Tt8500Exchanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are written before the interface is created and opened. ResetPad's expected log
    // shows the port number 2 again.
    WriteTT8500Settings("2", "Serial");
    pad_ = std::make_unique<THHPIScriptInterface>();
    ASSERT_TRUE(pad_->OpenPort());
    // Drops the OpenPort call made above, so a test's log starts with its own first call.
    server_.clearLog();
    loop_.pump = [this] { ++pumps_; };
    // A negative stopAfter_ turns the button off. With 3, the wait stops after the fourth pump,
    // the first to make pumps_ greater than 3. pumps_ is not reset between exchanges within a
    // test.
    loop_.stopped = [this] { return stopAfter_ >= 0 && pumps_ > stopAfter_; };
  }
  void TearDown() override {
    pad_.reset();
    // The scale is set through a platform function and not held by the fixture, so it is put back
    // here for the tests that follow.
    platform::setTickScaleForTest(1);
  }
  // The calls of the log without the thread lines.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    // rfind with position 0 matches only at the start of the line, which makes it a prefix test.
    for (const std::string& l : server_.log())
      if (l.rfind("thread", 0) != 0) out.push_back(l);
    return out;
  }

  // Declared before server_, whose initializer uses prefix_.root(); members are built in
  // declaration order.
  testing_support::TempPrefix prefix_;
  sim::ScriptServerStandIn server_{prefix_.root(), KEL_SIM_SCRIPTIFACE};
  std::unique_ptr<THHPIScriptInterface> pad_;
  ScriptLoop loop_;
  int pumps_ = 0;
  int stopAfter_ = -1;
};

TEST_F(Tt8500Exchanges, AYesNoPromptSetsItsVariablesInTheContractsOrder) {
  // The fields are the label, a poll count and the variables to set. The count of 1 gives one poll
  // that reads 0 before the one that reads 1, as the expected log below shows.
  server_.script({"padYesNo\t1\tDIALOGRESULT=1\tYESNO=Y"});
  EXPECT_EQ(YesNoExchange(*pad_, "Is the amount of $25.00 ok", loop_), YesNoOutcome::kYes);
  std::vector<std::string> expected{
      "SetTextVar\t\"YESNOTEXT1\"\t\"Is the amount of $25.00 ok\"\t-> 1"};
  // The question is exactly 26 characters, so it fills the first line and the other six are sent
  // as a single blank.
  for (int i = 2; i <= 7; ++i)
    expected.push_back("SetTextVar\t\"YESNOTEXT" + std::to_string(i) + "\"\t\" \"\t-> 1");
  for (const char* line :
       {"SetTextVar\t\"YESNO\"\t\" \"\t-> 1", "SetNumVar\t\"DIALOGRESULT\"\t0\t-> 1",
        "GotoLabel\t\"padYesNo\"\t-> 1", "GetNumVar\t\"DIALOGRESULT\"\t0\t-> 1",
        "GetNumVar\t\"DIALOGRESULT\"\t1\t-> 1", "GetTextVar\t\"YESNO\"\t\"Y\"\t-> 1",
        "GotoLabel\t\"padStart\"\t-> 1"})
    expected.push_back(line);
  EXPECT_EQ(Calls(), expected);
  server_.script({"padYesNo\t0\tDIALOGRESULT=1\tYESNO=N"});
  EXPECT_EQ(YesNoExchange(*pad_, "Again?", loop_), YesNoOutcome::kNo);
  // A value the script never sets is no answer at all.
  server_.script({"padYesNo\t0\tDIALOGRESULT=1\tYESNO=Q"});
  EXPECT_EQ(YesNoExchange(*pad_, "Again?", loop_), YesNoOutcome::kNotAnAnswer);
}

TEST_F(Tt8500Exchanges, ASignatureIsWrittenFromItsPointsAndOnlyThenCounts) {
  const std::string path = SignatureFilePath();
  // The older file makes the test notice a save that leaves previous content in place; the "BM"
  // check below proves it was replaced by a bitmap.
  prefix_.writeFile(path, "older");
  server_.script({"padSignature\t2\tDIALOGRESULT=1\tSIGPOINTS=10,10 100,100;20,200 200,20"});
  SignatureOutcome signed_ = SignatureExchange(*pad_, "Please sign", loop_);
  EXPECT_EQ(signed_.dialogResult, 1);
  EXPECT_TRUE(signed_.written);
  EXPECT_EQ(signed_.fileName, path);
  EXPECT_EQ(prefix_.readFile(path).substr(0, 2), "BM");
  EXPECT_EQ(server_.calls("SetTextVar")[0],
            "SetTextVar\t\"SIGNATUREPROMPT\"\t\"Please sign\"\t-> 1");
  // The server says it saved the file but did not: no signature, and no older file either.
  server_.script({"padSignature\t0\tDIALOGRESULT=1\tSIGPOINTS=1,1 2,2", "SaveSigAs\t1"});
  SignatureOutcome unsaved = SignatureExchange(*pad_, "Please sign", loop_);
  EXPECT_EQ(unsaved.dialogResult, 1);
  EXPECT_FALSE(unsaved.written);
  EXPECT_FALSE(platform::fileExists(path));
  // Cancelled on the pad.
  server_.script({"padSignature\t0\tDIALOGRESULT=2"});
  EXPECT_EQ(SignatureExchange(*pad_, "Please sign", loop_).dialogResult, 2);
}

TEST_F(Tt8500Exchanges, SwipePinAndCreditDebit) {
  // Three labels are scripted at once and used up by the three exchanges below. TRACK3 is left out
  // on purpose, so its read must come back empty.
  server_.script(
      {"padMSR\t1\tDIALOGRESULT=1\tTRACK1=%B4111111111111111^A/B^3012?\tTRACK2=;4111=3012?"
       "\tACCOUNT=4111111111111111",
       "padPin\t0\tDIALOGRESULT=1\tPIN= 123FFFF9876543210E00001ABCDEF0123456789 ",
       "padCreditDebit\t0\tDIALOGRESULT=1\tCREDITDEBIT=C"});
  auto swipe = SwipeExchange(*pad_, loop_);
  ASSERT_TRUE(swipe);
  EXPECT_EQ(swipe->track2, ";4111=3012?");
  EXPECT_EQ(swipe->track3, "");
  EXPECT_EQ(swipe->account, "4111111111111111");
  EXPECT_EQ(server_.calls("GotoLabel"), (std::vector<std::string>{"GotoLabel\t\"ClearSwipe\"\t-> 1",
                                                                  "GotoLabel\t\"padMSR\"\t-> 1"}));
  server_.clearLog();
  auto pin = PinExchange(*pad_, "4111111111111111", std::string("Enter PIN"), loop_);
  ASSERT_EQ(pin.kind, hhp::PinReply::Kind::kPin);
  // After trimming, the reply has 39 characters: 3 leading digits, 20 of key and 16 of PIN block.
  EXPECT_EQ(pin.entry.pinBlock, "ABCDEF0123456789");
  EXPECT_EQ(pin.entry.pinKey, "FFFF9876543210E00001");
  const auto calls = Calls();
  ASSERT_GE(calls.size(), 6u);
  // The log gives only the lengths of "PIN" and "ACCOUNT", so the expected lines say "1 chars" for
  // the blank and "16 chars" for the card number.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6),
            (std::vector<std::string>{
                "SetNumVar\t\"DIALOGRESULT\"\t0\t-> 1", "SetTextVar\t\"PIN\"\t1 chars\t-> 1",
                "SetTextVar\t\"ACCOUNT\"\t16 chars\t-> 1", "GotoLabel\t\"padPin\"\t-> 1",
                "SetFont\t4\t-> 1", "PutText\t4,6\t\"Enter PIN\"\t-> 1"}));
  // Counted from the end, because the number of polls in between is not fixed here.
  EXPECT_EQ(
      std::vector<std::string>(calls.end() - 3, calls.end()),
      (std::vector<std::string>{"GotoLabel\t\"padStart\"\t-> 1", "GotoLabel\t\"padText\"\t-> 1",
                                "DisplayObject\t100\t1,1\t-> 1"}));
  EXPECT_EQ(CreditDebitExchange(*pad_, loop_), 1);
  // No PIN ("710"), and a cancel on the pad.
  server_.script({"padPin\t0\tDIALOGRESULT=1\tPIN=710", "padPin\t0\tDIALOGRESULT=2"});
  EXPECT_EQ(PinExchange(*pad_, "4111111111111111", std::nullopt, loop_).kind,
            hhp::PinReply::Kind::kNoPin);
  EXPECT_EQ(PinExchange(*pad_, "4111111111111111", std::nullopt, loop_).kind,
            hhp::PinReply::Kind::kNoPin);
}

TEST_F(Tt8500Exchanges, APollEndsAtThePCButtonOrItsLimitAndAServerErrorReachesTheWindow) {
  stopAfter_ = 3;  // the label never completes: a pad that stopped answering
  EXPECT_EQ(YesNoExchange(*pad_, "Ok?", loop_), YesNoOutcome::kNone);
  // The pad must be sent back to "padStart" even when the wait was stopped and no answer was read.
  EXPECT_EQ(server_.calls("GotoLabel").back(), "GotoLabel\t\"padStart\"\t-> 1");
  stopAfter_ = -1;
  // With ticks running 5000 times faster, the default limit of 600,000 ms passes in about 120 ms.
  platform::setTickScaleForTest(5000);
  EXPECT_FALSE(CreditDebitExchange(*pad_, loop_));
  // The failing GotoLabel raises an exception that SwipeExchange does not catch.
  server_.script({"GotoLabel\tfail"});
  EXPECT_THROW(SwipeExchange(*pad_, loop_), platform::Error);
}

TEST_F(Tt8500Exchanges, TextLogoAndReset) {
  RunScriptCalls(*pad_, DisplayText8501("Hi"));
  // One short line of text still sets all sixteen variables, so nothing of an earlier screen
  // remains.
  EXPECT_EQ(server_.calls("SetTextVar").size(), 16u);
  EXPECT_EQ(server_.calls("GotoLabel").back(), "GotoLabel\t\"padText2\"\t-> 1");
  server_.clearLog();
  EXPECT_TRUE(ResetPad(*pad_));
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"GotoLabel\t\"padText\"\t-> 1", "ClosePort\t\t-> 1",
                                      "OpenPort\t2\t38400\t-> 1", "GotoLabel\t\"padText\"\t-> 1",
                                      "DisplayObject\t100\t1,1\t-> 1"}));
  server_.script({"DisplayObject\t0"});
  EXPECT_FALSE(ShowLogo(*pad_));
}

}  // namespace
}  // namespace pinpad::tt8500
