// The serial link of the VeriFone device classes against the pad simulator on a real
// pseudo-terminal, with the real serial port and its reader thread.
#include "pinpad/core/link/verifone_serial_device.h"

#include <QObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <atomic>
#include <iostream>
#include <mutex>
#include <string_view>
#include <thread>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/test_helpers/serial_test_pad.h"
#include "platform/clock.h"

namespace {

using namespace pinpad;
using pinpad_test::FastTicks;
using pinpad_test::PadOnPort;
using pinpad_test::SerialTestPad;
using Kind = sim::FrameFault::Kind;

// Limit for what the pad side has yet to see. The reader thread writes its ACK outside the receive
// lock, so a test can already hold a reply whose ACK has not reached the pad.
constexpr auto kPadWait = std::chrono::milliseconds(5000);
const std::string kAck(1, ACK);
const std::string kNak(1, NAK);

class SerialLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so each body can rely on an open
    // link.
    ASSERT_EQ(device.InitPINPad(0), 0);  // the idle prompt went out and was acknowledged
    sim.pad.device().clearLog();
    // The idle prompt's frames stay in the pad's list, so their number is remembered and
    // received() skips them.
    before = sim.pad.receivedTexts().size();
  }
  void TearDown() override {
    if (HasFailure()) std::cerr << "pad log:\n" << sim.pad.hexLog();
  }

  // Frames the pad accepted since the test began.
  std::vector<std::string> received() {
    auto all = sim.pad.receivedTexts();
    // The min keeps the start of the range within the list should it ever be shorter than at
    // SetUp.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
  }
  bool frameWaiting() {
    return device.WithReceive([](RcvData& r) { return r.FrameComplete(); });
  }

  // Declared before the device, so it is destroyed after it: the device closes its port while the
  // pad's end still exists.
  PadOnPort sim;
  SerialTestPad device;
  std::size_t before = 0;
};

// Worked LRC, an XOR over the text and the ETX: 0x45 ^ 0x40 ^ 0x03 = 0x06 for "E@", and 0x56 ^
// 0x40 ^ 0x03 = 0x15 for "V@". A receiver that looked for handshakes before taking the byte after
// ETX as the LRC would misread both.
TEST_F(SerialLinkTest, FramesAreByteExactEvenWhenTheLrcLooksLikeAHandshake) {
  // "E@" has the LRC 0x06 (ACK), "V@" the LRC 0x15 (NAK), each right after the ETX.
  for (const std::string text : {"E@", "V@"}) {
    SCOPED_TRACE(text);
    sim.pad.device().clearLog();
    const int acks = sim.pad.acksReceived();
    sim.pad.scriptReply(text, {text});
    ASSERT_TRUE(device.SendPacket(BuildPacket(text), true));
    EXPECT_EQ(device.WaitForResponseText(1000), text);
    ASSERT_TRUE(sim.pad.waitUntil([&] { return sim.pad.acksReceived() == acks + 1; }, kPadWait));
    // Put together by hand, so that BuildFrame is itself checked before other tests use it to
    // state what they expect.
    const std::string frame = "\x02" + text + "\x03" + std::string(1, text == "E@" ? ACK : NAK);
    EXPECT_EQ(BuildFrame(text), frame);
    EXPECT_EQ(sim.toDevice(), frame + kAck);  // the command, then our ACK of the reply
    EXPECT_EQ(sim.toHost(), kAck + frame);
  }
  EXPECT_EQ(sim.pad.naksReceived(), 0);
  EXPECT_EQ(sim.pad.badFrames(), 0);
}

// Without a reply wanted, the four sends take at least 4 * 3000 = 12000 ms; with one, 4 * (3000 +
// 12000) = 60000 ms. Less would mean a wait was cut short, and twice as much or more that a wait
// overran.
TEST_F(SerialLinkTest, APadThatNeverAnswersGetsFourCopiesWithinTheLimits) {
  FastTicks fast(25);
  sim.pad.setSilent(true);
  struct Case {
    bool wantReply;
    uint32_t perSend;
  } cases[] = {{false, VeriFoneSerialDevice::kAckWaitMs},
               {true, VeriFoneSerialDevice::kAckWaitMs + VeriFoneSerialDevice::kReplyWaitMs}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wantReply);
    sim.pad.device().clearLog();
    const std::size_t had = received().size();
    const uint32_t start = platform::tickCount();
    EXPECT_FALSE(device.SendPacket(BuildPacket("S01"), c.wantReply));
    const uint32_t elapsed = platform::tickCount() - start;
    EXPECT_GE(elapsed, 4 * c.perSend);
    EXPECT_LT(elapsed, 2 * 4 * c.perSend);  // finite: nothing waits beyond its own limit
    ASSERT_TRUE(sim.pad.waitUntil([&] { return received().size() == had + 4; }, kPadWait));
    const std::string frame = BuildFrame("S01");
    // The copies are identical and nothing stands between them: the link writes no handshake of
    // its own while the pad is silent.
    EXPECT_EQ(sim.toDevice(), frame + frame + frame + frame);
  }
  EXPECT_EQ(sim.toHost(), "");
}

