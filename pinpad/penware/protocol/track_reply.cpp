#include "pinpad/penware/protocol/track_reply.h"

#include <algorithm>

namespace penware {

size_t ReadTrackReply(const ReadByteFn& read, bool model2000, uint16_t capacity,
                      pinpad::SecureText& out, CountedReply* reply) {
  pinpad::ExcludedString& text = out.Edit(capacity);
  text.assign(capacity, '\0');
  std::span<uint8_t> room(reinterpret_cast<uint8_t*>(text.data()), capacity);
  const CountedReply r =
      model2000 ? ReadCountedReply2000(read, room) : ReadCountedReply(read, room);
  // A part of a track is no track.
  const size_t kept = r.gotCount && r.complete ? r.stored : 0;
  std::fill(room.begin() + static_cast<std::ptrdiff_t>(kept), room.end(), uint8_t{0});
  text.resize(kept);  // shrinks in place: nothing leaves the excluded pages
  if (reply) *reply = r;
  return kept;
}

}  // namespace penware
