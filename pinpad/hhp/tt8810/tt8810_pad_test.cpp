#include "pinpad/hhp/tt8810/tt8810_pad.h"
#include "pinpad/hhp/tt8810/tt8810_test_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pinpad/core/base/library_class.h"
#include "pinpad/core/device/signature_prompt.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8810 {
namespace {

class Tt8810Pad : public Tt8810PadFixture {
 protected:
  std::vector<std::string> Drawn() {
    std::vector<std::string> out;
    for (const std::string& l : stand_.log())
      if (l.rfind("pad8800PutText", 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(Tt8810Pad, ConnectsOnThePortAsAn8800) {
  EXPECT_TRUE(ConnectJob(pad(), 3));
  std::vector<std::string> calls;
  for (const std::string& l : stand_.log())
    if (l.rfind("thread", 0) != 0 && l.rfind("load", 0) != 0) calls.push_back(l);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"pad8800SetPort\t3\t-> 1", "pad8800SetType\t8800\t-> 1",
                                      "pad8800Connect\t\t-> 1", "pad8800PromptReset\t\t-> 1",
                                      "pad8800PutLogo\t\t-> 1", "pad8800SoundEnable\t1\t-> 1"}));
  stand_.script({"connect\t0"});
  stand_.clearLog();
  EXPECT_FALSE(ConnectJob(pad(), 3));
  EXPECT_TRUE(stand_.calls("pad8800PromptReset").empty());
}

TEST_F(Tt8810Pad, DrawsTheScreensCallByCall) {
  RunPadOps(pad(), CardSwipeScreen(3));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"pad8800PutText\t64,30\t\"Please Swipe\"\t-> 1",
                                               "pad8800PutText\t88,58\t\"Your Card\"\t-> 1"}));
  EXPECT_EQ(stand_.calls("pad8800Line").size(), 18u);
  stand_.clearLog();
  EXPECT_TRUE(DisplayText(pad(), "<CENTER>Thank you</CENTER>"));
  EXPECT_EQ(Drawn(), std::vector<std::string>{"pad8800PutText\t124,2\t\"Thank you\"\t-> 1"});
  const PadMetrics m = Metrics(pad());
  EXPECT_EQ(m.lcdWidth, 320);
  EXPECT_EQ(m.tabletWidth, 3200);
}

TEST_F(Tt8810Pad, TheEchoIsReadBehindNoiseAndASilentPadEndsAtTheLimit) {
  ASSERT_TRUE(ConnectJob(pad(), 1));
  stand_.script({"echo-noise\t33 04 07"});
  EXPECT_TRUE(WaitPadEcho(pad()));
  EXPECT_TRUE(ResetPad(pad()));
  stand_.script({"silent"});
  EXPECT_FALSE(WaitPadEcho(pad()));
  constexpr double kScale = 200;
  platform::setTickScaleForTest(kScale);
  stand_.clearLog();
  const uint32_t start = platform::tickCount();
  EXPECT_FALSE(WaitPadEchoRepeated(pad()));
  EXPECT_GE(platform::tickCount() - start, kEchoLimitMs);
  // The tries are paced: a dead pad is not sent to as fast as the library takes it.
  const size_t paced = kEchoLimitMs / static_cast<size_t>(kEchoRetryPauseMs * kScale) + 2;
  EXPECT_LE(stand_.calls("pad8800SendWordOpCode").size(), paced);
  // The limit given is the one kept.
  const uint32_t longer = platform::tickCount();
  EXPECT_FALSE(ResetPad(pad(), 8 * kEchoLimitMs));
  EXPECT_GE(platform::tickCount() - longer, 8 * kEchoLimitMs);
  // A PC button ends it at once.
  stand_.clearLog();
  EXPECT_FALSE(WaitPadEchoRepeated(pad(), [] { return true; }));
  EXPECT_EQ(stand_.calls("pad8800SendWordOpCode").size(), 1u);
  EXPECT_FALSE(ResetPad(pad()));
}

TEST_F(Tt8810Pad, DrainingPenInputEndsAtItsLimit) {
  stand_.script({"touches\t10,10 20,20 30,30"});
  pad().Call(&Pad8800Table::pad8800SetArea, 1, 1, 4000, 4000);
  EXPECT_TRUE(DrainPadInput(pad(), true));
  EXPECT_EQ(stand_.calls("pad8800Get").size(), 3u);
  // A pad that keeps reporting input (nothing read) stops being asked at the limit.
  stand_.script({"touches\t10,10"});
  pad().Call(&Pad8800Table::pad8800SetArea, 1, 1, 4000, 4000);
  platform::setTickScaleForTest(200);
  EXPECT_FALSE(DrainPadInput(pad(), false));
}

