#pragma once
// VeriFoneSerialDevice: the TPINPad of the pads that speak the VeriFone framed serial protocol.
// It owns the serial port, frames and acknowledges packets, waits for the pad's answers, and
// opens and closes the link (InitPINPad, ClosePINPad). The device classes derive it, build their
// commands and use its send and wait operations.
//
// Threads. The port's reader thread runs ComPortTriggerAvail for every burst of received bytes;
// the operations and their waits run on the caller's thread. One lock guards the receive buffer
// between the two: the receive handler holds it while it files a byte, the waits hold it only to
// look. The waits process events only on the UI thread, and end early when the port hangs up
// (an unplugged pad).
//
// A derived class that overrides FilterReceivedChar closes the port (ComPort.SetOpen(false)) in
// its destructor, so that no receive handler runs while its part of the object is destroyed.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/link/verifone_protocol.h"
#include "platform/serial_port.h"

namespace pinpad {

class VeriFoneSerialDevice : public TPINPad {
 public:
  // Sends of one packet, and the waits of each send.
  static constexpr int kMaxSends = 4;
  static constexpr uint32_t kAckWaitMs = 3000;
  static constexpr uint32_t kReplyWaitMs = 12000;
  static constexpr uint32_t kSendStepMs = 1;
  static constexpr uint32_t kResponseStepMs = 50;
  static constexpr uint32_t kBurstStepMs = 100;
  static constexpr uint32_t kBurstMinimumMs = 2000;
  static constexpr uint32_t kBurstQuietMs = 1000;

  VeriFoneSerialDevice();
  ~VeriFoneSerialDevice() override;  // closes the port

  // Opens the link: settings, line parameters, port, idle screen. 0, or 7 when the port cannot
  // be opened or the pad does not answer the idle prompt.
  int32_t InitPINPad(platform::HWND ownerWindow) override;
  // The pad back to its idle screen and the port closed; always 0.
  int32_t ClosePINPad() override;

  // Operations added by the serial link, after those of TPINPad.
  virtual void InitComPort() = 0;      // baud, data bits, parity, stop bits of ComPort
  virtual bool SetToIdlePrompt() = 0;  // resets the pad and shows its idle screen
  // Called on the port's reader thread, under the receive lock, for every received character:
  // true makes it plain frame data (never a handshake or the end of a frame). The link answers
  // false.
  virtual bool FilterReceivedChar(char c);
  // Called under the receive lock each time the receive buffer is emptied for a new exchange
  // (ResetReceiveState, and every packet SendPacket sends), so that a receive filter starts
  // afresh with every request. The link has no filter.
  virtual void ResetReceiveFilter();

  // Sends a packet: STX + text + ETX as built by the caller (BuildPacket), or a bare ACK or NAK.
  // A packet gets its LRC and a fresh receive buffer, and is sent up to 4 times until the pad
  // acknowledges it: each send waits up to 3000 ms for ACK or NAK and then, when a reply is
  // wanted and no NAK came, up to 12000 ms for the whole reply frame (left in the receive
  // buffer for the caller). Nothing is sent while CommError is set or after the port hung up; a key
  // pressed on the status window (Cancel, Decline or another) ends the wait and the sends. True
  // when the pad acknowledged. ACK and NAK are written once, without waiting.
  bool SendPacket(std::string packet, bool waitForReply);

  // The printable characters (0x20 to 0x7E) of the frame received, or nothing when no frame came
  // within `timeoutMs` (0: up to kLongestWaitMs), the operator pressed a key on the status window
  // or the port hung up. Checks every 50 ms; processes events only through the status window.
  std::optional<std::string> WaitForResponseText(uint32_t timeoutMs);
  // As WaitForResponseText, with the raw text between STX and ETX (field separators kept).
  std::optional<std::string> WaitForResponseFields(uint32_t timeoutMs);
  // Waits for a frame and then until the line has been quiet for 1000 ms; returns every frame
  // received (STX through LRC). Limit: the time-out, at least 2000 ms (0: kLongestWaitMs).
  // Unless `keepTimer`, the quiet time counts only what arrives from now on, or from now when a
  // frame had already completed. Nothing on time-out, Cancel or Decline, or when no frame came.
  std::optional<std::vector<std::string>> WaitForPacketBurst(uint32_t timeoutMs, bool keepTimer);

  // What the link keeps of what it receives (verifone_protocol.h): a device class sets its
  // family's limits in its constructor; a frame beyond them is dropped and never acknowledged.
  void SetFrameLimits(const FrameLimits& limits);

  // Empties the receive buffer and clears the status window's key. Until the next send, frames
  // that complete while no wait runs are acknowledged and discarded.
  void ResetReceiveState();
  // Writes ACK or NAK; any other text is not written and gives false.
  bool ReplyAckNak(std::string_view text);
  // The port's data-available handler (reader thread): files `count` waiting characters. It
  // holds the receive lock only while it files them; ACK and NAK are written outside it.
  void ComPortTriggerAvail(std::size_t count);

  // Runs `f` on the receive buffer under the receive lock.
  template <typename F>
  auto WithReceive(F&& f) {
    std::lock_guard lock(rcvMutex_);
    return f(Rcv);
  }

  // While one lives, every send and wait of the link ends early once `stop` is true (the slide
  // show's stop flag during NextSlide): nothing more is sent and the waits give up. On the
  // thread that runs the operation; scopes do not nest.
  class Interruption {
   public:
    Interruption(VeriFoneSerialDevice& link, const std::atomic<bool>& stop) : link_(link) {
      link_.interrupt_ = &stop;
    }
    ~Interruption() { link_.interrupt_ = nullptr; }
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

   private:
    VeriFoneSerialDevice& link_;
  };

  // Fields.
  int32_t ComNumber = 1;           // set by LoadSettings of the device class
  platform::SerialPort ComPort;    // data-available handler bound to ComPortTriggerAvail
  bool IgnoreErrorTracks = false;  // handed to the card parser; set once it answered 1

 protected:
  // The port cannot carry anything: it is closed, or it hung up (an unplugged pad). A device
  // class reports a failed exchange as a communication error then.
  bool LinkDown();
  // After SendPacket with a reply wanted and acknowledged: whether the reply frame came (the pad
  // answered, not only acknowledged).
  bool ReplyReceived();
  // The result of an exchange that failed: 2 ("Communication error") when the port no longer
  // works, else 4 ("Function Failed").
  int32_t Failure();
  // The closing step of a prompt: the status window hidden, the pad back on its idle screen.
  void Closing();
  // The flag of the Interruption under way is set.
  bool Interrupted() const { return interrupt_ && interrupt_->load(); }

  RcvData Rcv;  // touch only under the receive lock (WithReceive)

 private:
  // A key pressed on the status window and not yet taken.
  bool KeyPending() const;
  bool FrameComplete();

  // Marks a wait as running for its lifetime: frames completing meanwhile are kept.
  class WaitRunning {
   public:
    explicit WaitRunning(VeriFoneSerialDevice& link) : link_(link) {
      link_.WithReceive([](RcvData& r) { ++r.WaitsRunning; });
    }
    ~WaitRunning() {
      link_.WithReceive([](RcvData& r) { --r.WaitsRunning; });
    }
    WaitRunning(const WaitRunning&) = delete;
    WaitRunning& operator=(const WaitRunning&) = delete;

   private:
    VeriFoneSerialDevice& link_;
  };

  std::mutex rcvMutex_;
  const std::atomic<bool>* interrupt_ = nullptr;  // the operation's thread only
};

}  // namespace pinpad
