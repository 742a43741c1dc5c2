// The Mx 8xx pads' signature capture and the link under them: uploads, cancels, unplugged and
// silent pads, damaged frames, and the slide show's stop.
#include <gtest/gtest.h>

#include "pinpad/verifone/mx/mx_test_fixture.h"

namespace {

using namespace mx_test;

class MxLinkTest : public MxTest {};
INSTANTIATE_TEST_SUITE_P(EveryModel, MxLinkTest, ::testing::Values(13, 14, 15, 16, 17),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

// The operator's answers on the PC run on two models: one with the signature's preparation
// command (Mx 860) and one without.
class MxSignatureAnswerTest : public MxTest {};
INSTANTIATE_TEST_SUITE_P(TwoModels, MxSignatureAnswerTest, ::testing::Values(13, 17),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

TEST_P(MxLinkTest, ASignatureIsWrittenByteForByteAndHandedBackOnOK) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  const std::string bitmap = SignatureBitmap(2250);
  sim.sign(bitmap, 1000);
  QObject context;
  actWhen(
      &context, [] { return shownStatusWindow() && shownStatusWindow()->btnAccept->isEnabled(); },
      [] { shownStatusWindow()->btnAccept->click(); });
  const std::size_t start = commands().size();
  char fileName[256] = {};
  ASSERT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 1), 0);
  const std::string path = platform::tempFolder() + "Signature.bmp";
  EXPECT_EQ(std::string(fileName), path);
  EXPECT_EQ(prefix.readFile(path), bitmap);
  std::vector<std::string> expected = {"72", "XIFM|" + std::string(model().FormSignature) + "|1",
                                       "XSFM"};
  if (GetParam() == 17) expected.push_back("S040051104752350");
  for (std::string c : {"S030600500000060sig.bmp", "S00", "72"}) expected.push_back(c);
  expected.push_back(idle());
  expected.push_back("XSFM");
  EXPECT_EQ(commandsFrom(start), expected);
}

// An upload arrives whole in packets of any size the pad may use, from many small frames to the
// largest frame and the largest signature.
TEST_P(MxLinkTest, AnUploadArrivesWholeInAnyPacketSize) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  struct Case {
    std::size_t size, packet;
  } cases[] = {{74 * 32, 32}, {60 * 1024, 1000}, {9000, 9000}, {mx::kMaxSignatureBytes, 9999}};
  for (const Case& c : cases) {
    const std::string bitmap = SignatureBitmap(c.size);
    sim.sign(bitmap, c.packet);
    char fileName[256] = {};
    ASSERT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 0), 0) << c.size;
    EXPECT_EQ(prefix.readFile(fileName), bitmap) << c.size;
  }
}

TEST_P(MxSignatureAnswerTest, RetryCapturesAgainAndASignatureThatCannotBeSavedIsAFailure) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  const std::string first = RealBitmap(Qt::red), second = RealBitmap(Qt::blue);
  sim.sign(first, 1000);
  int shown = 0;
  QObject context;
  // The operator retries the first picture and accepts the second (Retry clears the picture).
  const auto pictureShown = [] {
    return shownStatusWindow() && !shownStatusWindow()->imageSignature->pixmap().isNull();
  };
  std::function<void()> answer = [&] {
    actWhen(&context, pictureShown, [&] {
      if (++shown == 1) {
        sim.sign(second, 1000);
        shownStatusWindow()->btnRetry->click();
        answer();
      } else {
        shownStatusWindow()->btnAccept->click();
      }
    });
  };
  answer();
  char fileName[256] = {};
  ASSERT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 1), 0);
  EXPECT_EQ(shown, 2);
  const std::string path = platform::tempFolder() + "Signature.bmp";
  EXPECT_EQ(prefix.readFile(path), second);

  // Without the confirmation the path comes back as soon as the file is written.
  sim.sign(first, 1000);
  ASSERT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 0), 0);
  EXPECT_EQ(prefix.readFile(path), first);

  // Nothing signed: 3. A file that cannot be written: 4, and no path.
  sim.sign("", 1000);
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 0), 3);
  std::filesystem::remove(prefix.host(path));
  std::filesystem::create_directories(prefix.host(path) / "in-the-way");
  sim.sign(first, 1000);
  std::memset(fileName, 0, sizeof fileName);
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 0), 4);
  EXPECT_STREQ(fileName, "");
}

TEST_P(MxLinkTest, ACancelDuringTheUploadLeavesTheLinkReadyForTheNextPrompt) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  sim.sign(SignatureBitmap(3000), 1000);
  sim.stallUploadAfter(20 + 200);  // the header and 200 bytes of the first data frame
  // Decline once the first data frame is half on its way: the receive filter is inside its
  // payload then. The short pause lets the port's reader take the bytes the pad wrote.
  QObject context;
  actWhen(
      &context,
      [&] {
        return shownStatusWindow() &&
               sim.link().device().bytes(sim::PtyDevice::Direction::ToHost).find("\x02S0211000") !=
                   std::string::npos;
      },
      [&] {
        QTimer::singleShot(100, &context, [] {
          if (shownStatusWindow()) shownStatusWindow()->btnDecline->click();
        });
      });
  char fileName[256] = {};
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 1), 3);
  EXPECT_STREQ(fileName, "");
  EXPECT_EQ(sim.uploadBytesSent(), 220u);

  sim.pressYes();
  uint8_t yes = 0;
  const std::size_t before = commands().size();
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Still there?", &yes), 0);
  EXPECT_EQ(yes, 1);
  // No send was lost: none of the prompt's frames had to be sent again.
  const std::vector<std::string> sent = commandsFrom(before);
  for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_NE(sent[i], sent[i - 1]) << i;
}

