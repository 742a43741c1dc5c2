// Every reader of the Vx 810's reply texts over the same bytes, with the layout each promises:
// the fields of a read reply lie inside it, in place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pinpad/verifone/vx810/vx810_protocol.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pinpad::vx810;
  const std::string reply(reinterpret_cast<const char*>(data), size);

  const SwipeReply swipe = ReadSwipeReply(reply);
  if (swipe.kind == SwipeReply::Kind::Card)
    check(reply.size() <= 3 ? swipe.cardData.empty()
                            : swipe.cardData.view() == reply.substr(2, reply.size() - 3));
  else
    check(swipe.cardData.empty());

  const TipReply tip = ReadTipReply(reply);
  check(tip.cents >= 0);
  if (tip.kind != TipReply::Kind::Entered) check(tip.cents == 0);
  (void)ReadTipConfirmation(reply);

  const PinReply pin = ReadPinReply(reply);
  if (pin.kind == PinReply::Kind::Entered) {
    check(pin.macBlock.view() == reply.substr(3, 8));
    check(pin.pinBlock.view() == reply.substr(11, 16));
    check(pin.serialNo.size() <= 9);
    check(pin.bankAccountType == "1" || pin.bankAccountType == "2");
  } else {
    check(pin.pinBlock.empty() && pin.macBlock.empty());
  }

  const MacReply mac = ReadMacReply(reply);
  check(mac.status.size() <= 2 && mac.macData.size() <= 8);
  if (auto serial = ReadSerialNoReply(reply)) check(serial->size() <= 9);
  return 0;
}
