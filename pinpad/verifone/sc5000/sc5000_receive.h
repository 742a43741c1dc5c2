#pragma once
// TRcvData: the SC 5000 window's receive buffer, over the VeriFone link's frame recognition
// (RcvData). Every received character goes through Receive, which says what to answer: ACK for a
// frame that completed with a right LRC, NAK for one with a wrong LRC. A refused frame is
// discarded at once and never read as a reply (the pad sends it again, a bounded number of
// times); the first frame with a right LRC since the last Clear is the reply. A byte right after
// an ETX is that frame's LRC even when it has the value of ACK or NAK; elsewhere ACK and NAK are
// the pad's handshakes and set their flags.
//
// Pure and single-threaded: the window serialises the port's reader thread and its own waits
// around it. The received bytes may be card data or a PIN block: they are wiped when they are
// given up.
#include <optional>
#include <string>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/link/verifone_protocol.h"

namespace pinpad::sc5000 {

// What the window keeps of the pad's replies: none is longer than a swipe's card data, and the
// pad answers one frame per command (a frame beyond these is dropped and never acknowledged).
inline constexpr FrameLimits kFrameLimits{
    .maxFrameBytes = 1024, .maxFrames = 8, .maxHeldBytes = 8192};

class TRcvData {
 public:
  TRcvData() { rcv_.Limits = kFrameLimits; }
  // Files one received character; the byte to answer with, if any.
  std::optional<char> Receive(char c);
  // Forgets everything received, both flags and the reply (before every framed command).
  void Clear();
  // Forgets the ACK and NAK received, before each copy of a command.
  void ClearHandshakes() { rcv_.AckFlag = rcv_.NakFlag = false; }

  bool AckReceived() const { return rcv_.AckFlag; }
  bool NakReceived() const { return rcv_.NakFlag; }
  // A frame with a right LRC arrived since the last Clear.
  bool FrameComplete() const { return reply_.has_value(); }
  // The printable characters (0x20 to 0x7E) of that frame before its ETX; without one, of what
  // has arrived of the frame under way (for a status that came cut short).
  SecureText FrameText() const;

 private:
  RcvData rcv_;
  std::optional<SecureText> reply_;
};

}  // namespace pinpad::sc5000
