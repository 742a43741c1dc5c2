/*
 * Drives a host terminal device as a numbered COM port. Opening resolves the number to a path,
 * locks the device, saves its termios settings, applies the stored line settings and starts a
 * reader thread; closing wakes and joins that thread, puts the settings back and releases the
 * device. Received bytes go from the reader through a mutex-guarded buffer to the owner or to the
 * data handler, while writes go straight to the non-blocking descriptor under a separate mutex. A
 * hang-up or read failure ends the reader, and the port must then be closed before it can be
 * opened again.
 */
#include "platform/serial_port.h"

#include "platform/serial_line.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/wiping_string.h"

namespace platform {

std::string serialDeviceForPort(int comNumber) {
  if (comNumber < 1) return {};
  const std::string name = "COM" + std::to_string(comNumber);
  if (const char* env = std::getenv(("KEL_SERIAL_" + name).c_str()); env && *env) return env;
  // A value that is present but empty is returned as it is; Impl::open() then refuses it as not an
  // absolute path.
  if (auto mapped = regReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brightmoor\\SerialPorts", name))
    return *mapped;
  return "/dev/ttyS" + std::to_string(comNumber - 1);
}

namespace {

constexpr const char* kSource = "SerialPort";
constexpr int kMaxComNumber = 255;
constexpr std::size_t kReadChunk = 4096;
// Above this many unread bytes the reader leaves further input in the device until the owner
// reads; nothing is dropped.
constexpr std::size_t kMaxBuffered = 1 << 20;
constexpr long kWriteStallMs = 5000;

Error makeError(long number, const std::string& text) { return Error(number, kSource, text); }

// On Linux EWOULDBLOCK and EAGAIN are the same number, so an EAGAIN passed in here comes out as
// AccessDenied. PutString and readerLoop deal with EAGAIN themselves before they get this far.
long numberForErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR: return serial_error::NotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK: return serial_error::AccessDenied;
    case EIO: return serial_error::Disconnected;
    default: return serial_error::DeviceFailure;
  }
}

struct BaudEntry {
  int baud;
  speed_t speed;
};
constexpr BaudEntry kBauds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// B0 doubles as the not-found answer of serialSpeed. Baud 0 is not in the table either, so it is
// refused like 12345.
void checkBaud(int baud) {
  if (serialSpeed(baud) == B0)
    throw makeError(serial_error::InvalidParameter,
                    "Unsupported baud rate " + std::to_string(baud));
}
void checkDataBits(int bits) {
  if (bits < 5 || bits > 8)
    throw makeError(serial_error::InvalidParameter,
                    "Unsupported number of data bits " + std::to_string(bits));
}
void checkStopBits(int bits) {
  if (bits < 0 || bits > 2)
    throw makeError(serial_error::InvalidParameter,
                    "Unsupported number of stop bits " + std::to_string(bits));
}

// Unix98 pseudo-terminal slaves have the major numbers 136 to 143.
bool isPseudoTerminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

void applyLine(int fd, const SerialLine& line, bool pseudoTerminal, const std::string& name) {
  termios t{};
  if (tcgetattr(fd, &t) != 0)
    throw makeError(numberForErrno(errno), name + ": " + std::strerror(errno));
  setSerialLine(t, line, pseudoTerminal);
  if (tcsetattr(fd, TCSANOW, &t) != 0)
    throw makeError(numberForErrno(errno), name + ": cannot set the line: " + std::strerror(errno));
}

}  // namespace

speed_t serialSpeed(int baud) {
  for (const auto& e : kBauds)
    if (e.baud == baud) return e.speed;
  return B0;
}

