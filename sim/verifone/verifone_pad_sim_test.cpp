// The real serial port and receive buffer against the pad simulator on a real pseudo-terminal.
#include "sim/verifone/verifone_pad_sim.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>

#include "pinpad/core/link/verifone_protocol.h"
#include "platform/clock.h"
#include "platform/pumping_wait.h"
#include "platform/serial_port.h"

namespace {

using pinpad::ACK;
using pinpad::BuildFrame;
using pinpad::NAK;
using pinpad::RcvData;
using Direction = sim::PtyDevice::Direction;
using Kind = sim::FrameFault::Kind;

// HostLink opens this COM number and SetUp maps it by the name KEL_SERIAL_COM4, so the two must
// change together.
constexpr int kVerifoneCom = 4;
constexpr auto kPadWait = std::chrono::milliseconds(5000);

// The host's side of the link, wired the way the device layer wires it: the port's handler runs
// every received byte through the receive buffer under one lock and writes back ACK or NAK.
class HostLink {
 public:
  // The handler captures `this`, so a HostLink must stay where it was built. The port is only
  // configured here; SetUp opens it once the pad's path is mapped.
  HostLink() {
    port.SetComNumber(kVerifoneCom);
    port.SetBaud(115200);
    port.SetOnTriggerAvail([this](std::size_t count) { onAvail(count); });
  }

  void write(std::string_view bytes) { port.PutString(bytes); }
  // A new exchange, as a send of the link begins one.
  void clear() {
    // Flags and frames left from the last exchange would satisfy the next waitFor at once.
    std::lock_guard lock(mutex);
    rcv.ClearReceive();
  }
  // Runs `f` on the buffer under the lock and hands back its result. The mutex is not recursive,
  // so `f` must not call with, clear or waitFor.
  template <typename F>
  auto with(F&& f) {
    std::lock_guard lock(mutex);
    return f(rcv);
  }
  // The lock is taken for each check and released in between, so onAvail can go on filling the
  // buffer while the test waits.
  bool waitFor(const std::function<bool(RcvData&)>& done, uint32_t timeoutMs = 5000) {
    return platform::pumpingWait([&] { return with(done); }, timeoutMs, 1);
  }

  platform::SerialPort port;

 private:
  // The reply is written before the lock is released, so a test that sees a complete frame through
  // with() knows the host's ACK has been handed to the port. The pad may not have read it yet,
  // which is why tests also wait on pad.acksReceived().
  void onAvail(std::size_t count) {
    std::lock_guard lock(mutex);
    for (char c : port.ReadAvailable(count)) {
      if (auto reply = pinpad::HandleReceivedChar(rcv, c, false))
        port.PutString(std::string(1, *reply));
    }
  }

  std::mutex mutex;
  RcvData rcv;
};

// `pad` is declared before `host`, so the pseudo-terminal exists before the port does and outlives
// it.
class PadSimTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("KEL_SERIAL_COM4", pad.linkPath().c_str(), 1);
    host.port.SetOpen(true);
  }
  // Closes the port while HostLink is still whole: its handler uses `mutex` and `rcv`, which are
  // destroyed before `port` is.
  void TearDown() override {
    host.port.SetOpen(false);
    unsetenv("KEL_SERIAL_COM4");
    if (HasFailure()) std::cerr << "pad log:\n" << pad.hexLog();
  }

  std::string toDevice() { return pad.device().bytes(Direction::ToDevice); }
  std::string toHost() { return pad.device().bytes(Direction::ToHost); }

  sim::VeriFonePadSim pad;
  HostLink host;
};

