#pragma once
// A device on a pseudo-terminal, for tests: the program under test opens the slave side as its
// serial port, the simulator works the master side. The slave is reached through a stable
// symbolic link in a private temporary folder, so a test maps a COM port to linkPath() once and
// the same port opens again after the device has been unplugged and plugged back in.
//
// Every byte that crosses the master side is kept in a log, in both directions.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// "02 53 30 31 03 51"
std::string toHex(std::string_view bytes);

class PtyDevice {
 public:
  // Direction of a logged chunk: ToDevice = written by the program under test (read here),
  // ToHost = written by the device (sent here).
  enum class Direction { ToDevice, ToHost };
  struct LogEntry {
    Direction direction;
    std::string bytes;
  };

  // Creates the folder, the pseudo-terminal (in raw mode) and the link; plugged in.
  PtyDevice();
  ~PtyDevice();
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;

  // The stable path to map a COM port to ($KEL_SERIAL_COM<n>); it points at the current slave.
  std::filesystem::path linkPath() const { return link_; }
  // The current slave device ("/dev/pts/7"); empty while unplugged.
  std::string slavePath() const;
  // Master side, for poll(); -1 while unplugged.
  int masterFd() const;
  bool pluggedIn() const;

  // Closes the master: the program's open port sees a hang-up (reads fail with EIO, POLLHUP).
  // The link is removed, so opening the port fails ("No such file or directory") until plugIn().
  void unplug();
  // A new pseudo-terminal behind the same link.
  void plugIn();

  // Writes bytes to the host (all of them; false when unplugged or the write fails).
  bool send(std::string_view bytes);
  // Reads what the host wrote: waits up to `timeout` for the first byte, then takes what is
  // there. Empty on time-out or while unplugged.
  std::string receive(std::chrono::milliseconds timeout);
  // Takes whatever the host wrote, without waiting (for a simulator thread that polls itself).
  std::string receiveAvailable();

  // The log so far, one chunk per read or write, and the bytes of one direction run together.
  std::vector<LogEntry> log() const;
  std::string bytes(Direction direction) const;
  // The log as text lines: "H>D 02 53 30 31 03 51" for bytes to the device, "D>H 06" for bytes
  // to the host.
  std::string hexLog() const;
  void clearLog();

 private:
  void openPty();
  void closePty();
  void record(Direction direction, std::string_view bytes);

  std::filesystem::path dir_;
  std::filesystem::path link_;
  mutable std::mutex mutex_;  // fds, slave path and log
  int master_ = -1;
  int slaveKeeper_ = -1;  // keeps the slave side alive while the host's port is closed
  std::string slavePath_;
  std::vector<LogEntry> log_;
};

}  // namespace sim
