/*
 * Plays the pad on the master end of a pseudo-terminal, with a thread of its own. run() waits for
 * host bytes, purges and due times; onBytes checks the line settings and feeds onByte, which cuts
 * out whole commands; their handlers queue answers through answer(), and sendDue writes each when
 * its time comes. mutex_ guards the state shared with the test's thread: the setters and record
 * readers take it, while the handlers, answer() and sendPen() expect it to be held. wakeFd_ gets
 * the thread out of its poll when the test changes something it must act on at once.
 */
#include "sim/penware/penware_pad_sim.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

using std::chrono::milliseconds;

// A partial frame older than this is dropped, as a pad's inter-byte time-out would.
constexpr milliseconds kFrameGap{100};
// The wake-up pulse: purges with no host byte for this long before them, answered this long
// after the last one.
constexpr milliseconds kQuietBeforeWake{50};
constexpr milliseconds kWakeDelay{5};
constexpr milliseconds kNoiseEvery{10};

// A rate outside the table gives B0, which a port set to a real rate does not match.
speed_t speedOf(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B0;
  }
}

}  // namespace

// baud_ starts from options_, not from the argument, which has been moved from by then; options_
// must therefore be declared before baud_. The event descriptor has to exist before start(), as
// the new thread polls it.
PenWarePadSim::PenWarePadSim(Options options) : options_(std::move(options)), baud_(options_.baud) {
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  start();
}

// The thread has to end before the descriptor it polls is closed.
PenWarePadSim::~PenWarePadSim() {
  stop();
  ::close(wakeFd_);
}

// Packet mode puts a status byte in front of each read from the master, which run() takes off
// again. stopping_ is reset because an earlier stop() leaves it true and the new thread would end
// at once.
void PenWarePadSim::start() {
  int on = 1;
  ::ioctl(pty_.masterFd(), TIOCPKT, &on);  // purges of the host's port become visible
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { run(); });
}

// Does nothing when no thread runs, so it may follow unplug(). The flag is set before the wake-up,
// so the woken thread sees it, and the join is made without the lock, which run() needs in order
// to read the flag.
void PenWarePadSim::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
  thread_.join();
}

// The thread is stopped before its terminal goes away. Unsent answers and a half-read frame are
// lost, while baud_, the images and the variables are kept for plugIn().
void PenWarePadSim::unplug() {
  stop();
  pty_.unplug();
  std::lock_guard lock(mutex_);
  outbox_.clear();
  frame_.clear();
  penOn_ = false;
}

void PenWarePadSim::plugIn() {
  if (thread_.joinable()) return;
  pty_.plugIn();
  start();
}

// Whether the pad expects RTS/CTS: always on models 2000 and 3000, on a 1500 only after 0x1522 has
// switched it on, otherwise not.
bool PenWarePadSim::handshake() const {
  return options_.model == 2000 || options_.model == 3000 ||
         (options_.model == 1500 && legacyHandshake_);
}

// The master shows the settings the host gave its own end, so this tells whether host and pad
// would understand each other. Settings that cannot be read count as no match.
bool PenWarePadSim::lineMatches() const {
  termios t{};
  if (::tcgetattr(pty_.masterFd(), &t) != 0) return false;
  if (cfgetospeed(&t) != speedOf(baud_)) return false;
  const bool rtsCts = (t.c_cflag & CRTSCTS) != 0;
  // A model-1500 pad without its handshake takes the host either way.
  if (options_.model == 1500 && !legacyHandshake_) return true;
  return rtsCts == handshake();
}

// Records the port settings in force when the chunk is handled. A speed outside the list leaves
// `baud` at its initial value.
void PenWarePadSim::logLine(std::string bytes, bool purge) {
  termios t{};
  LineChunk c;
  c.bytes = std::move(bytes);
  c.purge = purge;
  if (::tcgetattr(pty_.masterFd(), &t) == 0) {
    c.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    for (int b : {1200, 2400, 4800, 9600, 19200, 38400, 57600})
      if (cfgetospeed(&t) == speedOf(b)) c.baud = b;
  }
  lineLog_.push_back(std::move(c));
}