// The order on the line is copy, NAK, second copy, ACK, reply, ACK. The NAK ends the first send's
// waits, and only the accepted copy brings the scripted reply.
TEST_F(SerialLinkTest, APadThatNaksOnceTakesTheSecondCopyAndItsReplyComesAtOnce) {
  sim.pad.nakNextFrames(1);
  sim.pad.setAckDelayMs(20);  // the NAK arrives while the first copy's wait runs
  sim.pad.scriptReply("S01", {"00OK"});
  const uint32_t start = platform::tickCount();
  ASSERT_TRUE(device.SendPacket(BuildPacket("S01"), true));
  EXPECT_EQ(device.WaitForResponseText(2000), "00OK");
  // A refused copy gets no reply: the second copy went out without the reply wait.
  EXPECT_LT(platform::tickCount() - start, VeriFoneSerialDevice::kReplyWaitMs);
  EXPECT_EQ(received(), (std::vector<std::string>{"S01", "S01"}));
  ASSERT_TRUE(sim.pad.waitUntil([&] { return sim.pad.acksReceived() == 1; }, kPadWait));
  EXPECT_EQ(sim.toHost(), kNak + kAck + BuildFrame("00OK"));
  EXPECT_EQ(sim.toDevice(), BuildFrame("S01") + BuildFrame("S01") + kAck);
}

TEST_F(SerialLinkTest, ACorruptedReplyIsRefusedExactlyOnceAndOnlyTheGoodCopyIsRead) {
  const sim::FrameFault faults[] = {{Kind::CorruptLrc, 0}, {Kind::FlipByte, 3}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault.kind));
    sim.pad.device().clearLog();
    // Both faults run against the same pad, whose counters go on from one round to the next, so
    // each round compares with its own start.
    const int naks = sim.pad.naksReceived(), acks = sim.pad.acksReceived();
    sim.pad.queueReply({"00SECRET", 0, fault});
    ASSERT_TRUE(device.SendPacket(BuildPacket("S70"), true));
    EXPECT_EQ(device.WaitForResponseText(3000), "00SECRET");
    // Reading leaves the frame in the buffer, so a second wait finds the same text. The 0 stands
    // for the longest limit, but the wait ends at once because the frame is already there.
    EXPECT_EQ(device.WaitForResponseFields(0), "00SECRET");
    ASSERT_TRUE(sim.pad.waitUntil(
        [&] { return sim.pad.acksReceived() == acks + 1 && sim.pad.naksReceived() == naks + 1; },
        kPadWait));
    EXPECT_EQ(sim.toDevice(), BuildFrame("S70") + kNak + kAck);
  }
}

TEST_F(SerialLinkTest, ADamagedReplyThatIsNotSentAgainIsNeverRead) {
  FastTicks fast(10);
  // Otherwise the pad would answer the NAK with a good copy, as in the test before, and the waits
  // below would find it.
  sim.pad.setMaxResends(0);
  sim.pad.queueReply({"00DAMAGED", 0, {Kind::FlipByte, 4}});
  // No reply is asked for, so the send ends with the pad's ACK and the test itself sees the NAK go
  // out before it starts to wait.
  ASSERT_TRUE(device.SendPacket(BuildPacket("S70"), false));
  ASSERT_TRUE(sim.pad.waitUntil([&] { return sim.pad.naksReceived() == 1; }, kPadWait));
  EXPECT_EQ(device.WaitForResponseText(1000), std::nullopt);
  EXPECT_EQ(device.WaitForPacketBurst(500, false), std::nullopt);
}

