#include "pinpad/penware/link/pw_link.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace penware {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the reader thread and the caller's side share. The thread holds its own reference, so a
// thread that outlives its stop bound (a notifier that broke its promise) never touches freed
// memory.
struct Reader {
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  bool ended = false;
  pid_t tid = 0;
};

struct Link {
  platform::SerialPort port;
  std::atomic<uint32_t> readTimeoutMs{kDefaultTimeoutMs};
  std::atomic<uint32_t> writeTimeoutMs{kDefaultTimeoutMs};
  std::atomic<int32_t> readerPriority{0};

  // Guards the reader's flags, the notice and the notifier; the port's data handler takes it
  // only to wake the reader.
  std::mutex mutex;
  std::shared_ptr<Reader> reader;
  std::thread thread;
  bool readerRunning = false;
  bool readerPaused = false;
  bool notifySent = false;
  PwNotice notice;
  std::shared_ptr<PwNotifier> notifier;

  Link() {
    port.SetOnTriggerAvail([this](std::size_t) { wakeReader(); });
  }
  ~Link() { stopReader(kReaderStopBoundMs); }

  void wakeReader() {
    std::shared_ptr<Reader> r;
    {
      std::lock_guard lock(mutex);
      r = reader;
    }
    if (!r) return;
    { std::lock_guard lock(r->mutex); }
    r->changed.notify_all();
  }

  void readerLoop(std::shared_ptr<Reader> self);
  int stopReader(uint32_t boundMs);
};

Link& link() {
  static Link instance;
  return instance;
}

void Link::readerLoop(std::shared_ptr<Reader> self) {
  {
    std::lock_guard lock(self->mutex);
    self->tid = ::gettid();
  }
  for (;;) {
    {
      std::unique_lock lock(self->mutex);
      // The port's data handler and a change of the pause wake the thread; the short step covers
      // a wake that came between the check and the wait, and a poll that armed it again.
      self->changed.wait_for(lock, milliseconds(100), [&] {
        if (self->stop) return true;
        std::lock_guard state(mutex);
        return !readerPaused && !notifySent && port.CharReady() > 0;
      });
      if (self->stop) break;
    }
    std::shared_ptr<PwNotifier> target;
    PwNotice n;
    {
      std::lock_guard lock(mutex);
      if (readerPaused || notifySent || port.CharReady() == 0) continue;
      notifySent = true;
      n = notice;
      target = notifier;
    }
    if (target && n.window != 0) target->Post(n);
  }
  {
    std::lock_guard lock(mutex);
    if (reader == self) readerRunning = false;
  }
  std::lock_guard lock(self->mutex);
  self->ended = true;
  self->changed.notify_all();
}

int Link::stopReader(uint32_t boundMs) {
  std::shared_ptr<Reader> r;
  std::thread t;
  {
    std::lock_guard lock(mutex);
    readerRunning = false;
    readerPaused = false;
    r = std::move(reader);
    t = std::move(thread);
  }
  if (!r) return 1;
  std::unique_lock lock(r->mutex);
  r->stop = true;
  r->changed.notify_all();
  const bool ended = r->changed.wait_for(lock, milliseconds(boundMs), [&] { return r->ended; });
  lock.unlock();
  if (ended)
    t.join();
  else
    t.detach();  // it holds its own state and ends by itself once its notifier returns
  return ended ? 1 : 0;
}

// Windows thread priorities and the nice values that stand for them.
struct PriorityEntry {
  int32_t priority;
  int nice;
};
constexpr PriorityEntry kPriorities[] = {{-15, 19}, {-2, 10}, {-1, 5},  {0, 0},
                                         {1, -5},   {2, -10}, {15, -20}};
const PriorityEntry* findPriority(int32_t p) {
  for (const auto& e : kPriorities)
    if (e.priority == p) return &e;
  return nullptr;
}

bool applyPriority(pid_t tid, int32_t priority) {
  const PriorityEntry* e = findPriority(priority);
  return e && tid != 0 && ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), e->nice) == 0;
}

pid_t runningTid() {
  std::shared_ptr<Reader> r;
  {
    std::lock_guard lock(link().mutex);
    if (!link().readerRunning) return 0;
    r = link().reader;
  }
  if (!r) return 0;
  // The thread records its id as it starts; give it a moment.
  std::unique_lock lock(r->mutex);
  r->changed.wait_for(lock, milliseconds(100), [&] { return r->tid != 0 || r->ended; });
  return r->tid;
}

