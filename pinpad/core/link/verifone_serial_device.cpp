#include "pinpad/core/link/verifone_serial_device.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <openssl/crypto.h>
#include <thread>

#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/card/secure_text.h"
#include "platform/clock.h"
#include "platform/pumping_wait.h"

namespace pinpad {
namespace {

constexpr auto kOpenSettleTime = std::chrono::milliseconds(50);

bool isHandshake(std::string_view packet) {
  return packet.size() == 1 && (packet[0] == ACK || packet[0] == NAK);
}

// Milliseconds left of `limit` since `start` (0 once it has passed).
uint32_t remaining(uint32_t start, uint32_t limit) {
  const uint32_t elapsed = platform::tickCount() - start;
  return elapsed >= limit ? 0 : limit - elapsed;
}

}  // namespace

VeriFoneSerialDevice::VeriFoneSerialDevice() {
  Rcv.DiscardUnawaited = true;
  ComPort.SetOnTriggerAvail([this](std::size_t count) { ComPortTriggerAvail(count); });
}

VeriFoneSerialDevice::~VeriFoneSerialDevice() {
  try {
    ComPort.SetOpen(false);  // no receive handler runs once this returns
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("!! Closing the port - ") + e.what());
  }
}

bool VeriFoneSerialDevice::FilterReceivedChar(char) { return false; }

void VeriFoneSerialDevice::ResetReceiveFilter() {}

bool VeriFoneSerialDevice::LinkDown() { return !ComPort.Open() || ComPort.LastError().has_value(); }

bool VeriFoneSerialDevice::ReplyReceived() {
  return WithReceive([](RcvData& r) { return r.FrameComplete() || !r.Frames.empty(); });
}

int32_t VeriFoneSerialDevice::Failure() {
  return LinkDown() ? kCommunicationError : kFunctionFailed;
}

void VeriFoneSerialDevice::Closing() {
  HideStatusForm();
  SetToIdlePrompt();
}

bool VeriFoneSerialDevice::KeyPending() const {
  return StatusForm && StatusForm->KeyCode != kKeyNone;
}

bool VeriFoneSerialDevice::FrameComplete() {
  return WithReceive([](RcvData& r) { return r.FrameComplete(); });
}

// --- Receiving -------------------------------------------------------------------------------

void VeriFoneSerialDevice::ComPortTriggerAvail(std::size_t count) {
  try {
    // The bytes may be card data: read into a buffer of this call's own, wiped when it ends.
    struct Chunk {
      std::array<char, 256> bytes;
      ~Chunk() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    } received;
    for (std::size_t got;
         count > 0 && (got = ComPort.ReadAvailable(received.bytes.data(),
                                                   std::min(count, received.bytes.size())));) {
      count -= got;
      std::size_t handled = 0;
      while (handled < got) {
        // The characters up to the next frame end under the lock; the ACK or NAK for that frame
        // is written after the lock is given back, so no wait stands behind the port's write.
        std::optional<char> answer;
        {
          std::lock_guard lock(rcvMutex_);
          while (handled < got && !answer) {
            const char c = received.bytes[handled++];
            answer = HandleReceivedChar(Rcv, c, FilterReceivedChar(c));
          }
        }
        if (answer) {
          WriteDebugLog(*answer == ACK ? "<RCV> frame, LRC right: ACK"
                                       : "<RCV> frame, LRC wrong: NAK");
          ReplyAckNak(std::string_view(&*answer, 1));
        }
      }
    }
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("!! ComPortTriggerAvail Exception - ") + e.what());
  }
}

bool VeriFoneSerialDevice::ReplyAckNak(std::string_view text) {
  if (!isHandshake(text)) return false;
  ComPort.PutString(text);
  return true;
}

void VeriFoneSerialDevice::SetFrameLimits(const FrameLimits& limits) {
  WithReceive([&](RcvData& r) { r.Limits = limits; });
}

void VeriFoneSerialDevice::ResetReceiveState() {
  WithReceive([this](RcvData& r) {
    r.ClearReceive();
    ResetReceiveFilter();
  });
  if (StatusForm) StatusForm->KeyCode = kKeyNone;
}

// --- Sending ---------------------------------------------------------------------------------