TEST_F(SerialLinkTest, GarbageBetweenFramesIsDroppedAndEveryFrameIsAcknowledged) {
  FastTicks fast(10);
  // One command brings two frames with stray bytes before and between them. None of the stray
  // bytes is an STX, so the link has to skip them without a NAK and still find the start of the
  // second frame.
  sim.pad.setHandler([](sim::VeriFonePadSim& p, const std::string& text) {
    if (text != "S00") return false;
    p.sendRaw("zz\x7F\xFF");
    p.sendFrame("S020001A");
    p.sendRaw(
        "\x1C"
        "junk"
        "\x04");
    p.sendFrame("S020002B");
    return true;
  });
  ASSERT_TRUE(device.SendPacket(BuildPacket("S00"), true));
  // With keepTimer true, quiet that passed before the call counts as well, since both frames may
  // have arrived while SendPacket was still waiting.
  auto frames = device.WaitForPacketBurst(2000, true);
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(*frames, (std::vector<std::string>{BuildFrame("S020001A"), BuildFrame("S020002B")}));
  ASSERT_TRUE(sim.pad.waitUntil([&] { return sim.pad.acksReceived() == 2; }, kPadWait));
  EXPECT_EQ(sim.pad.naksReceived(), 0);
}

TEST_F(SerialLinkTest, AReplyOfZeroIsAReplyAndNoReplyIsNothing) {
  sim.pad.queueReply({"0"});
  ASSERT_TRUE(device.SendPacket(BuildPacket("S01"), true));
  // The optional keeps the answer "0" apart from no answer, so a caller must test whether there is
  // a value and not what it says.
  EXPECT_EQ(device.WaitForResponseText(1000), std::optional<std::string>("0"));

  FastTicks fast(20);
  // This send empties the receive buffer. Without that, the "0" of the first exchange would still
  // be there for the two waits below.
  ASSERT_TRUE(device.SendPacket(BuildPacket("S02"), false));
  EXPECT_EQ(device.WaitForResponseText(1000), std::nullopt);
  EXPECT_EQ(device.WaitForResponseFields(1000), std::nullopt);
}

TEST_F(SerialLinkTest, WaitsWithoutALimitOfTheirOwnStillEnd) {
  FastTicks fast(2000);
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(device.WaitForResponseText(0), std::nullopt);
  // A time-out of 0 means kLongestWaitMs and neither an immediate return nor an endless wait.
  EXPECT_GE(platform::tickCount() - start, kLongestWaitMs);
  EXPECT_EQ(device.WaitForPacketBurst(0, false), std::nullopt);
}

TEST_F(SerialLinkTest, APacketBurstCountsAFrameCompletedBeforeTheCallAsTheStartOfTheQuiet) {
  FastTicks fast(10);
  sim.pad.sendFrame("EVENT");
  // The frame has to be complete before the burst wait starts; otherwise the test would only show
  // a frame that arrives during the wait.
  ASSERT_TRUE(platform::pumpingWait([&] { return frameWaiting(); }, 5000, 1));
  // The 500 ms are raised to 2000, which leaves room for the 1000 ms of quiet counted from this
  // call. No further byte arrives, so a wait that needed one to start the quiet would end with
  // nothing.
  auto frames = device.WaitForPacketBurst(500, false);
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(*frames, std::vector<std::string>{BuildFrame("EVENT")});

  // Nothing at all: the limit is raised to 2000 ms and the answer is nothing.
  device.ResetReceiveState();
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(device.WaitForPacketBurst(500, false), std::nullopt);
  EXPECT_GE(platform::tickCount() - start, VeriFoneSerialDevice::kBurstMinimumMs);
}

TEST_F(SerialLinkTest, CancelDuringTheAcknowledgementWaitSendsNoFurtherCopy) {
  sim.pad.setSilent(true);
  TfrmPINPadStatus form;
  form.LayoutCardSwipe();
  device.StatusForm = &form;
  QObject context;
  // SendPacket blocks this thread, so the click is arranged beforehand. It comes once the pad
  // holds the first copy, while the link waits for an ACK that the silent pad will not send.
  pinpad_test::actWhen(
      &context, [&] { return received().size() == 1; }, [&] { form.btnCancel->click(); });
  const uint32_t start = platform::tickCount();
  EXPECT_FALSE(device.SendPacket(BuildPacket("S01"), true));
  EXPECT_LT(platform::tickCount() - start, VeriFoneSerialDevice::kAckWaitMs);
  EXPECT_EQ(form.KeyCode, kKeyCancel);
  EXPECT_TRUE(device.StatusFormCancelled());
  // No copy follows, now or later.
  EXPECT_FALSE(
      sim.pad.waitUntil([&] { return received().size() > 1; }, std::chrono::milliseconds(300)));
  EXPECT_EQ(sim.toDevice(), BuildFrame("S01"));
  // The form is a local and is destroyed before the fixture's device, which must not keep a
  // pointer to it.
  device.StatusForm = nullptr;
}