// Waits for the output queue, at most the write time-out.
bool outputDrained(platform::SerialPort& port) {
  const auto end = Clock::now() + milliseconds(link().writeTimeoutMs.load());
  for (;;) {
    if (!port.Open() || port.LastError()) return false;
    if (port.OutputWaiting() == 0) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
}

}  // namespace

void PwSetNotifier(std::shared_ptr<PwNotifier> notifier) {
  std::lock_guard lock(link().mutex);
  link().notifier = std::move(notifier);
}

int PwOpenPort(uint16_t port, int handshake, uint32_t baud) {
  auto& p = link().port;
  if (p.Open()) return 0;
  try {
    p.SetComNumber(port);
    p.SetBaud(static_cast<int>(baud));
    p.SetHandshake(handshake != 0);
    p.SetOpen(true);
  } catch (const platform::Error&) {
    return 0;
  }
  // DTR low, and RTS low unless the handshake drives it; a device without modem lines has
  // nothing to set.
  p.SetModemLine(platform::ModemLine::Dtr, false);
  if (!handshake) p.SetModemLine(platform::ModemLine::Rts, false);
  return 1;
}

int PwClosePort() {
  auto& l = link();
  l.stopReader(kReaderStopBoundMs);
  if (!l.port.Open()) return 0;
  try {
    l.port.SetOpen(false);
  } catch (...) {
    return 0;
  }
  return 1;
}

int PwPortIsOpen() { return link().port.Open() ? 1 : 0; }

int PwPortFailed() { return link().port.Open() && link().port.LastError() ? 1 : 0; }

int PwSetHandshake(int flag) {
  if (!link().port.Open()) return 0;
  try {
    link().port.SetHandshake(flag != 0);
  } catch (const platform::Error&) {
    return 0;
  }
  if (!flag) link().port.SetModemLine(platform::ModemLine::Rts, false);
  return 1;
}

int PwSetRts(int flag) {
  return link().port.SetModemLine(platform::ModemLine::Rts, flag != 0) ? 1 : 0;
}

int PwPurge() {
  auto& p = link().port;
  if (!p.Open()) return 0;
  // Every write waits until its bytes have left, so there is no output left to drop; dropping it
  // anyway would take bytes from a device that has not read them yet (a pseudo-terminal's).
  p.FlushInput();
  return 1;
}

void PwPulseLines() {
  auto& p = link().port;
  auto lines = [&p](bool raised) {
    p.SetModemLine(platform::ModemLine::Dtr, raised);
    p.SetModemLine(platform::ModemLine::Rts, raised);
  };
  PwDelay(2);
  PwPurge();
  lines(false);
  PwDelay(2);
  PwPurge();
  lines(true);
  PwDelay(2);
  lines(false);
  PwDelay(20);
}

int PwWaitSent(uint32_t* errors, uint32_t* outputCount) {
  auto& p = link().port;
  const bool ok = outputDrained(p);
  if (errors) *errors = ok ? 0 : 1;
  if (outputCount) *outputCount = static_cast<uint32_t>(p.OutputWaiting());
  return ok ? 1 : 0;
}

uint32_t PwWrite(const uint8_t* data, uint32_t count) {
  auto& p = link().port;
  if (!data || !outputDrained(p)) return 0;
  try {
    p.SetWriteLimitMs(std::max<uint32_t>(link().writeTimeoutMs, 1));
    p.PutString({reinterpret_cast<const char*>(data), count});
  } catch (const platform::Error&) {
    return 0;
  }
  return outputDrained(p) ? count : 0;
}

int PwWriteByte(uint8_t byte) { return PwWrite(&byte, 1) == 1 ? 1 : 0; }

int PwReadByte(uint8_t* byte) {
  auto& p = link().port;
  if (!byte || !p.Open()) return 0;
  if (!p.WaitForInput(milliseconds(link().readTimeoutMs.load()))) return 0;
  try {
    *byte = static_cast<uint8_t>(p.GetChar());
  } catch (const platform::Error&) {
    return 0;
  }
  return 1;
}

