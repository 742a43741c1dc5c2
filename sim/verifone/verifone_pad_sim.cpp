/*
 * Runs the pad's end of a VeriFone serial link on a pseudo-terminal. One thread polls the
 * terminal, puts received bytes together into frames and sends what is due from outbox_, which is
 * ordered by due time. A good frame is acknowledged, then offered to the handler, then to the
 * scripted replies by prefix, then to the queued ones. Other threads add to outbox_ and wake the
 * thread through an eventfd. mutex_ guards the shared queues, settings and counters, and is
 * released while the handler or a test's condition runs, so these may call back into the pad.
 */
#include "sim/verifone/verifone_pad_sim.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sim {
namespace {

constexpr char kSTX = '\x02';
constexpr char kETX = '\x03';
constexpr char kEOT = '\x04';
constexpr char kACK = '\x06';
constexpr char kNAK = '\x15';
constexpr int kListenCheckMs = 2;  // how often a held answer looks at the host

// XOR of everything after the STX, the ETX included. For "S01": 0x53 ^ 0x30 ^ 0x31 ^ 0x03 = 0x51.
char lrcOf(std::string_view frameWithoutLrc) {
  unsigned char lrc = 0;
  for (std::size_t i = 1; i < frameWithoutLrc.size(); ++i)
    lrc ^= static_cast<unsigned char>(frameWithoutLrc[i]);
  return static_cast<char>(lrc);
}

std::string frameOf(std::string_view text) {
  std::string f;
  f += kSTX;
  f += text;
  f += kETX;
  f += lrcOf(f);
  return f;
}

}  // namespace

VeriFonePadSim::VeriFonePadSim() {
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) throw std::runtime_error("eventfd failed");
  start();
}

VeriFonePadSim::~VeriFonePadSim() {
  // The thread polls wakeFd_, so it has to be joined before the descriptor is closed.
  stop();
  ::close(wakeFd_);
}

void VeriFonePadSim::start() {
  {
    std::lock_guard lock(mutex_);
    // Reset before the thread exists: run() looks at the flag first and would leave at once after
    // an earlier stop().
    stopping_ = false;
  }
  thread_ = std::thread([this] { run(); });
}

void VeriFonePadSim::stop() {
  // Makes a second call harmless, as when the destructor follows unplug().
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The thread may be sleeping in poll without a timeout and would not see the flag otherwise.
  wake();
  thread_.join();
}

void VeriFonePadSim::wake() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void VeriFonePadSim::notify() {
  {
    std::lock_guard lock(mutex_);
    // Counted under the mutex so that waitUntil(), which compares the count, cannot miss a change
    // between its look and its wait.
    ++events_;
  }
  changed_.notify_all();
}

