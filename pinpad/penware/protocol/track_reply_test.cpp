/*
 * Feeds a card track through ReadTrackReply in both reply forms and checks the returned length
 * against the text kept.
 */
#include "pinpad/penware/protocol/track_reply.h"

#include <gtest/gtest.h>

#include "pinpad/penware/protocol/byte_feed.h"

namespace penware {
namespace {

TEST(TrackReply, KeepsAtMostTheCapacityAndDropsTheRest) {
  const std::string track2 = ";4111111111111111=30121010000000000000?";
  Bytes wire = {static_cast<uint8_t>(track2.size()), 0};
  PutText(wire, track2);
  wire.push_back('N');
  struct Case {
    bool model2000;
    uint16_t capacity;
    size_t kept;
  };
  // Even with capacity 0 the announced bytes are all read, so just the 'N' is left each time.
  for (const auto& c : {Case{false, 128, track2.size()}, Case{false, 10, 10}, Case{false, 0, 0}}) {
    ByteFeed feed(wire);
    pinpad::SecureText out("older track");
    EXPECT_EQ(ReadTrackReply(feed.fn(), c.model2000, c.capacity, out), c.kept);
    EXPECT_EQ(out.view(), track2.substr(0, c.kept));
    EXPECT_EQ(feed.left(), 1u);  // the reply is read whole, nothing more
  }
  // This form announces three more than the track's length, though no extra bytes follow it.
  Bytes wire2000 = {static_cast<uint8_t>(track2.size() + 3), 0};
  PutText(wire2000, track2);
  ByteFeed feed(wire2000);
  pinpad::SecureText out;
  EXPECT_EQ(ReadTrackReply(feed.fn(), true, 128, out), track2.size());
  EXPECT_EQ(out.view(), track2);
  // The track read above is still in out, so finding it empty shows that a failed read discards
  // old data.
  ByteFeed none(Bytes{});
  EXPECT_EQ(ReadTrackReply(none.fn(), false, 128, out), 0u);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace penware