// The LRC is the XOR of the text and the ETX: 0x45 ^ 0x40 ^ 0x03 = 0x06 for "E@", and 0x56 ^ 0x40
// ^ 0x03 = 0x15 for "V@". A parser that looked for handshakes inside a frame would count these
// bytes as an ACK and a NAK.
TEST_F(PadSimTest, FramesTravelByteExactIncludingLrcBytesThatLookLikeHandshakes) {
  // "E@" frames with the LRC 0x06 (ACK), "V@" with 0x15 (NAK).
  pad.scriptReply("E@", {"E@"});
  pad.scriptReply("V@", {"V@"});
  for (const char* text : {"E@", "V@"}) {
    SCOPED_TRACE(text);
    host.clear();
    host.write(BuildFrame(text));
    ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.AckFlag && r.FrameComplete(); }));
    host.with([&](RcvData& r) {
      EXPECT_EQ(r.Buffer, BuildFrame(text));
      EXPECT_EQ(r.ExtractPrintable(), text);
      EXPECT_FALSE(r.NakFlag);
      return 0;
    });
  }
  // The host's last ACK may still be on its way when its own buffer is complete; the logs are
  // compared once the pad has counted it.
  ASSERT_TRUE(pad.waitUntil([&] { return pad.acksReceived() == 2; }, kPadWait));
  // The literals are split after \x02 where an E follows, because E is a hex digit and would be
  // read as part of the escape. V is not, so "\x02V@" can stay whole.
  EXPECT_EQ(toDevice(),
            "\x02"
            "E@\x03\x06"
            "\x06"
            "\x02V@\x03\x15"
            "\x06");
  EXPECT_EQ(toHost(),
            "\x06"
            "\x02"
            "E@\x03\x06"
            "\x06"
            "\x02V@\x03\x15");
  EXPECT_EQ(pad.receivedTexts(), (std::vector<std::string>{"E@", "V@"}));
  EXPECT_EQ(pad.naksReceived(), 0);
  EXPECT_EQ(pad.badFrames(), 0);
}

TEST_F(PadSimTest, ACorruptedCommandGetsExactlyOneNakAndNoReply) {
  pad.queueReply({"00ANSWER"});
  std::string bad = BuildFrame("S95");
  // The last byte is the LRC. For "S95" it goes from 0x5C to 0x1C, while text and ETX stay intact.
  bad.back() ^= 0x40;
  host.write(bad);
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.NakFlag; }));
  ASSERT_TRUE(pad.waitUntil([&] { return pad.badFrames() == 1; }, kPadWait));
  EXPECT_TRUE(pad.receivedTexts().empty());
  // A single NAK and nothing else: the refused frame did not use up the queued reply, which the
  // intact copy gets below.
  EXPECT_EQ(toHost(), std::string(1, NAK));

  // Sent again intact, the command is acknowledged and answered.
  host.clear();
  host.write(BuildFrame("S95"));
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.AckFlag && r.FrameComplete(); }));
  EXPECT_EQ(host.with([](RcvData& r) { return r.ExtractPrintable(); }), "00ANSWER");
  EXPECT_EQ(toHost(), "\x15\x06" + BuildFrame("00ANSWER"));
}

// A reply damaged on the line is refused exactly once; the pad sends it again and only the intact
// copy is ever readable.
TEST_F(PadSimTest, ACorruptedReplyIsRefusedOnceAndTheGoodOneFollows) {
  // Index 3 is the 'S' of "00SECRET" (0 is the STX, 1 and 2 the zeros). Its lowest bit flipped
  // makes it 'R', so the LRC that was sent no longer fits the text.
  const sim::FrameFault faults[] = {{Kind::CorruptLrc, 0}, {Kind::FlipByte, 3}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault.kind));
    pad.device().clearLog();
    // clearLog empties the byte log, but the counters run on over both passes, so each pass
    // compares with its own starting values.
    int naksBefore = pad.naksReceived(), acksBefore = pad.acksReceived();
    pad.queueReply({"00SECRET", 0, fault});
    host.clear();
    host.write(BuildFrame("S70"));
    // The host's ACK can only follow the good copy, so once it is counted the NAK before it has
    // been counted too.
    ASSERT_TRUE(pad.waitUntil([&] { return pad.acksReceived() == acksBefore + 1; }, kPadWait));
    EXPECT_EQ(pad.naksReceived(), naksBefore + 1);
    host.with([&](RcvData& r) {
      EXPECT_TRUE(r.AckFlag);
      EXPECT_EQ(r.ExtractPrintable(), "00SECRET");
      EXPECT_EQ(r.TakeFrames(), std::vector<std::string>{BuildFrame("00SECRET")});
      return 0;
    });
    // The host sends the command once. The NAK makes the pad repeat its reply; the command itself
    // is not repeated.
    EXPECT_EQ(toDevice(), BuildFrame("S70") + NAK + ACK);
    std::string damaged = BuildFrame("00SECRET");
    if (fault.kind == Kind::CorruptLrc)
      damaged.back() ^= 0x01;
    else
      damaged[3] ^= 0x01;
    // The damaged copy is rebuilt here by hand, one flipped bit in the LRC or in byte 3, so the
    // log shows exactly which bytes went out before the intact ones.
    EXPECT_EQ(toHost(), ACK + damaged + BuildFrame("00SECRET"));
  }
}

