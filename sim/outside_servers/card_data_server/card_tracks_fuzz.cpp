// The track parser of the simulated card-data object over any bytes: it must end, and a parse
// that succeeds gives an account of digits only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/outside_servers/card_data_server/card_tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view swipe(reinterpret_cast<const char*>(data), size);
  for (bool ignore : {false, true}) {
    sim::ParsedCard card;
    if (sim::ParseCardTracks(swipe, ignore, card) == sim::kCardParsed) {
      if (card.account.empty()) std::abort();
      for (char c : card.account)
        if (c < '0' || c > '9') std::abort();
    }
  }
  return 0;
}
