// What the TT8810's pad library hands back, through every reader of it: the first byte picks
// the reader, the rest is its input. Each checks a property as well as surviving.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "pinpad/hhp/common/hhp_pad_data.h"
#include "pinpad/hhp/tt8810/tt8810_screens.h"

namespace {

int32_t Word(const uint8_t* p) {
  int32_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using namespace pinpad;
  const uint8_t* in = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 5) {
    case 0: {  // the echo exchange's bytes
      size_t at = 0;
      (void)tt8810::ScanEchoReply(100, [&]() -> std::optional<uint8_t> {
        if (at >= n) return std::nullopt;
        return in[at++];
      });
      if (at > n) std::abort();
      break;
    }
    case 1: {  // three track buffers of 128 bytes, as the reader fills them (not always ended)
      char tracks[3][128] = {};
      for (size_t i = 0; i < n && i < sizeof tracks; ++i)
        tracks[i / 128][i % 128] = static_cast<char>(in[i]);
      std::string_view t[3];
      for (int k = 0; k < 3; ++k) t[k] = hhp::BufferText(tracks[k], sizeof tracks[k]);
      const SecureText data = hhp::TrackDataOf(t[0], t[1], t[2]);
      if (data.size() > t[0].size() + t[1].size() + t[2].size()) std::abort();
      break;
    }
    case 2: {  // a PIN reply
      const std::string_view reply(reinterpret_cast<const char*>(in), n);
      if (auto pin = hhp::SplitPinReply(reply)) {
        if (pin->pinBlock.size() > 16 || pin->pinBlock.size() + pin->pinKey.size() > reply.size())
          std::abort();
      }
      break;
    }
    case 3: {  // the pad's extents and a pen sample against every box
      if (n < 24) break;
      const tt8810::PadMetrics m{Word(in), Word(in + 4), Word(in + 8), Word(in + 12)};
      for (const tt8810::ScreenBox& box :
           {tt8810::kYesBox, tt8810::kNoBox, tt8810::kCreditBox, tt8810::kDebitBox})
        (void)tt8810::PointInRect(tt8810::MapBoxToTablet(box, m), Word(in + 16), Word(in + 20));
      break;
    }
    case 4:  // markup text and question lines
      (void)tt8810::DisplayTextScreen(std::string_view(reinterpret_cast<const char*>(in), n));
      (void)tt8810::YesNoScreen(
          hhp::WrapQuestionLines(std::string_view(reinterpret_cast<const char*>(in), n)), 3);
      break;
  }
  return 0;
}
