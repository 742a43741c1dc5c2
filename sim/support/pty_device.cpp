/*
 * Plays a serial device on the master side of a pseudo-terminal, which the host opens through a
 * symbolic link in a temporary folder. Plugging in creates a new terminal and points the link at
 * it; unplugging closes both ends and removes the link. Bytes sent and received through this class
 * go into a log in order. One mutex guards the descriptors, the slave path and the log.
 */
#include "sim/support/pty_device.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim {

std::string toHex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so bytes from 0x80 up do not give a negative index; 0xC0 becomes "C0".
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return out;
}

namespace {
std::runtime_error sysError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}
}  // namespace

PtyDevice::PtyDevice() {
  // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
  // real folder name.
  std::string tmpl = (std::filesystem::temp_directory_path() / "kelpty-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw sysError("cannot create a folder for the pseudo-terminal");
  dir_ = tmpl;
  link_ = dir_ / "port";
  std::lock_guard lock(mutex_);
  openPty();
}

PtyDevice::~PtyDevice() {
  {
    std::lock_guard lock(mutex_);
    closePty();
  }
  // The overload with an error code does not throw on a failed removal, which matters in a
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// Called with mutex_ held, like closePty. The members are set only at the end, so a failure before
// that leaves the device unplugged.
void PtyDevice::openPty() {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) throw sysError("posix_openpt");
  char name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, name, sizeof name) != 0) {
    // The exception is built before close, while errno still tells why the call failed.
    auto e = sysError("cannot unlock the pseudo-terminal");
    ::close(master);
    throw e;
  }
  // Keeping a slave end open here stops the master from reporting a hang-up whenever the host
  // closes its port, and keeps the raw settings in place between opens.
  int keeper = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (keeper < 0) {
    auto e = sysError(std::string("cannot open ") + name);
    ::close(master);
    throw e;
  }
  // Raw from the start: no echo of what the device sends, no CR/LF translation, no signals.
  termios t{};
  ::tcgetattr(keeper, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(keeper, TCSANOW, &t);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

  // Re-point the link in one step, so a host never sees it missing while plugged in.
  auto fresh = dir_ / "port.new";
  std::error_code ec;
  // A leftover link of this name would make create_symlink fail.
  std::filesystem::remove(fresh, ec);
  std::filesystem::create_symlink(name, fresh);
  std::filesystem::rename(fresh, link_);

  master_ = master;
  slaveKeeper_ = keeper;
  slavePath_ = name;
}

void PtyDevice::closePty() {
  // Makes a second unplug, or destruction while unplugged, harmless.
  if (master_ < 0) return;
  ::close(master_);
  ::close(slaveKeeper_);
  master_ = slaveKeeper_ = -1;
  slavePath_.clear();
  std::error_code ec;
  std::filesystem::remove(link_, ec);
}

std::string PtyDevice::slavePath() const {
  std::lock_guard lock(mutex_);
  return slavePath_;
}

int PtyDevice::masterFd() const {
  std::lock_guard lock(mutex_);
  return master_;
}

bool PtyDevice::pluggedIn() const { return masterFd() >= 0; }

void PtyDevice::unplug() {
  std::lock_guard lock(mutex_);
  closePty();
}

void PtyDevice::plugIn() {
  std::lock_guard lock(mutex_);
  if (master_ < 0) openPty();
}

void PtyDevice::record(Direction direction, std::string_view bytes) {
  if (bytes.empty()) return;
  log_.push_back({direction, std::string(bytes)});
}

// Holds the mutex for the whole transfer, so an unplug from another thread waits until it ends.
bool PtyDevice::send(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (master_ < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The master does not block, so a full buffer shows as EAGAIN; each such stall gets up to
      // two seconds for the host to make room.
      pollfd p{master_, POLLOUT, 0};
      if (::poll(&p, 1, 2000) > 0) continue;
    }
    break;  // the host does not read: give up rather than hang a test
  }
  // Only what the terminal accepted is logged, so after a partial send the log is shorter than
  // `bytes`.
  record(Direction::ToHost, bytes.substr(0, done));
  return done == bytes.size();
}

std::string PtyDevice::receiveAvailable() {
  std::lock_guard lock(mutex_);
  if (master_ < 0) return {};
  std::string out;
  char chunk[4096];
  for (;;) {
    ssize_t n = ::read(master_, chunk, sizeof chunk);
    if (n > 0) {
      out.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: nothing more now
  }
  record(Direction::ToDevice, out);
  return out;
}

std::string PtyDevice::receive(std::chrono::milliseconds timeout) {
  // The wait runs without the mutex, so other threads can send meanwhile; receiveAvailable takes
  // it again for the read.
  int fd = masterFd();
  if (fd < 0) return {};
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return {};
  return receiveAvailable();
}

std::vector<PtyDevice::LogEntry> PtyDevice::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::string PtyDevice::bytes(Direction direction) const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& e : log_)
    if (e.direction == direction) out += e.bytes;
  return out;
}

std::string PtyDevice::hexLog() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& e : log_) {
    // One line per logged chunk, such as "D>H 34 12" for a two-byte reply.
    out += e.direction == Direction::ToDevice ? "H>D " : "D>H ";
    out += toHex(e.bytes);
    out += '\n';
  }
  return out;
}

void PtyDevice::clearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

}  // namespace sim
