#include "pinpad/verifone/sc5000/sc5000_receive.h"

namespace pinpad::sc5000 {
namespace {

// The buffer's printable text in a dump-excluded buffer, the working copy wiped.
SecureText printableOf(const RcvData& rcv) {
  std::string text = rcv.ExtractPrintable();
  SecureText out(text);
  WipeText(text);
  return out;
}

}  // namespace

std::optional<char> TRcvData::Receive(char c) {
  const std::optional<char> answer = HandleReceivedChar(rcv_, c, false);
  // A good frame sits alone in the buffer right after it completed (noise before its STX is
  // dropped); later frames are acknowledged too, but the first one stays the reply.
  if (answer == ACK && !reply_) reply_ = printableOf(rcv_);
  return answer;
}

void TRcvData::Clear() {
  rcv_.ClearReceive();
  reply_.reset();
}

SecureText TRcvData::FrameText() const { return reply_ ? *reply_ : printableOf(rcv_); }

}  // namespace pinpad::sc5000