// Each pass sleeps until input, a wake or the next due send, reads first and sends last, so an ACK
// without delay leaves in the same pass as the frame it answers. The stop flag is checked again
// after the poll, so nothing more is read or sent once stop() has been called.
void VeriFonePadSim::run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    pollfd fds[2] = {{pty_.masterFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    ::poll(fds, 2, msUntilNextDue());
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      // Reading sets the eventfd back to zero; left unread, it would make every later poll return
      // at once.
      [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if (fds[0].revents & POLLIN) {
      std::string bytes = pty_.receiveAvailable();
      for (char c : bytes) onByte(c);
      if (!bytes.empty()) notify();
    }
    sendDue();
  }
}

// Gives the poll timeout: -1 to sleep until woken, 0 when something is overdue.
int VeriFonePadSim::msUntilNextDue() {
  std::lock_guard lock(mutex_);
  const bool answersWait =
      hostListening_ && std::any_of(outbox_.begin(), outbox_.end(),
                                    [](const auto& entry) { return entry.second.answer; });
  // While an answer waits for the host, the host is looked at every few milliseconds.
  auto next = outbox_.begin();
  // Answers are left out of the search, because one that is due but held would give 0 and keep the
  // thread spinning.
  if (answersWait)
    next = std::find_if(outbox_.begin(), outbox_.end(),
                        [](const auto& entry) { return !entry.second.answer; });
  if (next == outbox_.end()) return answersWait ? kListenCheckMs : -1;
  // Rounded up, since 0.4 ms cut to 0 would make poll return early again and again until the time
  // came.
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(next->first - Clock::now());
  int ms = wait.count() < 0 ? 0 : static_cast<int>(wait.count());
  // With an answer waiting and another send due in 50 ms this gives 2, so the host is still looked
  // at in between.
  return answersWait ? std::min(ms, kListenCheckMs) : ms;
}

// The callback runs under listenMutex_ and not mutex_, so it may use the pad's getters. Without a
// callback nothing is held.
bool VeriFonePadSim::answersHeld() {
  std::lock_guard listen(listenMutex_);
  return hostListening_ && !hostListening_();
}

void VeriFonePadSim::sendDue() {
  // Answers held for the host keep their order among themselves; other sends pass them.
  const bool held = answersHeld();
  for (;;) {
    Outgoing out;
    {
      std::lock_guard lock(mutex_);
      const auto now = Clock::now();
      // Stops at the first entry that is either not yet due or free to go, stepping over held
      // answers. The check below tells the two apart.
      auto next = std::find_if(outbox_.begin(), outbox_.end(), [&](const auto& entry) {
        return entry.first > now || !(held && entry.second.answer);
      });
      if (next == outbox_.end() || next->first > now) return;
      // Taken out under the lock and written after it, so a slow terminal does not block the other
      // threads.
      out = std::move(next->second);
      outbox_.erase(next);
    }
    // Only frames that may be sent again carry a clean copy. Handshakes, raw bytes and resends
    // leave it empty, so they neither replace the frame awaiting its ACK nor refill the resend
    // count.
    if (!out.clean.empty()) {
      awaitingAck_ = out.clean;
      std::lock_guard lock(mutex_);
      resendsLeft_ = maxResends_;
    }
    if (!out.bytes.empty()) pty_.send(out.bytes);
    notify();
  }
}

void VeriFonePadSim::schedule(Clock::time_point due, Outgoing out) {
  {
    std::lock_guard lock(mutex_);
    outbox_.emplace(due, std::move(out));
  }
  // The thread's current sleep was worked out without this entry.
  wake();
}

// The fault is applied to the wire copy only; the clean one is kept for a NAK. A dropped frame is
// not scheduled at all, so there is nothing to resend either. The index counts from the STX as 0,
// and one past the end leaves the frame intact.
void VeriFonePadSim::scheduleFrame(std::string_view text, Clock::time_point due, FrameFault fault) {
  std::string clean = frameOf(text);
  std::string wire = clean;
  switch (fault.kind) {
    case FrameFault::Kind::None: break;
    case FrameFault::Kind::Drop: return;
    case FrameFault::Kind::CorruptLrc: wire.back() = static_cast<char>(wire.back() ^ 0x01); break;
    case FrameFault::Kind::FlipByte:
      if (fault.index < wire.size())
        wire[fault.index] = static_cast<char>(wire[fault.index] ^ 0x01);
      break;
    case FrameFault::Kind::DropByte:
      if (fault.index < wire.size()) wire.erase(fault.index, 1);
      break;
  }
  schedule(due, {std::move(wire), std::move(clean)});
}

void VeriFonePadSim::onByte(char c) {
  switch (state_) {
    case State::Idle:
      if (c == kSTX) {
        frame_.assign(1, c);
        payloadLeft_ = 0;
        state_ = State::InFrame;
      } else if (c == kACK) {
        awaitingAck_.clear();
        std::lock_guard lock(mutex_);
        ++acks_;
      } else if (c == kNAK) {
        std::lock_guard lock(mutex_);
        ++naks_;
        if (!awaitingAck_.empty() && resendsLeft_ > 0) {
          // Sent again intact; the resend count carries on from this frame's.
          --resendsLeft_;
          // The empty second field keeps sendDue() from taking this for a new frame and refilling
          // resendsLeft_, which would let a host that keeps sending NAK go on forever.
          outbox_.emplace(Clock::now(), Outgoing{awaitingAck_, {}});
        }
      } else if (c == kEOT) {
        std::lock_guard lock(mutex_);
        ++eots_;
      } else {
        std::lock_guard lock(mutex_);
        stray_ += c;
      }
      break;
    case State::InFrame: {
      frame_ += c;
      // Counted payload bytes are taken in unseen, so an ETX among them does not end the frame.
      if (payloadLeft_ > 0) {
        --payloadLeft_;
        break;
      }
      if (c == kETX) {
        state_ = State::AwaitLrc;
        break;
      }
      PayloadRule rule;
      {
        std::lock_guard lock(mutex_);
        rule = payloadRule_;
      }
      // Asked after each byte outside a payload, with the frame so far from its STX on. A result
      // of 450 passes the next 450 bytes unchecked; 0 goes on as usual.
      if (rule) payloadLeft_ = rule(frame_);
      break;
    }
    case State::AwaitLrc:
      state_ = State::Idle;
      // frame_ holds STX to ETX at this point, just what lrcOf() expects; the LRC itself is not
      // added.
      if (c == lrcOf(frame_)) {
        onFrame(frame_);
      } else {
        bool answer;
        {
          std::lock_guard lock(mutex_);
          ++badFrames_;
          answer = !silent_;
        }
        if (answer)
          schedule(Clock::now() + std::chrono::milliseconds(ackDelayMs_),
                   {std::string(1, kNAK), {}});
      }
      break;
  }
}

void VeriFonePadSim::onFrame(const std::string& frame) {
  const std::string text = frame.substr(1, frame.size() - 2);
  Clock::time_point ackAt;
  FrameHandler handler;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the silent and NAK checks, so ignored and refused frames are listed too, as
    // is each repeat by the host.
    received_.push_back(text);
    if (silent_) return;
    ackAt = Clock::now() + std::chrono::milliseconds(ackDelayMs_);
    // A refused frame ends here: it does not reach the handler and uses up no scripted reply.
    if (nakNext_ > 0) {
      --nakNext_;
      outbox_.emplace(ackAt, Outgoing{std::string(1, kNAK), {}});
      return;
    }
    outbox_.emplace(ackAt, Outgoing{std::string(1, kACK), {}});
    // Copied so that it can be called without mutex_, which sendFrame() and dropPendingSends()
    // lock themselves.
    handler = handler_;
  }
  if (handler) {
    // What the handler sends goes after the ACK.
    replyBase_ = ackAt;
    bool handled = handler(*this, text);
    replyBase_.reset();
    // A handler that returns false passes the frame on to the scripts below.
    if (handled) return;
  }

  std::optional<PadReply> reply;
  {
    std::lock_guard lock(mutex_);
    // Prefixes are tried in the order they were first scripted, not by length: "S" scripted before
    // "S70" also takes "S70" frames until its replies run out.
    for (auto& [prefix, replies] : scripts_) {
      if (!replies.empty() && text.compare(0, prefix.size(), prefix) == 0) {
        reply = std::move(replies.front());
        replies.pop_front();
        break;
      }
    }
    if (!reply && !queued_.empty()) {
      reply = std::move(queued_.front());
      queued_.pop_front();
    }
  }
  if (reply)
    scheduleFrame(reply->text, ackAt + std::chrono::milliseconds(reply->delayMs), reply->fault);
}

