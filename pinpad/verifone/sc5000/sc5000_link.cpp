/*
 * Carries frames between the SC 5000 window and the pad's serial port. The port's receive handler
 * feeds each byte to one receiver, `rcv_`, and answers complete frames with ACK or NAK, while the
 * calling side sends, waits and reads from that same receiver under `mutex_`. An exchange runs in
 * a fixed order: SendFrameWithRetry empties the receiver, WaitForFrame waits for the reply,
 * FrameText hands it out.
 */
#include "pinpad/verifone/sc5000/sc5000_link.h"

#include <algorithm>
#include <array>
#include <exception>
#include <openssl/crypto.h>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/link/verifone_protocol.h"
#include "pinpad/verifone/sc5000/sc5000_protocol.h"
#include "platform/pumping_wait.h"

namespace pinpad::sc5000 {
namespace {

constexpr uint32_t kStepMs = 1;

}  // namespace

SC5000Link::SC5000Link() {
  port_.SetBaud(9600);
  port_.SetDataBits(8);
  port_.SetParity(platform::SerialParity::None);
  port_.SetStopBits(1);
  port_.SetOnTriggerAvail([this](std::size_t count) { OnReceived(count); });
}

// The handler holds a pointer to this object, so the port is closed before the receiver and its
// lock are destroyed.
SC5000Link::~SC5000Link() { Close(); }

void SC5000Link::SetComNumber(int comNumber) { port_.SetComNumber(comNumber); }

bool SC5000Link::Open() {
  try {
    // A port that hung up is opened anew.
    if (port_.Open() && port_.LastError()) port_.SetOpen(false);
    port_.SetOpen(true);
    if (!port_.Open()) return false;
    // The pad's port runs with DTR and RTS held low.
    port_.SetModemLine(platform::ModemLine::Dtr, false);
    port_.SetModemLine(platform::ModemLine::Rts, false);
    return true;
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("Error opening com port ") + e.what());
    return false;
  }
}

void SC5000Link::Close() {
  try {
    port_.SetOpen(false);  // no receive handler runs once this returns
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("!! Closing the port - ") + e.what());
  }
}

// The waits below also watch this, so a pulled plug ends them at once and not at their time limit.
bool SC5000Link::LinkDown() const { return !port_.Open() || port_.LastError().has_value(); }

void SC5000Link::OnReceived(std::size_t count) {
  try {
    // The bytes may be card data: read into a buffer of this call's own, wiped after.
    struct Chunk {
      std::array<char, 256> bytes;
      ~Chunk() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    } received;
    std::string answers;
    // Reads no more than the announced count, in pieces of at most 256 bytes: 600 bytes can come
    // as 256, 256 and 88.
    for (std::size_t got;
         count > 0 && (got = port_.ReadAvailable(received.bytes.data(),
                                                 std::min(count, received.bytes.size())));) {
      count -= got;
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < got; ++i)
        if (auto answer = rcv_.Receive(received.bytes[i])) answers += *answer;
    }
    // The answers are written after the lock is released, so a slow port does not hold up a wait
    // that is polling the receiver.
    for (char answer : answers) {
      WriteDebugLog(answer == ACK ? "<RCV> frame, LRC right: ACK" : "<RCV> frame, LRC wrong: NAK");
      port_.PutString(std::string_view(&answer, 1));
    }
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("!! ComPortTriggerAvail Exception - ") + e.what());
  }
}

// Opens a closed port on demand. True means the port was open for the write; whether the pad got
// the bytes shows only in its ACK.
bool SC5000Link::write(std::string_view bytes) {
  if (!port_.Open() && !Open()) return false;
  try {
    port_.PutString(bytes);
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("!! PutString Exception - ") + e.what());
  }
  return true;
}

void SC5000Link::SendBare(char c) { write(std::string_view(&c, 1)); }

bool SC5000Link::SendFrameWithRetry(std::string_view text, bool waitForAck,
                                    const Cancelled& cancelled) {
  {
    // Whatever is left of an earlier exchange goes now; otherwise an old reply could be taken for
    // the answer to this frame.
    std::lock_guard lock(mutex_);
    rcv_.Clear();
  }
  const auto handshake = [this] {
    std::lock_guard lock(mutex_);
    return rcv_.AckReceived() || rcv_.NakReceived();
  };
  std::string frame = BuildFrame(text);
  WriteDebugLog("<SND> " + PacketForTrace(frame));
  bool sent = false;
  for (int attempt = 0; attempt < kMaxTries && !sent && !cancelled(); ++attempt) {
    // Each copy is answered on its own: an earlier refusal says nothing about this one.
    {
      std::lock_guard lock(mutex_);
      rcv_.ClearHandshakes();
    }
    if (!write(frame)) break;
    if (!waitForAck) {
      sent = true;
      break;
    }
    // A NAK ends the wait early and leads to the next copy. Only an ACK counts as sent, so a
    // timeout, a cancel or a lost link leaves `sent` false.
    platform::pumpingWait([&] { return handshake() || cancelled() || LinkDown(); }, kAckWaitMs,
                          kStepMs);
    std::lock_guard lock(mutex_);
    sent = rcv_.AckReceived();
  }
  // The frame may hold track data or keys, so it is wiped on success and failure alike.
  WipeText(frame);
  if (!sent) {
    WriteDebugLog("<SND> not acknowledged: EOT");
    SendBare(EOT);
  }
  return sent;
}

bool SC5000Link::WaitForFrame(uint32_t limitMs, const Cancelled& cancelled) {
  const auto complete = [&] {
    std::lock_guard lock(mutex_);
    return rcv_.FrameComplete();
  };
  platform::pumpingWait([&] { return complete() || cancelled() || LinkDown(); }, limitMs, kStepMs);
  // Asked once more after the wait, so a frame completed just as the limit or a cancel struck
  // still counts.
  return complete();
}

SecureText SC5000Link::FrameText() {
  std::lock_guard lock(mutex_);
  return rcv_.FrameText();
}

}  // namespace pinpad::sc5000