void setSerialLine(termios& t, const SerialLine& line, bool pseudoTerminal) {
  // Taken before cfmakeraw, which itself forces CS8 and clears PARENB; read afterwards, the
  // pseudo-terminal's own size and parity would be lost.
  const tcflag_t sizeAndParity = t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR);
  cfmakeraw(&t);
  // cfmakeraw leaves IXOFF, IXANY and INPCK as they were. With IXOFF still on, the driver could
  // put its own stop and start bytes into the outgoing data.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD;
  if (pseudoTerminal) {
    t.c_cflag |= sizeAndParity;
  } else {
    switch (line.dataBits) {
      case 5: t.c_cflag |= CS5; break;
      case 6: t.c_cflag |= CS6; break;
      case 7: t.c_cflag |= CS7; break;
      default: t.c_cflag |= CS8; break;
    }
    switch (line.parity) {
      case SerialParity::None: break;
      case SerialParity::Odd: t.c_cflag |= PARENB | PARODD; break;
      case SerialParity::Even: t.c_cflag |= PARENB; break;
      // With CMSPAR the parity bit is constant: PARODD then selects 1 (mark), and its absence
      // selects 0 (space).
      case SerialParity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
      case SerialParity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    }
  }
  // Example: 19200 baud, 7 bits, odd parity and 2 stop bits on a real device give CS7, PARENB,
  // PARODD and CSTOPB. stopBits 0 and 1 both leave the flag cleared above.
  if (line.stopBits == 2) t.c_cflag |= CSTOPB;
  if (line.rtsCts) t.c_cflag |= CRTSCTS;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // No check here: a rate missing from the table would go in as B0, which termios defines as hang
  // up. SerialPort::SetBaud refuses such rates first.
  const speed_t speed = serialSpeed(line.baud);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
}

// bufferMutex guards buffer, head and readerEnded; handlerMutex and errorMutex guard the one field
// declared after each. PutString calls fail() while it holds writeMutex, so the order is
// writeMutex, then errorMutex, and nothing may take them the other way round.
struct SerialPort::Impl {
  // Owner-thread state.
  int comNumber = 1;
  SerialLine line;
  bool pseudoTerminal = false;
  std::string name;  // "COMn (device)" for messages
  std::string devicePath;
  int wakeFd = -1;
  std::thread reader;
  termios saved{};  // the device's settings before the open, put back at close
  bool haveSaved = false;
  std::atomic<long> writeLimitMs{kWriteStallMs};
  std::atomic<uint64_t> bytesWritten{0};

  // fd is written only by the owner (open/close) and read by the reader thread while it runs;
  // close joins the reader first. writeMutex serialises writes of the owner and the handler.
  std::atomic<int> fd{-1};
  std::mutex writeMutex;

  mutable std::mutex bufferMutex;
  std::condition_variable inputChanged;  // bytes arrived, or the reader ended
  WipingString buffer;                   // grows without leaving old copies behind
  std::size_t head = 0;                  // bytes before head have been read
  bool readerEnded = true;               // no reader fills the buffer (closed, hung up, failed)

  std::mutex handlerMutex;
  TriggerAvail handler;

  mutable std::mutex errorMutex;
  std::optional<Error> error;

  // Call with bufferMutex held while a reader may run. head must not pass buffer.size(), or the
  // unsigned difference wraps to a huge count.
  std::size_t waitingLocked() const { return buffer.size() - head; }
  // Drops the bytes already read once they make up most of the buffer. Received bytes may be
  // card data: whatever the buffer gives up is overwritten first.
  void compactLocked() {
    if (head == buffer.size()) {
      clearLocked();
    } else if (head >= kReadChunk && head * 2 >= buffer.size()) {
      // erase moves the unread bytes to the front and leaves old ones past the new end, so the
      // previous size is kept to wipe that tail. With size 8192 and head 4096 the test 4096 * 2 >=
      // 8192 holds, 4096 bytes move down and the 4096 after them are wiped; with size 10000 the
      // same head waits.
      const std::size_t size = buffer.size();
      buffer.erase(0, head);
      ::explicit_bzero(buffer.data() + buffer.size(), size - buffer.size());
      head = 0;
    }
  }
  void clearLocked() {
    ::explicit_bzero(buffer.data(), buffer.capacity());
    buffer.clear();
    head = 0;
  }
  ~Impl() { clearLocked(); }
  // The reader thread calls this through fail(), so name and devicePath may change only while no
  // reader runs: open() sets them before it starts the thread and close() clears devicePath after
  // the join.
  std::string label() const {
    return devicePath.empty() ? "COM" + std::to_string(comNumber) : name;
  }

  void fail(long number, const std::string& text) {
    std::lock_guard lock(errorMutex);
    if (!error) error = makeError(number, label() + ": " + text);
  }

  void readerLoop();
  void open();
  void close();
};

