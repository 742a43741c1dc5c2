#pragma once
// SC5000Link: the SC 5000's serial line as its status window drives it: the port (9600 baud, 8
// data bits, no parity, one stop bit), the receive buffer filled by the port's reader thread,
// the framed sends with their retries and bare EOT, and the waits for a reply frame.
//
// Every send and wait runs on the window's thread and processes its events meanwhile (so the
// Cancel button works); each ends at its limit, when the caller's `cancelled` turns true, or when
// the port hangs up (a pulled plug). The reader thread files the received bytes under one lock,
// which the waits take only to look; the ACK or NAK for a frame is written outside it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/verifone/sc5000/sc5000_receive.h"
#include "platform/serial_port.h"

namespace pinpad::sc5000 {

class SC5000Link {
 public:
  using Cancelled = std::function<bool()>;

  SC5000Link();
  ~SC5000Link();  // closes the port
  SC5000Link(const SC5000Link&) = delete;
  SC5000Link& operator=(const SC5000Link&) = delete;

  // The COM port the next opening uses.
  void SetComNumber(int comNumber);
  int ComNumber() const { return port_.ComNumber(); }
  // Opens the port (nothing when it is open); false when it cannot be opened.
  bool Open();
  void Close();
  bool IsOpen() const { return port_.Open(); }
  // The port is closed, or it hung up.
  bool LinkDown() const;

  // Writes one bare byte (ACK, NAK or EOT), opening the port first when it is closed.
  void SendBare(char c);
  // Sends a command text framed (STX, text, ETX, LRC) with a fresh receive buffer, up to
  // kMaxTries times, each only while not cancelled. With `waitForAck` each write waits up to
  // kAckWaitMs for ACK or NAK; the first ACK ends the tries. Without it the first write is the
  // outcome. A send that did not succeed ends with a bare EOT. The port opens by itself at the
  // first write; a port that cannot be opened fails the send. True when acknowledged (or written).
  bool SendFrameWithRetry(std::string_view text, bool waitForAck, const Cancelled& cancelled);
  // Waits until a frame with a right LRC has arrived, at most `limitMs`, ending early on cancel
  // or when the port hangs up; true when the frame is there.
  bool WaitForFrame(uint32_t limitMs, const Cancelled& cancelled);
  // The reply's frame text (TRcvData::FrameText).
  SecureText FrameText();

  // The port's data-available handler (reader thread).
  void OnReceived(std::size_t count);

 private:
  bool write(std::string_view bytes);

  platform::SerialPort port_;
  std::mutex mutex_;
  TRcvData rcv_;  // under mutex_
};

}  // namespace pinpad::sc5000