void PenWarePadSim::run() {
  for (;;) {
    // With nothing scheduled the poll waits without limit, so a change made from outside needs a
    // write to wakeFd_ to be noticed.
    int timeout = -1;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      auto next = std::optional<Clock::time_point>{};
      for (const auto& p : outbox_)
        if (!next || p.due < *next) next = p.due;
      if (wakeDue_ && (!next || *wakeDue_ < *next)) next = wakeDue_;
      if (behaviour_ == Behaviour::Garbage && (!next || nextNoise_ < *next)) next = nextNoise_;
      if (next) {
        // Rounded up: with 0.4 ms to go, cutting down to 0 would make the loop spin until the time
        // is reached. A time already past gives 0.
        auto ms = std::chrono::ceil<milliseconds>(*next - Clock::now()).count();
        timeout = ms < 0 ? 0 : static_cast<int>(ms);
      }
    }
    pollfd fds[2] = {{pty_.masterFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    ::poll(fds, 2, timeout);
    // The counter has to be read back to zero, or each later poll would return at once.
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    if (fds[0].revents & POLLIN) {
      // Counted before the read, so waitHeard never takes a chunk read but not yet handled as done.
      ++chunksRead_;
      char chunk[4096];
      ssize_t n = ::read(pty_.masterFd(), chunk, sizeof chunk);
      // The first byte is the packet-mode status, so host data starts at chunk[1] and is n - 1
      // bytes long. A status with a flush bit carries no data and reports a purge.
      if (n > 0 && chunk[0] == TIOCPKT_DATA) {
        bytesHeard_ += static_cast<uint64_t>(n - 1);
        onBytes(std::string(chunk + 1, static_cast<size_t>(n - 1)));
      } else if (n > 0 && (chunk[0] & (TIOCPKT_FLUSHREAD | TIOCPKT_FLUSHWRITE))) {
        onFlush();
      }
      ++chunksHandled_;
    }
    // Comes after the handling, so an answer without delay goes out in the same pass.
    sendDue();
    {
      std::lock_guard lock(mutex_);
      ++events_;
    }
    changed_.notify_all();
  }
}

// Purges are logged in all cases, but only models 100 and 1500 take them as a wake-up pulse.
void PenWarePadSim::onFlush() {
  std::lock_guard lock(mutex_);
  logLine({}, true);
  if (behaviour_ != Behaviour::Normal || !options_.answersWakePulse) return;
  if (options_.model != 100 && options_.model != 1500) return;
  const auto now = Clock::now();
  // A purge 30 ms after the last host byte is ordinary port handling and is ignored. Purges do not
  // touch lastHostByte_, so in a row of them each one passes and moves the answer further back.
  if (!lineMatches() || now - lastHostByte_ < kQuietBeforeWake) return;
  wakeDue_ = now + kWakeDelay;
}

// The lock is held until the last byte is handled, handlers included. lineMatches is asked once
// for the chunk, so bytes behind a rate change in the same chunk are still taken.
void PenWarePadSim::onBytes(const std::string& bytes) {
  std::unique_lock lock(mutex_);
  const auto now = Clock::now();
  logLine(bytes, false);
  if (!lineMatches()) {
    frame_.clear();  // at another rate or handshake the pad hears noise only
    return;
  }
  if (!frame_.empty() && now - lastHostByte_ > kFrameGap) frame_.clear();
  // Reached only when the line matches: bytes at a wrong rate neither count as host activity nor
  // enter received_, though lineLog_ has them.
  lastHostByte_ = now;
  // Real data takes the place of a wake-up, so the pending answer to the pulse is dropped.
  wakeDue_.reset();
  received_ += bytes;
  for (char c : bytes) onByte(static_cast<uint8_t>(c));
}

// Decides by the first byte of a frame. A model 1500 takes both kinds of command, so a packet
// whose code has a low byte such as 0xC0 cannot reach it; models not listed take packets only.
bool PenWarePadSim::isByteCommand(uint8_t b) const {
  const bool older = b == 0xC0 || b == 0xC1 || b == 0xC3 || b == 0xC4 || b == 0xCC || b == 0xD6;
  switch (options_.model) {
    case 100:
    case 1500: return older;
    case 2000: return b == 0xC0 || b == 0xC1 || b == 0xCC || (b >= 0xE4 && b <= 0xEF && b != 0xEC);
    default: return false;
  }
}

// Gives how many data bytes the command needs, as far as the bytes so far tell, so the result may
// grow from call to call. A count includes its own two bytes: 0xE7 first needs 2, and once 05 00
// is there it needs 5, three of them after the count.
size_t PenWarePadSim::byteCommandData(uint8_t cmd, const std::string& soFar) const {
  auto total = [&soFar](size_t at) -> size_t {
    if (soFar.size() < at + 2) return at + 2;
    return at + (static_cast<uint8_t>(soFar[at]) | (static_cast<uint8_t>(soFar[at + 1]) << 8));
  };
  switch (cmd) {
    case 0xE6:
    case 0xE8:
    case 0xE9: return 1;
    case 0xED: return 4;
    case 0xEF: return 18;
    case 0xE7: return total(0);
    case 0xEE:
      // The first data byte decides whether a counted block follows, so that byte is needed first.
      if (soFar.empty()) return 1;
      return static_cast<uint8_t>(soFar[0]) == 1 ? total(1) : 1;
    default: return 0;
  }
}

// Taking one byte at a time separates commands that arrive in one chunk and joins one spread over
// several. The frame is cleared before the handler runs.
void PenWarePadSim::onByte(uint8_t b) {
  frame_ += static_cast<char>(b);
  const auto first = static_cast<uint8_t>(frame_[0]);
  if (isByteCommand(first)) {
    const std::string data = frame_.substr(1);
    if (data.size() < byteCommandData(first, data)) return;
    frame_.clear();
    onByteCommand(first, data);
    return;
  }
  if (options_.model == 100 || options_.model == 2000) {
    frame_.clear();  // no command of these pads starts so
    return;
  }
  if (frame_.size() < 4) return;
  // The header is code and length, each low byte first. 20 12 02 00 05 00 is code 0x1220 with the
  // two payload bytes 05 00, and it is handled at its sixth byte.
  const size_t length = static_cast<uint8_t>(frame_[2]) | (static_cast<uint8_t>(frame_[3]) << 8);
  if (frame_.size() < 4 + length) return;
  const uint16_t code = static_cast<uint16_t>(static_cast<uint8_t>(frame_[0]) |
                                              (static_cast<uint8_t>(frame_[1]) << 8));
  const std::string payload = frame_.substr(4);
  frame_.clear();
  onPacket(code, payload);
}

// Queues an answer, bent to the current behaviour, and leaves the writing to sendDue; scripted
// answers come through here too. Only prompts keep their code in the entry, the others get 0, and
// 0x6001 tells them apart by that.
void PenWarePadSim::answer(uint16_t code, std::string bytes, uint32_t delayMs, bool prompt) {
  if (behaviour_ == Behaviour::Silent) return;
  if (behaviour_ == Behaviour::Garbage) {
    bytes.clear();
    for (int i = 0; i < 16; ++i)
      bytes += static_cast<char>((noiseSeed_ = noiseSeed_ * 1103515245 + 12345) >> 16);
  } else if (behaviour_ == Behaviour::StopsMidReply && bytes.size() > 1) {
    // Half, rounded down: five bytes become two. An answer of one byte goes out whole.
    bytes.resize(bytes.size() / 2);
  }
  outbox_.push_back(
      {Clock::now() + milliseconds(delayMs), std::move(bytes), prompt ? code : uint16_t{0}});
}

// An empty text writes nothing, so a script with an empty answer makes the pad ignore that command
// once.
void PenWarePadSim::send(const std::string& bytes) {
  if (!bytes.empty()) pty_.send(bytes);
}

// What is due is gathered under the lock and written after it is released, so a slow write does
// not block the test's thread.
void PenWarePadSim::sendDue() {
  std::vector<std::string> due;
  {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    if (wakeDue_ && *wakeDue_ <= now) {
      wakeDue_.reset();
      // Checked again, as the host may have changed its port since the purge.
      if (lineMatches()) {
        due.push_back(std::string(1, 'P'));
        ++wakeAnswers_;
      }
    }
    // Answers due at the same time keep the order in which they were queued; one with a shorter
    // delay may overtake an earlier one.
    std::stable_sort(outbox_.begin(), outbox_.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    while (!outbox_.empty() && outbox_.front().due <= now) {
      due.push_back(std::move(outbox_.front().bytes));
      outbox_.erase(outbox_.begin());
    }
    if (behaviour_ == Behaviour::Garbage && nextNoise_ <= now) {
      nextNoise_ = now + kNoiseEvery;
      if (lineMatches()) {
        std::string noise;
        for (int i = 0; i < 32; ++i)
          noise += static_cast<char>((noiseSeed_ = noiseSeed_ * 1103515245 + 12345) >> 16);
        due.push_back(noise);
      }
    }
  }
  for (const auto& d : due) send(d);
}

// Makes five bytes per point, of which only the first has its top bit set, so a reader can find
// the start of a packet. On model 3000 the point (1200, 400) is scaled to (300, 100) and gives 90
// 10 2C 64 48 (hex), the last byte being the XOR of the others without its top bit.
std::string PenWarePadSim::penPackets(const std::vector<Stroke>& strokes) const {
  const int scale = options_.model == 3000 ? 4 : 1;
  std::string out;
  auto packet = [&](bool down, Point p) {
    const int x = std::clamp(p.x / scale, 0, 1023), y = std::clamp(p.y / scale, 0, 1023);
    uint8_t b[5] = {static_cast<uint8_t>(down ? 0x90 : 0x80),
                    static_cast<uint8_t>(((x >> 7) & 7) << 3 | ((y >> 7) & 7)),
                    static_cast<uint8_t>(x & 0x7F), static_cast<uint8_t>(y & 0x7F), 0};
    b[4] = (b[0] ^ b[1] ^ b[2] ^ b[3]) & 0x7F;
    out.append(reinterpret_cast<char*>(b), 5);
  };
  for (const auto& s : strokes) {
    for (const auto& p : s) packet(true, p);
    // The pen-up packet repeats the last point; a stroke without points gives no packet.
    if (!s.empty()) packet(false, s.back());
  }
  return out;
}

// Strokes wait until the pen is on, so this is called both when the host switches it on and when
// the test adds strokes. The queue is emptied even if a silent pad drops the answer.
void PenWarePadSim::sendPen() {
  if (!penOn_ || penQueue_.empty()) return;
  answer(0, penPackets(penQueue_), penDelayMs_);
  penQueue_.clear();
}

// --- Scripting ---------------------------------------------------------------------------------

void PenWarePadSim::setBehaviour(Behaviour b) {
  std::lock_guard lock(mutex_);
  behaviour_ = b;
  // Noise starts at once, and the write below ends a poll whose time-out was set before the
  // change. Answers already queued stay as they are.
  nextNoise_ = Clock::now();
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

// Strokes are added to those still waiting, and the newest delay then holds for all of them.
void PenWarePadSim::penStrokes(std::vector<Stroke> strokes, uint32_t delayMs) {
  {
    std::lock_guard lock(mutex_);
    penDelayMs_ = delayMs;
    penQueue_.insert(penQueue_.end(), strokes.begin(), strokes.end());
    sendPen();
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void PenWarePadSim::setSignature(std::vector<Stroke> strokes, uint32_t delayMs) {
  std::lock_guard lock(mutex_);
  signature_ = std::move(strokes);
  signatureDelayMs_ = delayMs;
}

// The tracks stay readable until 0xE001 clears them or another card replaces them.
void PenWarePadSim::swipeCard(std::string t1, std::string t2, std::string t3) {
  std::lock_guard lock(mutex_);
  tracks_[0] = std::move(t1);
  tracks_[1] = std::move(t2);
  tracks_[2] = std::move(t3);
}

// The card stays hidden until 0xE040 asks for `track`, 1 to 3; 0 takes the arrangement back.
void PenWarePadSim::swipeCardAtTrackQuery(uint8_t track, std::string t1, std::string t2,
                                          std::string t3) {
  std::lock_guard lock(mutex_);
  swipeAtQuery_ = track;
  swipeTracks_[0] = std::move(t1);
  swipeTracks_[1] = std::move(t2);
  swipeTracks_[2] = std::move(t3);
}

// The delay also holds for the answers made from setPinData and setPinRecord2000, which have none
// of their own.
void PenWarePadSim::setPinReply(std::string text, uint32_t delayMs) {
  std::lock_guard lock(mutex_);
  pinReply_ = std::move(text);
  pinDelayMs_ = delayMs;
}

void PenWarePadSim::setPinData(std::string bytes) {
  std::lock_guard lock(mutex_);
  pinData_ = std::move(bytes);
}

void PenWarePadSim::setPinRecord2000(std::string record18) {
  std::lock_guard lock(mutex_);
  pinRecord2000_ = std::move(record18);
}

// No text and an empty text give the same answer, a count of 0 after the delay.
void PenWarePadSim::setEntry(std::optional<std::string> text, uint32_t delayMs) {
  std::lock_guard lock(mutex_);
  entry_ = std::move(text);
  entryDelayMs_ = delayMs;
}

void PenWarePadSim::setNumber(uint16_t number) {
  std::lock_guard lock(mutex_);
  number_ = number;
}

// Scripts for one code are used in the order given, one per command; after the last the pad
// answers by itself again.
void PenWarePadSim::scriptAnswer(uint16_t code, std::string bytes, uint32_t delayMs) {
  std::lock_guard lock(mutex_);
  scripted_[code].push_back({std::move(bytes), delayMs});
}

// --- Records -----------------------------------------------------------------------------------

std::vector<PenWarePadSim::Command> PenWarePadSim::commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

// Works on the copy that commands() makes under the lock, so it takes no lock itself. Byte
// commands with this code are included.
std::vector<PenWarePadSim::Command> PenWarePadSim::commandsWith(uint16_t code) const {
  std::vector<Command> out;
  for (auto& c : commands())
    if (c.code == code) out.push_back(c);
  return out;
}

std::string PenWarePadSim::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<PenWarePadSim::LineChunk> PenWarePadSim::lineLog() const {
  std::lock_guard lock(mutex_);
  return lineLog_;
}

// The byte and wake-up counters run on, so a count for waitHeard still includes what was heard
// before.
void PenWarePadSim::clearRecords() {
  std::lock_guard lock(mutex_);
  commands_.clear();
  lineLog_.clear();
  received_.clear();
  pty_.clearLog();
}

int PenWarePadSim::baud() const {
  std::lock_guard lock(mutex_);
  return baud_;
}

bool PenWarePadSim::penOn() const {
  std::lock_guard lock(mutex_);
  return penOn_;
}

int PenWarePadSim::wakeAnswers() const {
  std::lock_guard lock(mutex_);
  return wakeAnswers_;
}

std::map<uint16_t, std::string> PenWarePadSim::storedImages() const {
  std::lock_guard lock(mutex_);
  return images_;
}

std::optional<std::string> PenWarePadSim::textVariable(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = textVars_.find(name);
  if (it == textVars_.end()) return std::nullopt;
  return it->second;
}

// `count` is the total since the pad was made, not since this call. bytesHeard_ rises before a
// chunk is handled, so equal chunk counters are needed as well to know that its commands have been
// carried out.
bool PenWarePadSim::waitHeard(uint64_t count, std::chrono::milliseconds limit) {
  return waitUntil([&] { return bytesHeard_ >= count && chunksRead_ == chunksHandled_; }, limit);
}

// The condition is called without the lock, so it may use readers such as commands(). It comes
// before the time check, so even a time-out of 0 tests it once.
bool PenWarePadSim::waitUntil(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    std::unique_lock lock(mutex_);
    if (Clock::now() >= end) return false;
    const uint64_t seen = events_;
    // An event between the test of the condition and the taking of the lock is already in `seen`
    // and would not end the wait; the 10 ms limit makes sure the condition is soon tested again.
    changed_.wait_for(lock, milliseconds(10), [&] { return events_ != seen; });
  }
}

}  // namespace sim