void SerialPort::Impl::readerLoop() {
  struct EndMark {
    Impl* impl;
    // Runs on each way out of the loop, after any fail() call, so a thread woken from WaitForInput
    // finds LastError already set. The flag changes under bufferMutex; otherwise a waiter could
    // test it, miss the notify and sleep on until its limit.
    ~EndMark() {
      {
        std::lock_guard lock(impl->bufferMutex);
        impl->readerEnded = true;
      }
      impl->inputChanged.notify_all();
    }
  } endMark{this};
  std::array<char, kReadChunk> chunk;
  const int dev = fd.load();
  for (;;) {
    bool full;
    {
      std::lock_guard lock(bufferMutex);
      // The limit is soft. At 1048575 unread bytes another read of up to 4096 is still made, and
      // after a hang-up reading goes on even when full.
      full = waitingLocked() >= kMaxBuffered;
    }
    // With events 0 poll still reports POLLHUP, POLLERR and POLLNVAL, so a full buffer does not
    // hide a hang-up.
    pollfd fds[2] = {{dev, static_cast<short>(full ? 0 : POLLIN), 0}, {wakeFd, POLLIN, 0}};
    // Nothing signals this thread when the owner reads, so while full it looks again every 20 ms.
    // Otherwise it sleeps until the device or wakeFd has something.
    int r = ::poll(fds, 2, full ? 20 : -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      fail(serial_error::DeviceFailure, std::string("poll failed: ") + std::strerror(errno));
      return;
    }
    if (fds[1].revents) return;  // the owner is closing the port
    const short ev = fds[0].revents;
    if (ev & POLLNVAL) {
      fail(serial_error::DeviceFailure, "the device handle became invalid");
      return;
    }
    if (!(ev & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = ::read(dev, chunk.data(), chunk.size());
    if (n > 0) {
      std::size_t count;
      {
        std::lock_guard lock(bufferMutex);
        compactLocked();
        buffer.append(chunk.data(), static_cast<std::size_t>(n));
        ::explicit_bzero(chunk.data(), static_cast<std::size_t>(n));
        count = waitingLocked();
      }
      inputChanged.notify_all();
      // The copy lets the handler run with no lock held, so it can call GetChar or even
      // SetOnTriggerAvail without deadlock. A handler replaced meanwhile may still get this one
      // call.
      TriggerAvail h;
      {
        std::lock_guard lock(handlerMutex);
        h = handler;
      }
      if (h) {
        try {
          h(count);
        } catch (...) {
          // The handler reports its own failures; one that escapes must not end the reader.
        }
      }
      continue;
    }
    const int err = n < 0 ? errno : 0;
    // A spurious wake-up just polls again. With POLLHUP or POLLERR set, poll would return at once
    // each time and the loop would spin, so EAGAIN and EINTR then count as a disconnect below.
    if (n < 0 && (err == EAGAIN || err == EINTR) && !(ev & (POLLHUP | POLLERR))) continue;
    if (n == 0 || err == EIO || err == ENXIO || err == ENODEV || err == EAGAIN || err == EINTR)
      fail(serial_error::Disconnected, "the device hung up or was disconnected");
    else
      fail(numberForErrno(err), std::string("read failed: ") + std::strerror(err));
    return;
  }
}

void SerialPort::Impl::open() {
  name = "COM" + std::to_string(comNumber);
  if (comNumber < 1 || comNumber > kMaxComNumber)
    throw makeError(serial_error::InvalidParameter, name + " is not a valid port number");
  std::string path = serialDeviceForPort(comNumber);
  name += " (" + path + ")";
  if (path.empty() || path.front() != '/')
    throw makeError(serial_error::InvalidParameter, name + ": not an absolute device path");
  // O_NOCTTY keeps the device from becoming the controlling terminal. O_NONBLOCK stops the open
  // from waiting for carrier and gives PutString the EAGAIN its limit relies on. O_CLOEXEC keeps
  // child programs from inheriting the descriptor and, with it, the lock.
  int dev = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (dev < 0) throw makeError(numberForErrno(errno), name + ": " + std::strerror(errno));
  try {
    if (!::isatty(dev))
      throw makeError(serial_error::InvalidParameter, name + ": not a serial device");
    // flock belongs to the open file, not to the process, so a second SerialPort in the same
    // program is refused too. It is advisory: programs that do not ask for the lock can still open
    // the device.
    if (::flock(dev, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK)
        throw makeError(serial_error::AccessDenied, name + ": the port is in use");
      throw makeError(numberForErrno(errno), name + ": " + std::strerror(errno));
    }
    pseudoTerminal = isPseudoTerminal(dev);
    // Must come before applyLine, or close() would put back the port's settings instead of the
    // device's.
    haveSaved = ::tcgetattr(dev, &saved) == 0;
    applyLine(dev, line, pseudoTerminal, name);
    ::tcflush(dev, TCIFLUSH);
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
      throw makeError(serial_error::DeviceFailure, name + ": " + std::strerror(errno));
  } catch (...) {
    ::close(dev);
    throw;
  }
  {
    std::lock_guard lock(bufferMutex);
    clearLocked();
    // Cleared before the thread starts; done later, it could overwrite the mark of a reader that
    // ended at once.
    readerEnded = false;
  }
  {
    std::lock_guard lock(errorMutex);
    error.reset();
  }
  devicePath = path;
  // The reader loads fd when it starts and uses devicePath in its messages, so both are set before
  // the thread exists.
  fd = dev;
  reader = std::thread([this] { readerLoop(); });
}

void SerialPort::Impl::close() {
  if (fd < 0) return;
  if (reader.joinable()) {
    if (reader.get_id() == std::this_thread::get_id())
      throw std::logic_error("a serial port cannot be closed from its own data handler");
    uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(wakeFd, &one, sizeof one);
    reader.join();
  }
  {
    // A PutString waiting for this mutex finds fd at -1 once it gets it and raises NotOpen, rather
    // than writing to a closed descriptor.
    std::lock_guard lock(writeMutex);
    // A device that hung up refuses this; there is nothing left to put back then.
    if (haveSaved) ::tcsetattr(fd, TCSANOW, &saved);
    haveSaved = false;
    ::close(fd);  // also releases the exclusive lock
    fd = -1;
  }
  ::close(wakeFd);
  wakeFd = -1;
  devicePath.clear();
  std::lock_guard lock(bufferMutex);
  clearLocked();
}

SerialPort::SerialPort() : d_(std::make_unique<Impl>()) {}

SerialPort::~SerialPort() {
  try {
    d_->close();
  } catch (...) {
  }
}

int SerialPort::ComNumber() const { return d_->comNumber; }
void SerialPort::SetComNumber(int comNumber) { d_->comNumber = comNumber; }
int SerialPort::Baud() const { return d_->line.baud; }
int SerialPort::DataBits() const { return d_->line.dataBits; }
SerialParity SerialPort::Parity() const { return d_->line.parity; }
int SerialPort::StopBits() const { return d_->line.stopBits; }

namespace {
// Sets one line value, applying it to an open device; the old value stays when that fails.
template <typename T>
void changeLine(int fd, SerialLine& line, T SerialLine::*field, T value, bool pseudoTerminal,
                const std::string& name) {
  SerialLine next = line;
  next.*field = value;
  if (fd >= 0) applyLine(fd, next, pseudoTerminal, name);
  line = next;
}
}  // namespace

void SerialPort::SetBaud(int baud) {
  checkBaud(baud);
  changeLine(d_->fd, d_->line, &SerialLine::baud, baud, d_->pseudoTerminal, d_->label());
}
void SerialPort::SetDataBits(int dataBits) {
  checkDataBits(dataBits);
  changeLine(d_->fd, d_->line, &SerialLine::dataBits, dataBits, d_->pseudoTerminal, d_->label());
}
void SerialPort::SetParity(SerialParity parity) {
  changeLine(d_->fd, d_->line, &SerialLine::parity, parity, d_->pseudoTerminal, d_->label());
}
void SerialPort::SetStopBits(int stopBits) {
  checkStopBits(stopBits);
  changeLine(d_->fd, d_->line, &SerialLine::stopBits, stopBits, d_->pseudoTerminal, d_->label());
}
bool SerialPort::Handshake() const { return d_->line.rtsCts; }
void SerialPort::SetHandshake(bool rtsCts) {
  changeLine(d_->fd, d_->line, &SerialLine::rtsCts, rtsCts, d_->pseudoTerminal, d_->label());
}

bool SerialPort::Open() const { return d_->fd >= 0; }

void SerialPort::SetOpen(bool open) {
  // After a hang-up Open() is still true, so SetOpen(true) does nothing then; the owner has to
  // pass false first.
  if (open == Open()) return;
  if (open)
    d_->open();
  else
    d_->close();
}

std::string SerialPort::DevicePath() const { return d_->devicePath; }

// The mutex is held for the whole string, so a reply from the handler and a write of the owner do
// not mix. An empty string writes nothing but still raises NotOpen on a closed port.
void SerialPort::PutString(std::string_view bytes) {
  std::lock_guard lock(d_->writeMutex);
  const int dev = d_->fd;
  if (dev < 0) throw makeError(serial_error::NotOpen, d_->label() + " is not open");
  std::size_t done = 0;
  // An input/output limit in real time, whatever pace a test gives the tick.
  auto lastProgress = std::chrono::steady_clock::now();
  while (done < bytes.size()) {
    ssize_t n = ::write(dev, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      d_->bytesWritten += static_cast<uint64_t>(n);
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - lastProgress)
                        .count();
      const long limit = d_->writeLimitMs;
      // No fail() here: a timeout leaves LastError as it was, and the bytes sent so far stay
      // counted in bytesWritten.
      if (waited >= limit)
        throw makeError(serial_error::Timeout, d_->label() + ": the device does not take the data");
      // Waits in slices of at most 100 ms, so a changed limit is noticed soon. With a limit of 200
      // and 150 ms waited, the next slice is 50 ms.
      pollfd p{dev, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long>(limit - waited, 100)));
      if (!(p.revents & (POLLHUP | POLLERR | POLLNVAL))) continue;
      // Turns the hang-up seen by poll into EIO, which numberForErrno maps to Disconnected; a
      // left-over EAGAIN would come out as AccessDenied.
      errno = EIO;
    }
    const int err = n == 0 ? EIO : errno;
    const long number = numberForErrno(err);
    std::string text = number == serial_error::Disconnected
                           ? "the device hung up or was disconnected"
                           : std::string("write failed: ") + std::strerror(err);
    d_->fail(number, text);
    throw makeError(number, d_->label() + ": " + text);
  }
}

