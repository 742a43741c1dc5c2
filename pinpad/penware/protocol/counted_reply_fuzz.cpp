// The counted-reply readers over whatever a pad may send: the first byte chooses the caller's
// buffer size. Nothing is stored beyond the buffer or beyond the count, the buffer past the
// stored bytes stays clear, and no reader takes more bytes than the reply announced.
#include <cstdlib>
#include <vector>

#include "pinpad/penware/protocol/byte_feed.h"
#include "pinpad/penware/protocol/pw_wire.h"

using namespace penware;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

void readerOver(std::span<const uint8_t> data, size_t capacity, bool model2000) {
  ByteFeed feed(data);
  std::vector<uint8_t> buffer(capacity, 0xAA);
  const CountedReply r =
      model2000 ? ReadCountedReply2000(feed.fn(), buffer) : ReadCountedReply(feed.fn(), buffer);
  check(r.stored <= capacity && r.stored <= r.count);
  for (size_t i = r.stored; i < capacity; ++i) check(buffer[i] == 0);
  if (!r.gotCount) return check(r.stored == 0 && !r.complete);
  const size_t announced = model2000 ? static_cast<size_t>(r.count) : r.count;
  check(feed.used() <= 2 + announced);
  if (r.complete) check(feed.used() == 2 + announced);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  readerOver(rest, data[0], false);
  readerOver(rest, data[0], true);
  ByteFeed scan(rest);
  ScanForPair(scan.fn(), 0x34, 0x12, data[0]);
  check(scan.used() <= data[0]);
  ByteFeed drain(rest);
  const Drained d = DrainReplies(drain.fn(), data[0] + 1u);
  check(d.count <= data[0] + 1u && d.count == drain.used());
  return 0;
}