TEST_F(PadSimTest, GarbageBetweenFramesIsIgnoredBothWays) {
  pad.sendFrame("FIRST");
  pad.sendRaw("zz\x7F\xFF\x1C");
  pad.sendFrame("SECOND");
  ASSERT_TRUE(pad.waitUntil([&] { return pad.acksReceived() == 2; }, kPadWait));
  EXPECT_EQ(pad.naksReceived(), 0);
  // Both frames are kept in order, while ExtractPrintable gives the text of the latest one.
  host.with([](RcvData& r) {
    EXPECT_EQ(r.ExtractPrintable(), "SECOND");
    EXPECT_EQ(r.TakeFrames(),
              (std::vector<std::string>{BuildFrame("FIRST"), BuildFrame("SECOND")}));
    return 0;
  });

  host.write("noise");
  host.write(BuildFrame("S01"));
  ASSERT_TRUE(pad.waitUntil([&] { return pad.receivedTexts().size() == 1; }, kPadWait));
  EXPECT_EQ(pad.strayBytes(), "noise");
  EXPECT_EQ(pad.receivedTexts()[0], "S01");
  EXPECT_TRUE(host.waitFor([](RcvData& r) { return r.AckFlag; }));
}

TEST_F(PadSimTest, APadThatNaksOnceAcceptsTheSecondCopy) {
  // The refusal is for a frame whose LRC is right, so this shows the host's handling of a NAK
  // without any damage on the line.
  pad.nakNextFrames(1);
  host.write(BuildFrame("S01"));
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.NakFlag; }));
  EXPECT_FALSE(host.with([](RcvData& r) { return r.AckFlag; }));
  host.clear();
  host.write(BuildFrame("S01"));
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.AckFlag; }));
  EXPECT_EQ(toHost(), "\x15\x06");
  // Both copies are listed, because the pad records each frame with a right LRC, even one it was
  // told to refuse.
  EXPECT_EQ(pad.receivedTexts(), (std::vector<std::string>{"S01", "S01"}));
}

TEST_F(PadSimTest, ASilentPadNeverAnswers) {
  // A scope object, so the tick scale goes back to 1.0 even when an ASSERT leaves the test early.
  struct FastTicks {
    FastTicks() { platform::setTickScaleForTest(10.0); }  // the 3000 ms wait in about 300 ms
    ~FastTicks() { platform::setTickScaleForTest(1.0); }
  } fast;
  pad.setSilent(true);
  pad.queueReply({"NEVER"});
  host.write(BuildFrame("S01"));
  // Shows that the frame did arrive, so the silence measured next is the pad's choice and not a
  // lost command.
  ASSERT_TRUE(pad.waitUntil([&] { return pad.receivedTexts().size() == 1; }, kPadWait));
  EXPECT_FALSE(host.waitFor([](RcvData& r) { return r.AckFlag || r.NakFlag; }, 3000));
  EXPECT_EQ(toHost(), "");
  // A pad that does not answer is no port error; only the missing flags tell the host.
  EXPECT_FALSE(host.port.LastError());
}

TEST_F(PadSimTest, RepliesComeFromTheHandlerThenScriptsByPrefixThenTheQueueInOrder) {
  // With the ACK 20 ms late, a handler frame timed from the moment of the call would overtake it.
  // The expected bytes below have the ACK first.
  pad.setAckDelayMs(20);
  pad.setHandler([](sim::VeriFonePadSim& p, const std::string& text) {
    if (text.rfind("XEVT", 0) != 0) return false;
    p.sendFrame("ECHO " + text.substr(4));  // after the ACK, though the ACK is delayed
    p.sendFrame("DONE");
    return true;
  });
  pad.scriptReply("S95", {"00SERIAL"});
  pad.queueReply({"A"});
  pad.queueReply({"B"});

  // "S01" matches no handler or script and takes "A" from the queue. "S95", FS, "1" begins with
  // the scripted prefix and leaves the queue alone, so "S02" still gets "B". After that the queue
  // is empty and "S03" gets an ACK only. The FS and the "1" are separate literals because "\x1C1"
  // would be one escape.
  struct Step {
    std::string command;
    std::vector<std::string> replies;
  } steps[] = {
      {"XEVT42", {"ECHO 42", "DONE"}},
      {"S01", {"A"}},
      {"S95\x1C"
       "1",
       {"00SERIAL"}},
      {"S02", {"B"}},
      {"S03", {}},
      {"S95", {}},  // its one script is used up
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    pad.device().clearLog();
    int acks = pad.acksReceived();
    host.clear();
    host.write(BuildFrame(step.command));
    ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.AckFlag; }));
    // The host ACKs each reply, so the count rises by the number of replies: two for "XEVT42",
    // none for "S03".
    ASSERT_TRUE(pad.waitUntil(
        [&] { return pad.acksReceived() == acks + static_cast<int>(step.replies.size()); },
        kPadWait));
    std::string expected(1, ACK);
    for (const auto& r : step.replies) expected += BuildFrame(r);
    EXPECT_EQ(toHost(), expected);
    auto frames = host.with([](RcvData& r) { return r.TakeFrames(); });
    ASSERT_EQ(frames.size(), step.replies.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
      EXPECT_EQ(frames[i], BuildFrame(step.replies[i]));
  }
}