void VeriFonePadSim::setHandler(FrameHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void VeriFonePadSim::scriptReply(std::string prefix, PadReply reply) {
  std::lock_guard lock(mutex_);
  for (auto& [p, replies] : scripts_) {
    if (p == prefix) {
      replies.push_back(std::move(reply));
      return;
    }
  }
  scripts_.emplace_back(std::move(prefix), std::deque<PadReply>{std::move(reply)});
}

void VeriFonePadSim::queueReply(PadReply reply) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(reply));
}

void VeriFonePadSim::setSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void VeriFonePadSim::nakNextFrames(int count) {
  std::lock_guard lock(mutex_);
  nakNext_ = count;
}

void VeriFonePadSim::setAckDelayMs(uint32_t ms) {
  std::lock_guard lock(mutex_);
  ackDelayMs_ = ms;
}

void VeriFonePadSim::setPayloadRule(PayloadRule rule) {
  std::lock_guard lock(mutex_);
  payloadRule_ = std::move(rule);
}

// Abandons replies under way but keeps single ACK and NAK bytes, as the host still waits for the
// handshake of the frame being handled. Clearing awaitingAck_ stops a late NAK from bringing an
// abandoned frame back.
void VeriFonePadSim::dropPendingSends() {
  std::lock_guard lock(mutex_);
  for (auto it = outbox_.begin(); it != outbox_.end();) {
    const std::string& bytes = it->second.bytes;
    const bool handshake = bytes.size() == 1 && (bytes[0] == kACK || bytes[0] == kNAK);
    it = handshake ? std::next(it) : outbox_.erase(it);
  }
  awaitingAck_.clear();
  resendsLeft_ = 0;
}