TEST_F(SerialLinkTest, NothingIsSentWhileACommunicationErrorIsRecorded) {
  device.CommError = true;
  EXPECT_FALSE(device.SendPacket(BuildPacket("S01"), true));
  // The recorded error stops a bare handshake too, not only framed packets.
  EXPECT_FALSE(device.SendPacket(std::string(1, ACK), false));
  device.CommError = false;
  ASSERT_TRUE(device.SendPacket(BuildPacket("S02"), false));
  EXPECT_EQ(received(), std::vector<std::string>{"S02"});
  // Only S02 is on the line: the refused sends were not kept to go out later.
  EXPECT_EQ(sim.toDevice(), BuildFrame("S02"));
}

TEST_F(SerialLinkTest, AHandshakeIsWrittenOnceAndLeavesTheReceivedFrame) {
  sim.pad.sendFrame("KEEP");
  ASSERT_TRUE(platform::pumpingWait([&] { return frameWaiting(); }, 5000, 1));
  ASSERT_TRUE(sim.pad.waitUntil([&] { return sim.pad.acksReceived() == 1; }, kPadWait));
  // A bare handshake skips the fresh receive buffer that a packet gets; emptying it here would
  // lose KEEP.
  EXPECT_TRUE(device.SendPacket(std::string(1, NAK), false));
  EXPECT_TRUE(device.ReplyAckNak(std::string(1, ACK)));
  EXPECT_FALSE(device.ReplyAckNak("X"));
  ASSERT_TRUE(sim.pad.waitUntil([&] { return sim.pad.acksReceived() == 2; }, kPadWait));
  // The first ACK is the link's own answer to KEEP, the other two bytes are those asked for above,
  // and the refused "X" left no trace.
  EXPECT_EQ(sim.toDevice(), kAck + kNak + kAck);
  EXPECT_EQ(device.WaitForResponseText(100), "KEEP");
}

// A receive filter that makes the three bytes after a ':' plain data, as a driver's filter does
// for the raw payload of an upload.
class PayloadPad : public SerialTestPad {
 public:
  ~PayloadPad() override { ComPort.SetOpen(false); }
  // Runs on the reader thread under the receive lock, which also guards left_. The ':' itself
  // gives false and is handled as usual; only the three characters after it give true.
  bool FilterReceivedChar(char c) override {
    if (left_ > 0) {
      --left_;
      return true;
    }
    if (c == ':') left_ = 3;
    return false;
  }

 private:
  int left_ = 0;
};

TEST(SerialLinkFilter, FilteredBytesAreFrameDataNotHandshakesOrFrameEnds) {
  PadOnPort sim;
  PayloadPad device;
  ASSERT_EQ(device.InitPINPad(0), 0);
  device.ResetReceiveState();
  // As after a command's send: the frame is awaited even if it comes before the wait starts.
  device.WithReceive([](RcvData& r) {
    r.ReplyAwaited = true;
    return true;
  });
  // The three bytes after the ':' are ETX, ACK and NAK. Unfiltered, the ETX would end the frame
  // early and the next byte would be taken as its LRC.
  const std::string payload = std::string("P:") + ETX + ACK + NAK + "Z";
  sim.pad.sendFrame(payload);
  FastTicks fast(10);
  auto frames = device.WaitForPacketBurst(3000, false);
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(*frames, std::vector<std::string>{BuildFrame(payload)});
  // The ACK and NAK inside the payload must not set the handshake flags, or a send that is waiting
  // could take them for the pad's answer.
  EXPECT_FALSE(device.WithReceive([](RcvData& r) { return r.AckFlag || r.NakFlag; }));
  ASSERT_TRUE(sim.pad.waitUntil([&] { return sim.pad.acksReceived() == 1; }, kPadWait));
  EXPECT_EQ(sim.pad.naksReceived(), 0);
}