char SerialPort::GetChar() {
  std::lock_guard lock(d_->bufferMutex);
  if (d_->waitingLocked() == 0)
    throw makeError(serial_error::NoData, "No received character is waiting");
  char c = d_->buffer[d_->head++];
  d_->compactLocked();
  return c;
}

std::string SerialPort::ReadAvailable(std::size_t max) {
  std::lock_guard lock(d_->bufferMutex);
  std::size_t n = std::min(max, d_->waitingLocked());
  std::string out(d_->buffer.data() + d_->head, n);
  d_->head += n;
  d_->compactLocked();
  return out;
}

std::size_t SerialPort::ReadAvailable(char* out, std::size_t max) {
  std::lock_guard lock(d_->bufferMutex);
  const std::size_t n = std::min(max, d_->waitingLocked());
  std::memcpy(out, d_->buffer.data() + d_->head, n);
  d_->head += n;
  d_->compactLocked();
  return n;
}

std::size_t SerialPort::CharReady() const {
  std::lock_guard lock(d_->bufferMutex);
  return d_->waitingLocked();
}

void SerialPort::FlushInput() {
  // The device's queue goes first. In the other order the reader could refill the emptied buffer
  // from that queue before it was flushed.
  if (d_->fd >= 0) ::tcflush(d_->fd, TCIFLUSH);
  std::lock_guard lock(d_->bufferMutex);
  d_->clearLocked();
}