int PwPollByte(uint8_t* byte) {
  auto& l = link();
  int got = 0;
  if (byte && l.port.CharReady() > 0) {
    try {
      *byte = static_cast<uint8_t>(l.port.GetChar());
      got = 1;
    } catch (const platform::Error&) {
    }
  }
  // Every poll arms the notice again: a reader that stops with bytes still waiting (a bad packet,
  // a capped drain) gets a new notice for them rather than none ever again. The reader thread is
  // not woken here, so a window reading a burst is not sent a notice per byte; it looks again at
  // its next step or at the next bytes that arrive.
  {
    std::lock_guard lock(l.mutex);
    l.notifySent = false;
  }
  return got;
}

int PwWaitInput(uint32_t seconds) {
  auto& p = link().port;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (p.CharReady() > 0 && p.OutputWaiting() == 0) return 1;
    const auto now = Clock::now();
    if (now >= end || !p.Open() || p.LastError()) return 0;
    const auto step = std::min<Clock::duration>(end - now, milliseconds(10));
    if (p.CharReady() > 0)
      std::this_thread::sleep_for(step);  // input waits, the output does not drain yet
    else
      p.WaitForInput(std::chrono::duration_cast<milliseconds>(step) + milliseconds(1));
  }
}

uint32_t PwInputWaiting() { return static_cast<uint32_t>(link().port.CharReady()); }

void PwDelay(uint32_t milliseconds_) { std::this_thread::sleep_for(milliseconds(milliseconds_)); }

uint32_t PwTicks() { return platform::tickCount(); }

uint32_t PwSetReadTimeout(uint32_t ms) { return link().readTimeoutMs.exchange(ms); }
uint32_t PwGetReadTimeout() { return link().readTimeoutMs; }
uint32_t PwSetWriteTimeout(uint32_t ms) { return link().writeTimeoutMs.exchange(ms); }
uint32_t PwGetWriteTimeout() { return link().writeTimeoutMs; }

int PwSetNotify(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
  std::lock_guard lock(link().mutex);
  link().notice = {window, message, wParam, lParam};
  return link().readerRunning ? 1 : 0;
}

int PwStartReader() {
  const int before = PwReaderRunning();
  PwStartReaderThread();
  return before;
}

int PwStopReader() {
  const int before = PwReaderRunning();
  PwStopReaderThread();
  return before;
}

int PwPauseReader(int flag) {
  auto& l = link();
  {
    std::lock_guard lock(l.mutex);
    if (!l.readerRunning || l.readerPaused == (flag != 0)) return 0;
    l.readerPaused = flag != 0;
  }
  l.wakeReader();
  return 1;
}

int PwStartReaderThread() {
  auto& l = link();
  {
    std::lock_guard lock(l.mutex);
    if (l.readerRunning) return 1;
  }
  if (!l.port.Open()) return 0;
  // A thread left over from an earlier run has been told to stop; let it go.
  l.stopReader(kReaderStopBoundMs);
  auto r = std::make_shared<Reader>();
  {
    std::lock_guard lock(l.mutex);
    try {
      l.thread = std::thread([r] { link().readerLoop(r); });
    } catch (const std::system_error&) {
      return 0;
    }
    l.reader = r;
    l.readerRunning = true;
  }
  l.wakeReader();
  const int32_t priority = l.readerPriority;
  if (priority != 0) applyPriority(runningTid(), priority);
  return 1;
}

int PwStopReaderThread() { return link().stopReader(kReaderStopBoundMs); }

int PwKillReaderThread(int force) {
  if (!force) return 0;
  return link().stopReader(kReaderStopBoundMs);
}

int PwReaderRunning() {
  std::lock_guard lock(link().mutex);
  return link().readerRunning ? 1 : 0;
}

int PwSetReaderPriority(int32_t priority) {
  if (!findPriority(priority)) return 0;
  link().readerPriority = priority;
  return applyPriority(runningTid(), priority) ? 1 : 0;
}

int32_t PwGetReaderPriority() {
  const pid_t tid = runningTid();
  if (tid != 0) {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0)
      for (const auto& e : kPriorities)
        if (e.nice == nice) return link().readerPriority = e.priority;
  }
  return link().readerPriority;
}

namespace detail {
void ResetLinkForTest() {
  PwClosePort();
  PwSetNotifier(nullptr);
  auto& l = link();
  l.readTimeoutMs = kDefaultTimeoutMs;
  l.writeTimeoutMs = kDefaultTimeoutMs;
  l.readerPriority = 0;
  std::lock_guard lock(l.mutex);
  l.notice = {};
  l.notifySent = false;
}

uint64_t BytesWrittenForTest() { return link().port.BytesWritten(); }
}  // namespace detail

}  // namespace penware