TEST_F(PadSimTest, ADroppedReplyNeverComesAndTheNextOneDoes) {
  // The dropped reply still counts as given: "S01" uses it up, and "S02" gets the next one in the
  // queue.
  pad.queueReply({"LOST", 0, {Kind::Drop, 0}});
  pad.queueReply({"FOUND"});
  host.write(BuildFrame("S01"));
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.AckFlag; }));
  host.clear();
  host.write(BuildFrame("S02"));
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.FrameComplete(); }));
  EXPECT_EQ(host.with([](RcvData& r) { return r.ExtractPrintable(); }), "FOUND");
  EXPECT_EQ(toHost(), "\x06\x06" + BuildFrame("FOUND"));
}

TEST_F(PadSimTest, AnAnswerWaitsForTheHostToListenAndOtherSendsPassIt) {
  // Atomic, because the pad's thread reads it while the test sets it.
  std::atomic<bool> listening{false};
  pad.setHostListening([&] { return listening.load(); });
  pad.setHandler([](sim::VeriFonePadSim& p, const std::string& text) {
    if (text == "S01")
      p.sendAnswer("ANSWER");
    else
      p.sendFrame("OTHER");
    return true;
  });
  host.write(BuildFrame("S01"));
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.AckFlag; }));
  host.clear();
  host.write(BuildFrame("S02"));
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.FrameComplete(); }));
  EXPECT_EQ(host.with([](RcvData& r) { return r.ExtractPrintable(); }), "OTHER");
  // Cleared before `listening` is set. The other way round, the answer could arrive first and be
  // wiped.
  host.clear();
  listening = true;
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.FrameComplete(); }));
  EXPECT_EQ(host.with([](RcvData& r) { return r.ExtractPrintable(); }), "ANSWER");
  EXPECT_EQ(toHost(), "\x06\x06" + BuildFrame("OTHER") + BuildFrame("ANSWER"));
  // The test captured a local variable by reference and the pad outlives this function, so it is
  // taken out before `listening` goes away.
  pad.setHostListening({});
}

TEST_F(PadSimTest, APadUnpluggedMidExchangeIsAPortErrorAndThePortOpensAgainWhenItIsBack) {
  pad.scriptReply("S00", {"S02 signature", 5000});  // still pending when the cable goes
  host.write(BuildFrame("S00"));
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.AckFlag; }));

  pad.unplug();
  // The hang-up reaches the port asynchronously, so the error is waited for before its number is
  // read.
  ASSERT_TRUE(platform::pumpingWait([&] { return host.port.LastError().has_value(); }, 5000, 1));
  EXPECT_EQ(host.port.LastError()->number(), platform::serial_error::Disconnected);
  EXPECT_THROW(host.write(BuildFrame("S01")), platform::Error);
  EXPECT_FALSE(host.with([](RcvData& r) { return r.FrameComplete(); }));
  host.port.SetOpen(false);
  EXPECT_THROW(host.port.SetOpen(true), platform::Error);  // nothing to open while unplugged

  // The pad returns under the same link path, so the mapping made in SetUp still holds and the
  // port needs only to be opened again.
  pad.plugIn();
  host.port.SetOpen(true);
  EXPECT_FALSE(host.port.LastError());
  pad.queueReply({"00BACK"});
  // AckFlag is still set from "S00" and must not pass for the ACK of the new command.
  host.clear();
  host.write(BuildFrame("S01"));
  ASSERT_TRUE(host.waitFor([](RcvData& r) { return r.AckFlag && r.FrameComplete(); }));
  EXPECT_EQ(host.with([](RcvData& r) { return r.ExtractPrintable(); }), "00BACK");
  // The records survive the unplugging. "S01" is listed once, since the write that threw did not
  // reach the pad.
  EXPECT_EQ(pad.receivedTexts(), (std::vector<std::string>{"S00", "S01"}));
}

}  // namespace