TEST_F(SerialLinkTest, AfterTheCableIsPulledTheLinkGivesUpAtOnceAndWritesNothing) {
  sim.pad.scriptReply("S95", {"LATE", 5000});
  // GetDeviceMID blocks the test's thread, so another one pulls the cable, once the command has
  // arrived and while its reply is still 5000 ms away.
  std::thread puller([&] {
    sim.pad.waitUntil([&] { return received().size() == 1; }, kPadWait);
    sim.pad.unplug();
  });
  std::string mid;
  const uint32_t start = platform::tickCount();
  // 2 is the communication error that Failure() gives for a port that no longer works, as opposed
  // to 4 for a failed function.
  EXPECT_EQ(device.GetDeviceMID(&mid), 2);
  EXPECT_LT(platform::tickCount() - start, 5000u);
  puller.join();
  EXPECT_EQ(mid, "");
  EXPECT_FALSE(device.SendPacket(BuildPacket("S01"), true));
  EXPECT_EQ(device.ClosePINPad(), 0);
  EXPECT_FALSE(device.ComPort.Open());
}

TEST_F(SerialLinkTest, APortThatHungUpIsOpenedAnewByTheNextInit) {
  sim.pad.unplug();
  // The hang-up is noticed some time after the unplug. Going on before it is recorded would let
  // the next InitPINPad run against a port that still looks sound.
  ASSERT_TRUE(
      platform::pumpingWait([&] { return device.ComPort.LastError().has_value(); }, 5000, 1));
  sim.pad.plugIn();
  device.Initialized = false;  // as for an object whose initialisation is asked again
  ASSERT_EQ(device.InitPINPad(0), 0);
  EXPECT_FALSE(device.ComPort.LastError());
  sim.pad.queueReply({"00AGAIN"});
  std::string mid;
  EXPECT_EQ(device.GetDeviceMID(&mid), 0);
  EXPECT_EQ(mid, "00AGAIN");
}

TEST(SerialLinkOpen, APortThatCannotOpenGivesSevenAndNothingShown) {
  // No PadOnPort exists here to name the port, so the test sets the variable itself and removes it
  // at the end for the tests that follow.
  setenv(PadOnPort::variable().c_str(), "/nonexistent/pad", 1);
  SerialTestPad device;
  TfrmPINPadStatus form;
  form.LayoutInitializing("Test Pad");
  device.StatusForm = &form;
  EXPECT_EQ(device.InitPINPad(0), 7);
  EXPECT_FALSE(device.Initialized);
  // The link was never up, so no communication error is recorded and the form keeps its text. The
  // next test gets the same 7 but with CommError set.
  EXPECT_FALSE(device.CommError);
  EXPECT_EQ(form.lblStatus->text().toStdString(), "Initializing Test Pad...");
  EXPECT_FALSE(form.isVisible());
  device.StatusForm = nullptr;
  unsetenv(PadOnPort::variable().c_str());
}

TEST(SerialLinkOpen, APadThatDoesNotAnswerTheIdlePromptIsACommunicationError) {
  FastTicks fast(50);
  PadOnPort sim;
  sim.pad.setSilent(true);
  SerialTestPad device;
  TfrmPINPadStatus form;
  form.LayoutInitializing("Test Pad");
  device.StatusForm = &form;
  EXPECT_EQ(device.InitPINPad(0), 7);
  EXPECT_TRUE(device.CommError);
  EXPECT_FALSE(device.Initialized);
  EXPECT_EQ(form.lblStatus->text().toStdString(), "Error communicating with PIN Pad");
  // The form was declared after the device and so is destroyed first; the pointer has to go before
  // that.
  device.StatusForm = nullptr;
  // The object sends nothing more.
  sim.pad.setSilent(false);
  const std::size_t sent = sim.pad.receivedTexts().size();
  // The pad would answer again by now, so the refusal can only come from the recorded CommError.
  EXPECT_FALSE(device.SendPacket(BuildPacket("S01"), false));
  EXPECT_EQ(sim.pad.receivedTexts().size(), sent);
}

