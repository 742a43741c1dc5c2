// A swipe's tracks as the card reader's service hands them over: the bytes up to the first NUL
// are track 1, the rest track 2. Property: what is read holds only a card's characters within a
// card's lengths, each track between its sentinels, and the track data is the two together.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pinpad/ingenico/ingenico_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view track1 = input.substr(0, nul);
  const std::string_view track2 =
      nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  const auto swipe = pinpad::ReadIngenicoSwipe(track1, track2);
  if (!swipe) return 0;
  if (swipe->trackData != swipe->track1 + swipe->track2) std::abort();
  if (swipe->track1.size() > pinpad::kMaxTrack1Length + 2 ||
      swipe->track2.size() > pinpad::kMaxTrack2Length + 2)
    std::abort();
  if (!swipe->track1.empty() && (swipe->track1.front() != '%' || swipe->track1.back() != '?'))
    std::abort();
  if (!swipe->track2.empty() && (swipe->track2.front() != ';' || swipe->track2.back() != '?'))
    std::abort();
  if (swipe->trackData.empty()) std::abort();
  return 0;
}
