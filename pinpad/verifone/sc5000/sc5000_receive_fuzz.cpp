// The SC 5000's received bytes through the window's receive buffer and every reader of its
// replies: answers are only ACK or NAK, a reply read is printable and holds its fields in place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pinpad/verifone/sc5000/sc5000_protocol.h"
#include "pinpad/verifone/sc5000/sc5000_receive.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pinpad::sc5000;
  TRcvData rcv;
  for (size_t i = 0; i < size; ++i) {
    const std::optional<char> answer = rcv.Receive(static_cast<char>(data[i]));
    check(!answer || *answer == '\x06' || *answer == '\x15');
    // The first byte of every kilobyte clears the buffer, as a new command does.
    if (i % 1024 == 1023 && data[i] == 0) rcv.Clear();
  }
  const pinpad::SecureText text = rcv.FrameText();
  for (char c : text.view()) check(c >= 0x20 && c <= 0x7E);

  const PinReply pin = ReadPinReply(text.view());
  if (pin.kind == PinReply::Kind::Entered) {
    check(pin.macBlock.size() == 8 && pin.pinBlock.size() == 16);
    check(pin.serialNo.size() <= 6);
  } else {
    check(pin.pinBlock.empty() && pin.macBlock.empty());
  }
  if (auto swipe = ReadSwipeData(text.view())) check(swipe->size() + 2 == text.size());
  check(ReadMacData(text.view()).size() == (text.size() > 2 ? text.size() - 2 : 0));
  if (auto serial = ReadSerialNo(text.view())) check(serial->size() <= 6);
  return 0;
}