// Every line the link hands the trace sink while it lives.
class TraceLines {
 public:
  // The listener is a static function, so the lines and their mutex are static too. They outlive
  // the object and are not emptied between instances. The mutex is needed because the reader
  // thread may trace while the test reads.
  TraceLines() { SetTraceListenerForTest(&TraceLines::Add); }
  ~TraceLines() { SetTraceListenerForTest(nullptr); }
  static std::string All() {
    std::lock_guard lock(mutex());
    std::string all;
    for (const auto& line : lines()) all += line + "\n";
    return all;
  }

 private:
  static void Add(std::string_view line) {
    std::lock_guard lock(mutex());
    lines().emplace_back(line);
  }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> all;
    return all;
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
};

TEST_F(SerialLinkTest, NoCardDataPINBlockOrMACDataReachesTheTraceSink) {
  TraceLines trace;
  const std::string track2 = "4111111111111111=25121010000000000000";
  sim.pad.scriptReply("Z62", {"00" + track2});
  // The text has 4 + 16 + 1 + 16 + 1 + 8 = 46 characters; STX, ETX and LRC make the 49 bytes
  // expected in the trace. The literal is split after each \x1C because a hex escape would swallow
  // the digits that follow.
  ASSERT_TRUE(device.SendPacket(BuildPacket("Z62.4111111111111111\x1C"
                                            "1234567890ABCDEF\x1C"
                                            "7F3A9C21"),
                                true));
  EXPECT_EQ(device.WaitForResponseText(3000), "00" + track2);
  sim.pad.scriptReply("S70", {"0012345678ABCDEF0011"});  // a PIN block in the reply
  ASSERT_TRUE(device.SendPacket(BuildPacket("S70"), true));
  EXPECT_EQ(device.WaitForResponseText(3000), "0012345678ABCDEF0011");
  ASSERT_TRUE(sim.pad.waitUntil([&] { return sim.pad.acksReceived() >= 2; }, kPadWait));

  const std::string all = TraceLines::All();
  EXPECT_NE(all.find("<SND> Z (49 bytes)"), std::string::npos) << all;
  // Fragments are searched for as well as whole values, so that a partly masked number in the
  // trace would also be found.
  for (const std::string secret :
       {"4111", "1111", "=2512", "1234567890ABCDEF", "7F3A9C21", "12345678ABCDEF"})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in\n" << all;
}

// Writes at least `total` bytes of `pattern` to the host in large chunks, as a runaway pad
// would; the number of patterns written.
std::size_t Flood(PadOnPort& sim, const std::string& pattern, std::size_t total) {
  // Holds whole patterns only, so no frame is cut at a chunk's end. The pattern must not be empty,
  // or the chunk would never grow.
  std::string chunk;
  while (chunk.size() < 256 * 1024) chunk += pattern;
  std::size_t patterns = 0;
  // Rounds up to whole chunks. For a 1006-byte frame a chunk is 261 frames or 262566 bytes, so
  // half of kFlood takes 100 chunks and gives 26100 frames.
  for (std::size_t sent = 0; sent < total; sent += chunk.size()) {
    if (!sim.pad.device().send(chunk)) break;
    patterns += chunk.size() / pattern.size();
    sim.pad.device().clearLog();  // the simulator's own log would hold the flood
  }
  return patterns;
}

// A device class's own limits: a burst the link has room for is kept whole; a frame beyond the
// limits is dropped and the pad never receives an acknowledgement for it.
TEST_F(SerialLinkTest, TheFamilysLimitsBoundABurstAndAFrameBeyondThemIsNeverAcknowledged) {
  device.SetFrameLimits({.maxFrameBytes = 64, .maxFrames = 3, .maxHeldBytes = 1000});
  ASSERT_TRUE(device.SendPacket(BuildPacket("S70"), false));
  const int acks = sim.pad.acksReceived();
  std::string burst;
  // Each of these frames is 7 bytes, far below the other limits, so the limit of three frames
  // decides: S021 to S023 stay, S024 and S025 are dropped.
  for (int i = 1; i <= 5; ++i) burst += BuildFrame("S02" + std::to_string(i));
  burst += BuildFrame(std::string(70, 'L'));  // longer than a frame may be
  ASSERT_TRUE(sim.pad.device().send(burst));
  const auto quiet = [&] {
    return device.WithReceive([](RcvData& r) { return r.QuietTime() >= 500; });
  };
  ASSERT_TRUE(sim.pad.waitUntil(quiet, kPadWait));
  const RcvData held = device.WithReceive([](RcvData& r) { return r; });
  // TakeFrames runs on a second copy, so the counters checked below are as the link left them.
  RcvData copy = held;
  const std::vector<std::string> frames = copy.TakeFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2], BuildFrame("S023"));
  // The overlong frame is not among these two; it shows in DroppedBytes instead.
  EXPECT_EQ(held.DroppedFrames, 2u);
  EXPECT_GT(held.DroppedBytes, 70u);
  EXPECT_EQ(sim.pad.acksReceived(), acks + 3);
}