bool VeriFoneSerialDevice::SendPacket(std::string packet, bool waitForReply) {
  // A packet can carry an account number or a PIN block: this copy is wiped however it ends.
  struct Wipe {
    std::string& text;
    ~Wipe() { WipeText(text); }
  } wipe{packet};
  const bool handshake = isHandshake(packet);
  if (!handshake) {
    WithReceive([this](RcvData& r) {
      r.ClearReceive();
      r.ReplyAwaited = true;  // the frame that answers this packet is kept
      ResetReceiveFilter();
    });
    packet += ComputeLRC(packet);
  }
  const auto interrupted = [this] {
    return StatusFormCancelled() || StatusFormKeyPressed() || LinkDown() || Interrupted();
  };

  for (int send = 1; send <= kMaxSends; ++send) {
    if (CommError) {
      WriteDebugLog("<SND> nothing sent: communication error");
      return false;
    }
    if (LinkDown()) {
      WriteDebugLog("<SND> nothing sent: the port is not working");
      return false;
    }
    if (Interrupted()) {
      WriteDebugLog("<SND> nothing sent: interrupted");
      return false;
    }
    // Each send is answered on its own: an earlier refusal says nothing about this copy.
    if (!handshake) WithReceive([](RcvData& r) { r.AckFlag = r.NakFlag = false; });

    WriteDebugLog("<SND> " + PacketForTrace(packet));
    try {
      ComPort.PutString(packet);
    } catch (const std::exception& e) {
      WriteDebugLog(std::string("!! PutString Exception - ") + e.what());
    }
    if (handshake) return true;

    platform::pumpingWait(
        [&] {
          return WithReceive([](RcvData& r) { return r.AckFlag || r.NakFlag; }) || interrupted();
        },
        kAckWaitMs, kSendStepMs);
    const bool refused = WithReceive([](RcvData& r) { return r.NakFlag && !r.AckFlag; });
    // A refused copy gets no reply: it is sent again at once.
    if (waitForReply && !refused && !KeyPending())
      platform::pumpingWait([&] { return FrameComplete() || interrupted(); }, kReplyWaitMs,
                            kSendStepMs);

    if (WithReceive([](RcvData& r) { return r.AckFlag; })) {
      WriteDebugLog("<RCV> ACK");
      return true;
    }
    WriteDebugLog(refused ? "<RCV> NAK" : "<RCV> no acknowledgement");
    if (KeyPending()) {
      // The operator ended the exchange: no further copies.
      WriteDebugLog("<SND> ended by a key on the status window");
      return false;
    }
  }
  return false;
}

// --- Waits -----------------------------------------------------------------------------------

std::optional<std::string> VeriFoneSerialDevice::WaitForResponseText(uint32_t timeoutMs) {
  WaitRunning running(*this);
  const uint32_t limit = timeoutMs == 0 ? kLongestWaitMs : timeoutMs;
  const uint32_t start = platform::tickCount();
  while (!FrameComplete()) {
    if (platform::tickCount() - start >= limit) break;
    if (StatusFormCancelled() || StatusFormKeyPressed()) break;
    if (LinkDown() || Interrupted()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kResponseStepMs));
  }
  return WithReceive([](RcvData& r) -> std::optional<std::string> {
    if (!r.FrameComplete()) return std::nullopt;
    return r.ExtractPrintable();
  });
}

std::optional<std::string> VeriFoneSerialDevice::WaitForResponseFields(uint32_t timeoutMs) {
  std::optional<std::string> text = WaitForResponseText(timeoutMs);
  if (!text) return std::nullopt;
  WipeText(*text);  // the frame may be card data
  return WithReceive([](RcvData& r) { return r.ExtractRaw(); });
}

std::optional<std::vector<std::string>> VeriFoneSerialDevice::WaitForPacketBurst(uint32_t timeoutMs,
                                                                                 bool keepTimer) {
  WaitRunning running(*this);
  if (!keepTimer) {
    // Only what arrives from now on counts; a frame already complete starts the quiet time now.
    WithReceive([](RcvData& r) {
      const uint32_t now = platform::tickCount();
      r.LastReceiveTick = r.FrameComplete() ? std::max<uint32_t>(now, 1) : 0;
    });
  }
  const uint32_t limit = timeoutMs == 0 ? kLongestWaitMs : std::max(timeoutMs, kBurstMinimumMs);
  const uint32_t start = platform::tickCount();
  const auto quiet = [this] {
    return WithReceive([](RcvData& r) { return r.QuietTime() >= kBurstQuietMs; });
  };

  // A frame counts once it is complete, whether it still lies in the buffer or was moved on
  // when the next frame began: while a burst streams in, the buffer mostly holds a partial one.
  platform::pumpingWait(
      [&] { return ReplyReceived() || StatusFormCancelled() || LinkDown() || Interrupted(); },
      remaining(start, limit), kBurstStepMs);
  if (ReplyReceived() && !StatusFormCancelled())
    platform::pumpingWait([&] { return quiet() || StatusFormCancelled() || Interrupted(); },
                          remaining(start, limit), kBurstStepMs);

  if (StatusFormCancelled() || Interrupted() || !quiet()) return std::nullopt;
  return WithReceive([](RcvData& r) -> std::optional<std::vector<std::string>> {
    if (!r.FrameComplete() && r.Frames.empty()) return std::nullopt;
    return r.TakeFrames();
  });
}

// --- Opening and closing ---------------------------------------------------------------------

int32_t VeriFoneSerialDevice::InitPINPad(platform::HWND ownerWindow) {
  if (Initialized) return kSuccess;
  LoadSettings();
  OwnerWindow = ownerWindow;
  ProcessPendingMessages();

  bool opened = false;
  try {
    // A port that hung up is closed first, so that it opens anew (its line settings can no
    // longer be applied either).
    if (ComPort.Open() && ComPort.LastError()) ComPort.SetOpen(false);
    InitComPort();
    ComPort.SetComNumber(ComNumber);
    ComPort.SetOpen(true);
    std::this_thread::sleep_for(kOpenSettleTime);
    opened = ComPort.Open();
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("Error opening com port ") + e.what());
    opened = false;
  }

  if (opened) {
    if (SetToIdlePrompt()) {
      Initialized = true;
    } else {
      ShowStatusText("Error communicating with PIN Pad");
      CommError = true;
    }
  }
  HideStatusForm();
  return Initialized ? kSuccess : kDeviceInitializationError;
}

int32_t VeriFoneSerialDevice::ClosePINPad() {
  if (!ComPort.Open()) return kSuccess;
  SetToIdlePrompt();
  ComPort.SetOpen(false);
  ProcessPendingMessages();
  return kSuccess;
}

}  // namespace pinpad
