// What the HHP 3100 and 1500 windows read from the pad beyond the PenWare library: the echo
// behind stale pen bytes, the three card tracks combined into the swipe's track data, the PIN
// reply split into block and key, and pen points tested against the answer boxes. Properties: an
// echo is only found where the bytes hold it, the track data is made of the tracks read, the PIN
// block is the reply's end, and a point is inside a box only within its corners.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "pinpad/hhp/common/hhp_pad_data.h"
#include "pinpad/hhp/hhp3100/hhp_screens.h"
#include "pinpad/penware/protocol/byte_feed.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pinpad::hhp;
  const std::span<const uint8_t> bytes(data, size);
  if (size == 0) return 0;

  // The echo, with as many passes as the first byte says.
  penware::ByteFeed feed(bytes.subspan(1));
  const bool echoed = ScanEchoReply(feed.fn(), data[0]);
  if (echoed) {
    const uint8_t echo[] = {0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    check(feed.used() >= sizeof echo);
    check(std::equal(echo, echo + sizeof echo, data + 1 + feed.used() - sizeof echo));
  }

  // Three tracks as a pad's 128-byte buffers, cut at their first zero byte.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t third = size / 3;
  const std::string_view t1 = BufferText(text.data(), std::min<size_t>(third, 128));
  const std::string_view t2 = BufferText(text.data() + third, std::min<size_t>(third, 128));
  const std::string_view t3 =
      BufferText(text.data() + 2 * third, std::min<size_t>(size - 2 * third, 128));
  const pinpad::SecureText trackData = TrackDataOf(t1, t2, t3);
  const std::string joined = std::string(t1) + std::string(t2);
  check(trackData.view() == joined || trackData.view() == t1 || trackData.view() == t3);

  // The PIN reply.
  if (auto pin = SplitPinReply(text)) {
    check(pin->pinBlock.size() <= 16 && text.ends_with(pin->pinBlock.view()));
    check(pin->pinKey.size() + pin->pinBlock.size() <= size);
  }

  // A pen point against a box mapped onto the tablet.
  if (size >= 8) {
    const PadBox display{data[0], data[1], data[0] + data[2], data[1] + data[3]};
    const PadBox tablet = MapBoxToTablet(display, 320, 240, 4096, 4096);
    const int32_t x = data[4] * 16, y = data[5] * 16;
    if (InsideBox(tablet, x, y))
      check(tablet.left <= x && x < tablet.right && tablet.top <= y && y < tablet.bottom);
  }
  return 0;
}
