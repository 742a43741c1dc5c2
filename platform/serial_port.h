#pragma once
// Serial ports: a Windows COM port number mapped to a host terminal device, raw termios line
// settings, and a reader thread per open port that fills a locked receive buffer.
//
// Mapping of "COMn" to a host device (serialDeviceForPort): the environment variable
// $KEL_SERIAL_COM<n> when set (tests point it at a pseudo-terminal), else the HKEY_LOCAL_MACHINE
// value "COMn" under "SOFTWARE\Brightmoor\SerialPorts", else /dev/ttyS<n-1>.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace platform {

// The host device for a Windows COM port number (1 = COM1). The value is returned as found; the
// port checks it when it opens.
std::string serialDeviceForPort(int comNumber);

enum class SerialParity { None, Odd, Even, Mark, Space };

// The modem control lines a port drives.
enum class ModemLine { Dtr, Rts };

// Windows error numbers the port reports in platform::Error, with "SerialPort" as the source.
namespace serial_error {
constexpr long NotFound = 2;           // no such device
constexpr long AccessDenied = 5;       // no permission, or the port is in use
constexpr long InvalidParameter = 87;  // a bad port number or line setting, not a terminal
constexpr long NotOpen = 6;            // the port is closed
constexpr long NoData = 38;            // GetChar with nothing waiting
constexpr long Disconnected = 1167;    // the device hung up or was unplugged
constexpr long Timeout = 1460;         // a write made no progress within its limit
constexpr long DeviceFailure = 31;     // any other failure of the device
}  // namespace serial_error

// One serial port, in the shape of the serial component the pad drivers were written against:
// the properties ComNumber, Baud, DataBits, Parity, StopBits and Open, PutString, GetChar and the
// data-available event OnTriggerAvail. Failures raise platform::Error.
//
// Threads. The owner calls the members from one thread. While the port is open a reader thread
// moves received bytes into the receive buffer and then calls the OnTriggerAvail handler with the
// number of bytes waiting. The handler runs ON THE READER THREAD, without any lock of the port
// held: it may call GetChar, ReadAvailable, CharReady and PutString (writes are serialised), but
// it must not close the port, and the owner must not hold a lock that the handler takes while it
// closes the port. A handler that needs the UI thread posts there through Qt
// (QMetaObject::invokeMethod with a queued connection).
//
// Hang-up. When the device hangs up or disappears (an unplugged adapter, a closed
// pseudo-terminal), the reader stops, LastError() tells why and PutString fails; bytes received
// before still wait in the buffer. The owner closes the port and may open it again later.
class SerialPort {
 public:
  using TriggerAvail = std::function<void(std::size_t count)>;

  SerialPort();
  ~SerialPort();  // closes the port
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Line settings. Changes to an open port apply at once; a value the device refuses raises an
  // error (and the setting keeps its old value). Defaults: COM1, 9600 baud, 8 data bits, no
  // parity, 1 stop bit. Baud rates are the standard ones from 50 to 4000000; data bits 5 to 8;
  // stop bits 1 or 2 (0 is taken as 1, the Windows line-settings code for one stop bit). A
  // pseudo-terminal has no character size or parity: there the port leaves them to the kernel.
  int ComNumber() const;
  void SetComNumber(int comNumber);  // takes effect at the next open
  int Baud() const;
  void SetBaud(int baud);
  int DataBits() const;
  void SetDataBits(int dataBits);
  SerialParity Parity() const;
  void SetParity(SerialParity parity);
  int StopBits() const;
  void SetStopBits(int stopBits);
  // RTS/CTS hardware flow control (off by default); applied like the other line settings.
  bool Handshake() const;
  void SetHandshake(bool rtsCts);

  // True while the port is open (also after a hang-up, until the owner closes it).
  bool Open() const;
  // true: opens the device of ComNumber exclusively (another open of the same device, in this or
  // another process, fails with AccessDenied), raw mode with the line settings above, no flow
  // control, pending input discarded, reader started; nothing happens when it is already open.
  // false: stops the reader (waiting for a running handler to return), puts back the line
  // settings the device had before the open, closes the device and empties the buffer; nothing
  // happens when it is closed.
  void SetOpen(bool open);

  // The host device the port was opened on (empty while closed).
  std::string DevicePath() const;

  // Writes every byte, waiting for the device to take them (no progress within the write limit
  // fails).
  void PutString(std::string_view bytes);
  // How long PutString waits for the device to take more bytes (default 5000 ms, at least 1).
  void SetWriteLimitMs(long ms);
  // The next received byte; raises NoData when none waits.
  char GetChar();
  // Takes up to `max` received bytes (those waiting; possibly none).
  std::string ReadAvailable(std::size_t max = SIZE_MAX);
  // The same into the caller's buffer, for bytes that may be card data (the caller wipes it):
  // the number of bytes taken.
  std::size_t ReadAvailable(char* out, std::size_t max);
  // Number of received bytes waiting.
  std::size_t CharReady() const;
  // Drops the received bytes not yet read, and those the device still holds.
  void FlushInput();
  // Drops bytes written but not yet sent by the device.
  void FlushOutput();
  // Bytes written but not yet sent by the device (0 when closed or when the device cannot tell).
  std::size_t OutputWaiting() const;
  // Bytes the device has taken from this port object's writes, over all its opens.
  uint64_t BytesWritten() const;
  // Waits until received bytes wait; false at the limit, or at once when the port is closed or
  // has stopped working (LastError), since then nothing more can arrive.
  bool WaitForInput(std::chrono::milliseconds timeout);
  // Raises or drops a modem control line; false when the port is closed or the device has no
  // such line (a pseudo-terminal has none).
  bool SetModemLine(ModemLine line, bool raised);

  // The data-available handler (see Threads above); set it before opening the port.
  void SetOnTriggerAvail(TriggerAvail handler);

  // Why the port stopped working while open (hang-up, read failure, failed write); cleared when
  // the port is opened again.
  std::optional<Error> LastError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