void SerialPort::FlushOutput() {
  if (d_->fd >= 0) ::tcflush(d_->fd, TCOFLUSH);
}

void SerialPort::SetWriteLimitMs(long ms) { d_->writeLimitMs = std::max(ms, 1L); }

std::size_t SerialPort::OutputWaiting() const {
  int n = 0;
  if (d_->fd < 0 || ::ioctl(d_->fd, TIOCOUTQ, &n) != 0 || n < 0) return 0;
  return static_cast<std::size_t>(n);
}

uint64_t SerialPort::BytesWritten() const { return d_->bytesWritten; }

bool SerialPort::WaitForInput(std::chrono::milliseconds timeout) {
  std::unique_lock lock(d_->bufferMutex);
  d_->inputChanged.wait_for(lock, timeout,
                            [this] { return d_->waitingLocked() > 0 || d_->readerEnded; });
  // Asks again for bytes instead of using the wait's result: after a hang-up with unread input the
  // answer is still true.
  return d_->waitingLocked() > 0;
}

bool SerialPort::SetModemLine(ModemLine line, bool raised) {
  if (d_->fd < 0) return false;
  int bits = line == ModemLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
  // TIOCMBIS and TIOCMBIC change just the given bit, so moving DTR leaves RTS alone.
  return ::ioctl(d_->fd, raised ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

void SerialPort::SetOnTriggerAvail(TriggerAvail handler) {
  std::lock_guard lock(d_->handlerMutex);
  d_->handler = std::move(handler);
}

std::optional<Error> SerialPort::LastError() const {
  std::lock_guard lock(d_->errorMutex);
  return d_->error;
}

}  // namespace platform