TEST_F(SerialLinkTest, FloodsOfFiftyMegabytesStayWithinTheBoundsAndEveryWaitEnds) {
  constexpr std::size_t kFlood = 50u << 20;
  constexpr auto kDrain = std::chrono::milliseconds(240000);
  const FrameLimits limits;
  // The most the link may hold: its completed frames plus the one still being received.
  const std::size_t bound = limits.maxHeldBytes + limits.maxFrameBytes;
  // Returns a copy made under the lock, so TakeFrames on the result leaves the link's own buffer
  // as it is.
  const auto counters = [&] { return device.WithReceive([](RcvData& r) { return r; }); };

  // Frames while a command waits: the list keeps its bound, the rest is dropped and counted.
  ASSERT_TRUE(device.SendPacket(BuildPacket("S70"), false));
  const std::string frame = BuildFrame("S02" + std::string(1000, 'F'));
  std::size_t sent = Flood(sim, frame, kFlood / 2);
  // Once the link has read it all (the line quiet), the list holds its bound and the rest is
  // dropped and counted.
  const auto quiet = [&] { return counters().QuietTime() >= 3000; };
  ASSERT_TRUE(sim.pad.waitUntil(quiet, kDrain));
  EXPECT_EQ(counters().TakeFrames().size(), limits.maxFrames);
  EXPECT_GE(counters().DroppedFrames, sent - limits.maxFrames);
  device.WaitForResponseText(100);  // ends within its limit after the flood

  // Then frames nobody waits for: acknowledged and discarded.
  device.ResetReceiveState();
  // The counter runs on from earlier traffic, so only its growth during this flood is compared.
  const uint64_t discardedBefore = counters().DiscardedFrames;
  sent = Flood(sim, frame, kFlood / 2);
  ASSERT_TRUE(sim.pad.waitUntil(quiet, kDrain));
  EXPECT_GE(counters().DiscardedFrames - discardedBefore, sent);
  RcvData after = counters();
  EXPECT_LE(after.PeakHeldBytes, bound);
  EXPECT_EQ(after.Frames.size(), 0u);
  EXPECT_FALSE(after.FrameComplete());

  // 50 MB without an end of frame: dropped as it grows; the waits end at their limits meanwhile.
  ASSERT_TRUE(device.SendPacket(BuildPacket("S71"), false));
  const uint64_t droppedBefore = counters().DroppedBytes;
  std::atomic<bool> flooding{true};
  std::thread noEnd([&] {
    // Each pattern is 4096 bytes, an STX and no ETX, so no frame ever completes. The flood runs on
    // its own thread so that waits can be timed while it arrives.
    Flood(sim, STX + std::string(4095, 'x'), kFlood);
    flooding = false;
  });
  int waits = 0;
  while (flooding) {
    const uint32_t start = platform::tickCount();
    EXPECT_EQ(device.WaitForResponseText(200), std::nullopt);
    // The 10000 ms are slack for a loaded machine; the point is that steady input does not keep a
    // wait alive.
    EXPECT_LT(platform::tickCount() - start, 200u + 10000u);
    ++waits;
  }
  noEnd.join();
  EXPECT_GE(waits, 1);
  ASSERT_TRUE(sim.pad.waitUntil(quiet, kDrain));
  // Up to `bound` bytes may still be held, so that much may be absent from the dropped count.
  EXPECT_GE(counters().DroppedBytes - droppedBefore, kFlood - bound);
  after = counters();
  EXPECT_LE(after.PeakHeldBytes, bound);
  // No completed frame can be held after this flood, which leaves at most one unfinished frame.
  EXPECT_LE(after.HeldBytes(), limits.maxFrameBytes);
  // The link still works.
  sim.pad.queueReply({"00OK"});
  ASSERT_TRUE(device.SendPacket(BuildPacket("S01"), true));
  EXPECT_EQ(device.WaitForResponseText(3000), "00OK");
}

}  // namespace