TEST_P(MxLinkTest, AnUnpluggedPadEndsTheWaitAtOnceAndInitWorksWhenItIsBack) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  std::thread puller([&] {
    sim.link().waitUntil([&] { return sim.shownForm() == model().FormYesNo; },
                         std::chrono::minutes(2));
    sim.link().unplug();
  });
  uint8_t yes = 0;
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Anyone?", &yes), kCommunicationError);
  // At once, not at the end of the two minutes the customer has.
  EXPECT_LT(platform::tickCount() - start, TMXDevice::kAnswerWaitMs / 4);
  puller.join();
  EXPECT_EQ(shownStatusWindow(), nullptr);

  sim.link().plugIn();
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  sim.pressYes();
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Back?", &yes), 0);
  EXPECT_EQ(yes, 1);
}

TEST_P(MxLinkTest, GarbageAndDamagedFramesAreRefusedAndTheAnswerStillComes) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  std::thread customer([&] {
    sim.link().waitUntil([&] { return sim.shownForm() == model().FormYesNo; },
                         std::chrono::minutes(2));
    sim.link().sendRaw("noise\x01\x7F\x03x", 50);
    sim.link().sendFrame("XEVT211" + std::string(model().FormYesNo), 80,
                         {sim::FrameFault::Kind::CorruptLrc});
  });
  uint8_t yes = 1;
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Sure?", &yes), 0);
  customer.join();
  EXPECT_EQ(yes, 0);  // the No event, once its intact copy came
  EXPECT_GE(sim.link().naksReceived(), 1);
}

TEST_P(MxLinkTest, APadThatNeverAnswersFailsInitWithinItsLimits) {
  FastTicks fast(20);
  sim.link().setSilent(true);
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_Init(0), kDeviceInitializationError);
  // Four sends of the reset, each waiting 3000 ms for its ACK; the bound leaves room for a
  // loaded machine but not for a wait without end.
  const uint32_t elapsed = platform::tickCount() - start;
  EXPECT_GE(elapsed, 4 * 3000u);
  EXPECT_LT(elapsed, 5 * 60000u);
  EXPECT_TRUE(
      sim.link().waitUntil([&] { return commands().size() >= 4; }, std::chrono::minutes(2)));
  EXPECT_EQ(commandsFrom(0), std::vector<std::string>(4, "72"));
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
}

// A pad that acknowledges every frame but answers nothing is not initialised: otherwise every
// later command would wait out its reply time.
TEST_P(MxLinkTest, APadThatAcknowledgesButNeverAnswersFailsInit) {
  FastTicks fast(20);
  sim.setMute(true);
  EXPECT_EQ(ex::PINDevice_Init(0), kDeviceInitializationError);
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(commandsFrom(0), (std::vector<std::string>{"72", idle()}));
  sim.setMute(false);
  EXPECT_EQ(ex::PINDevice_Init(0), 0);
}

// The idle show's call into a pad that has stopped answering: stopping the show interrupts the
// call, so the thread ends within the stop's bound instead of being left inside the sends.
TEST_P(MxLinkTest, AStopDuringNextSlideOnASilentPadEndsTheShowWithinItsBound) {
  Configure(GetParam(), 2);
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  WriteSlideShowSettings(name, {.startDelay = 1, .pause = 1, .enabled = true});
  struct ShowScope {
    explicit ShowScope(int32_t type) : type(type) {
      RegisterSlideShow(IdleSlideShowEntries());
      RegisterSlideDevice(type, DeviceObjectSlideDevice());
      SetSlideShowWait([](int32_t, const std::atomic<bool>&) {});  // no start delay, no pause
    }
    ~ShowScope() {
      StopSlideShow(type, false);
      RegisterSlideDevice(type, {});
      SetSlideShowWait({});
      RegisterSlideShow({});
    }
    int32_t type;
  } scope(GetParam());

  sim.link().setSilent(true);
  const std::size_t before = commands().size();
  StartSlideShow(GetParam(), -1, -1);
  // The thread is inside NextSlide once the pad has seen its first unanswered send.
  ASSERT_TRUE(
      sim.link().waitUntil([&] { return commands().size() > before; }, std::chrono::minutes(2)));
  const auto start = std::chrono::steady_clock::now();
  StopSlideShow(GetParam(), false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kSlideShowStopBound);
  // Ended, not left behind inside the call (a thread left behind keeps the show counted as
  // running, and the next start would get no thread).
  EXPECT_FALSE(IsSlideShowRunning());
  sim.link().setSilent(false);
}

}  // namespace
