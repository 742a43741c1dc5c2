// Track replies of both reader forms: the kept track never exceeds the caller's capacity (the
// first two bytes) nor the bytes the pad sent.
#include <cstdlib>

#include "pinpad/penware/protocol/byte_feed.h"
#include "pinpad/penware/protocol/track_reply.h"

using namespace penware;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t capacity = static_cast<uint16_t>((data[0] | (data[1] << 8)) % 1024);
  std::span<const uint8_t> rest(data + 2, size - 2);
  for (bool model2000 : {false, true}) {
    ByteFeed feed(rest);
    pinpad::SecureText track("stale track");
    const size_t n = ReadTrackReply(feed.fn(), model2000, capacity, track);
    if (n != track.size() || n > capacity || n + (n ? 2 : 0) > rest.size()) std::abort();
  }
  return 0;
}