TEST_F(Tt8810Pad, TextEntryAndLogo) {
  stand_.script({"text\tHELLO", "text"});
  EXPECT_EQ(TextEntryJob(pad(), "Test - Enter text"), "HELLO");
  EXPECT_FALSE(TextEntryJob(pad(), "Test - Enter text"));
  EXPECT_EQ(stand_.calls("pad8800PromptString")[0],
            "pad8800PromptString\t\"Test - Enter text\"\t20\t-> 1");
  prefix_.writeFile("C:\\Logos\\logo.bmp", "BM");
  EXPECT_TRUE(LogoJob(pad(), "C:\\Logos\\logo.bmp"));
  EXPECT_FALSE(LogoJob(pad(), "C:\\Logos\\missing.bmp"));
}

TEST_F(Tt8810Pad, ASignatureReplacesTheOlderFileAndIsReportedOnlyWhenWritten) {
  const std::string path = SignatureFilePath();
  prefix_.writeFile(path, "older");
  stand_.script({"signature\t10,10 60,40 90,20;100,50 150,60", "signature\t10,10 60,40\t60000",
                 "signature\t1,1\t4", "signature"});
  ASSERT_EQ(SignatureJob(pad(), ""), path);
  const std::string bytes = prefix_.readFile(path);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_NE(bytes, "older");
  EXPECT_EQ(stand_.calls("pad8800PromptSignature")[0],
            "pad8800PromptSignature\t\"Enter Signature\"\t4000\tsize=4000\t-> 1");
  // A length beyond the buffer is read only as far as the buffer.
  EXPECT_EQ(SignatureJob(pad(), "Sign here"), path);
  // Four bytes or fewer, or no signature at all: nothing.
  EXPECT_FALSE(SignatureJob(pad(), "Sign here"));
  EXPECT_FALSE(SignatureJob(pad(), "Sign here"));
  // A blob larger than the buffer is read only as far as the buffer, and so not taken.
  std::string many;
  for (int i = 0; i < 1100; ++i) many += std::to_string(i % 300) + ",50 ";
  stand_.script({"signature\t" + many});
  EXPECT_FALSE(SignatureJob(pad(), "Sign here"));
  // A file that cannot be written is not reported as written.
  stand_.script({"signature\t10,10 60,40"});
  platform::deleteFile(path);
  std::filesystem::create_directories(*platform::toHostPath(path));
  EXPECT_FALSE(SignatureJob(pad(), "Sign here"));
  // A signature that comes after the job was given up writes nothing.
  std::filesystem::remove_all(*platform::toHostPath(path));
  stand_.script({"signature\t10,10 60,40"});
  EXPECT_FALSE(SignatureJob(pad(), "Sign here", [] { return true; }));
  EXPECT_FALSE(platform::fileExists(path));
}

TEST_F(Tt8810Pad, PinEntrySplitsTheReplyAndNeverLogsTheCard) {
  using K = hhp::PinReply::Kind;
  stand_.script({"pin\t123FFFF9876543210E00001ABCDEF0123456789", "pin\t710", "pin-fail",
                 "pin\t123FFFF9876543210E00001ABCDEF01234567Q9",
                 "pin\t123FFFF9876543210E00001ABCDEF0123456789"});
  auto pin = PinJob(pad(), "", "4111111111111111");
  ASSERT_EQ(pin.kind, K::kPin);
  EXPECT_EQ(pin.entry.pinBlock, "ABCDEF0123456789");
  EXPECT_EQ(pin.entry.pinKey, "FFFF9876543210E00001");
  EXPECT_EQ(PinJob(pad(), "Enter PIN", "4111111111111111").kind, K::kNoPin);  // "710"
  EXPECT_EQ(PinJob(pad(), "Enter PIN", "4111111111111111").kind, K::kNoPin);  // the call failed
  EXPECT_EQ(PinJob(pad(), "Enter PIN", "4111111111111111").kind, K::kNotAPin);
  // A reply that comes after the job was given up is dropped.
  EXPECT_EQ(PinJob(pad(), "Enter PIN", "4111111111111111", [] { return true; }).kind, K::kNoPin);
  const auto calls = stand_.calls("pad8800GetDUKPTtextPIN");
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].rfind("pad8800GetDUKPTtextPIN\t\"Enter PIN\"\taccount=16 digits\t60", 0), 0u);
  EXPECT_EQ(stand_.logText().find("4111111111111111"), std::string::npos);
}

}  // namespace
}  // namespace pinpad::tt8810
