#pragma once
// A pad that speaks the VeriFone serial framing, on a pseudo-terminal. It acknowledges every frame
// with a right LRC (ACK) and refuses one with a wrong LRC (NAK), sends the replies a test scripts,
// sends a refused frame of its own again, and can misbehave on request: stay silent, refuse good
// frames, delay, drop or damage what it sends. Every byte in both directions is logged.
//
// Command sets of particular pads plug in through the frame handler, which sees the text of every
// frame the pad accepted and may answer with frames of its own (sendFrame), and through the reply
// scripts.
//
// The framing is parsed here on its own, independently of the link code under test.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "sim/support/pty_device.h"

namespace sim {

// What happens to a frame the pad sends, on its first transmission; a copy sent again after a NAK
// is always intact.
struct FrameFault {
  enum class Kind {
    None,
    Drop,        // not sent at all
    CorruptLrc,  // the LRC byte is wrong
    FlipByte,    // the byte at `index` (0 = the STX) has its lowest bit flipped
    DropByte,    // the byte at `index` is left out
  };
  Kind kind = Kind::None;
  std::size_t index = 0;
};

// One reply frame.
struct PadReply {
  std::string text;      // sent as STX, text, ETX, LRC
  uint32_t delayMs = 0;  // after the pad's ACK of the frame it answers
  FrameFault fault{};
};

class VeriFonePadSim {
 public:
  // Gets the text (between STX and ETX) of every frame the pad accepted, on the pad's thread;
  // answers with sendFrame/sendRaw as it likes. True when it dealt with the frame; false leaves
  // the frame to the reply scripts.
  using FrameHandler = std::function<bool(VeriFonePadSim& pad, const std::string& text)>;

  VeriFonePadSim();  // a new pseudo-terminal, plugged in, pad running
  ~VeriFonePadSim();
  VeriFonePadSim(const VeriFonePadSim&) = delete;
  VeriFonePadSim& operator=(const VeriFonePadSim&) = delete;

  // Where the host's port opens the pad (map a COM port to it).
  std::filesystem::path linkPath() const { return pty_.linkPath(); }
  PtyDevice& device() { return pty_; }

  // --- Answers -------------------------------------------------------------------------------
  void setHandler(FrameHandler handler);
  // The next frame whose text begins with `prefix` gets `reply` (scripts are used once each, in
  // the order they were given; the first matching prefix wins).
  void scriptReply(std::string prefix, PadReply reply);
  // Replies, in order, for accepted frames that neither the handler nor a script answered.
  void queueReply(PadReply reply);
  // A pad that never answers: no ACK, no NAK, no reply (frames are still logged and recorded).
  void setSilent(bool silent);
  // Refuses the next `count` frames with a right LRC with NAK (they are not answered otherwise).
  void nakNextFrames(int count);
  // Time between a frame's last byte and the pad's ACK or NAK.
  void setAckDelayMs(uint32_t ms);
  // How often a frame refused by the host is sent again (default 3).
  void setMaxResends(int count);
  // For command sets whose frames carry counted raw bytes (which may hold ETX): given a frame
  // received so far (from its STX), the number of raw bytes that follow now; 0 when none. Those
  // bytes are frame data, never its end.
  using PayloadRule = std::function<std::size_t(std::string_view frameSoFar)>;
  void setPayloadRule(PayloadRule rule);

  // --- Sending (any thread, the handler included) ----------------------------------------------
  // The delay counts from now; inside the handler, from the pad's ACK of the frame it handles.
  void sendFrame(std::string_view text, uint32_t delayMs = 0, FrameFault fault = {});
  void sendRaw(std::string_view bytes, uint32_t delayMs = 0);
  // A frame the customer sends by acting on what the pad shows (a key, a swipe, a PIN): as
  // sendFrame, but once a host-listening test is set it also waits until that test holds, and
  // what is scheduled after it waits behind it. A person answers long after the prompt appears;
  // a test's customer answers within milliseconds, which a busy machine can turn into an answer
  // before the host has started to wait for it.
  void sendAnswer(std::string_view text, uint32_t delayMs = 0);
  // The test of whether the host waits for an answer now, checked on the pad's thread outside
  // its other locks; empty (the default): answers go out when due. Once this returns, the test
  // set before is not running and will not run again.
  void setHostListening(std::function<bool()> listening);
  // Drops every send not yet made but the pending ACK and NAK, and forgets the frame awaiting
  // the host's ACK (a pad that abandons what it was sending). From the handler only.
  void dropPendingSends();

  // --- Cable ---------------------------------------------------------------------------------
  // Pulls the cable mid-whatever: the host's port hangs up; sends not yet made are lost.
  void unplug();
  // Plugs the pad back in under the same link path, with its scripts and records kept.
  void plugIn();

  // --- What the pad saw ------------------------------------------------------------------------
  std::vector<std::string> receivedTexts() const;  // every frame with a right LRC, in order
  int badFrames() const;                           // frames with a wrong LRC
  int acksReceived() const;
  int naksReceived() const;
  int eotsReceived() const;
  std::string strayBytes() const;  // bytes outside frames other than ACK, NAK and EOT
  std::string hexLog() const { return pty_.hexLog(); }
  // Waits until `condition` holds, checking after every byte the pad handled or sent; true when
  // it held within `timeout`.
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

 private:
  using Clock = std::chrono::steady_clock;
  struct Outgoing {
    std::string bytes;    // as it goes on the wire
    std::string clean;    // the intact frame, to send again after a NAK (empty for other bytes)
    bool answer = false;  // held until the host listens (sendAnswer)
  };

  void start();
  void stop();
  void run();
  void wake();
  void onByte(char c);
  void onFrame(const std::string& frame);
  void schedule(Clock::time_point due, Outgoing out);
  void scheduleFrame(std::string_view text, Clock::time_point due, FrameFault fault);
  void sendDue();
  int msUntilNextDue();
  bool answersHeld();  // a host-listening test is set and does not hold
  void notify();
  Clock::time_point sendBase() const;

  PtyDevice pty_;
  std::thread thread_;
  bool stopping_ = false;
  int wakeFd_ = -1;

  // Parser state: only the pad's thread touches it.
  enum class State { Idle, InFrame, AwaitLrc } state_ = State::Idle;
  std::string frame_;
  std::size_t payloadLeft_ = 0;  // raw bytes of the frame still to come
  std::string awaitingAck_;      // the last frame sent, until the host ACKs it
  int resendsLeft_ = 0;
  std::optional<Clock::time_point> replyBase_;  // while the handler runs

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t events_ = 0;
  FrameHandler handler_;
  std::vector<std::pair<std::string, std::deque<PadReply>>> scripts_;
  std::deque<PadReply> queued_;
  bool silent_ = false;
  int nakNext_ = 0;
  uint32_t ackDelayMs_ = 0;
  int maxResends_ = 3;
  PayloadRule payloadRule_;
  std::mutex listenMutex_;               // held while hostListening_ runs; taken before mutex_
  std::function<bool()> hostListening_;  // written under both locks
  std::multimap<Clock::time_point, Outgoing> outbox_;
  std::vector<std::string> received_;
  int badFrames_ = 0, acks_ = 0, naks_ = 0, eots_ = 0;
  std::string stray_;
};

}  // namespace sim