void VeriFonePadSim::setMaxResends(int count) {
  std::lock_guard lock(mutex_);
  maxResends_ = count;
}

// Inside the handler, delays count from the ACK's due time: an ACK delay of 100 ms and a reply
// delay of 50 ms send the reply 150 ms after the frame. From other threads they count from now.
VeriFonePadSim::Clock::time_point VeriFonePadSim::sendBase() const {
  // replyBase_ belongs to the pad's thread: look at it only there.
  if (std::this_thread::get_id() == thread_.get_id() && replyBase_) return *replyBase_;
  return Clock::now();
}

void VeriFonePadSim::sendFrame(std::string_view text, uint32_t delayMs, FrameFault fault) {
  scheduleFrame(text, sendBase() + std::chrono::milliseconds(delayMs), fault);
}

void VeriFonePadSim::sendAnswer(std::string_view text, uint32_t delayMs) {
  const Clock::time_point due = sendBase() + std::chrono::milliseconds(delayMs);
  const std::string clean = frameOf(text);
  // The last field marks the frame as an answer, which sendDue() holds back while the host is not
  // listening.
  schedule(due, {clean, clean, true});
}

void VeriFonePadSim::setHostListening(std::function<bool()> listening) {
  {
    // Both mutexes are taken because answersHeld() reads the callback under one and
    // msUntilNextDue() under the other. Once this returns, the old callback is no longer running.
    std::lock_guard listen(listenMutex_);
    std::lock_guard lock(mutex_);
    hostListening_ = std::move(listening);
  }
  wake();
}

void VeriFonePadSim::sendRaw(std::string_view bytes, uint32_t delayMs) {
  // Without a clean copy, a NAK does not bring these bytes again.
  schedule(sendBase() + std::chrono::milliseconds(delayMs), {std::string(bytes), {}});
}

void VeriFonePadSim::unplug() {
  // The thread is joined first, as the receive state and awaitingAck_ below are otherwise its own.
  // Counters, received texts and scripts outlive the unplugging.
  stop();
  pty_.unplug();
  std::lock_guard lock(mutex_);
  outbox_.clear();
  state_ = State::Idle;
  frame_.clear();
  awaitingAck_.clear();
}

void VeriFonePadSim::plugIn() {
  if (thread_.joinable()) return;
  pty_.plugIn();
  start();
}

std::vector<std::string> VeriFonePadSim::receivedTexts() const {
  std::lock_guard lock(mutex_);
  return received_;
}
int VeriFonePadSim::badFrames() const {
  std::lock_guard lock(mutex_);
  return badFrames_;
}
int VeriFonePadSim::acksReceived() const {
  std::lock_guard lock(mutex_);
  return acks_;
}
int VeriFonePadSim::naksReceived() const {
  std::lock_guard lock(mutex_);
  return naks_;
}
int VeriFonePadSim::eotsReceived() const {
  std::lock_guard lock(mutex_);
  return eots_;
}
std::string VeriFonePadSim::strayBytes() const {
  std::lock_guard lock(mutex_);
  return stray_;
}

bool VeriFonePadSim::waitUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // Called without mutex_, so the condition may use the getters that lock it. It is tested
    // before the time is checked, so even a timeout of 0 gets one look.
    if (condition()) return true;
    std::unique_lock lock(mutex_);
    if (Clock::now() >= end) return false;
    uint64_t seen = events_;
    // The short step also covers changes made by other threads than the pad's.
    changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return events_ != seen; });
  }
}

}  // namespace sim
