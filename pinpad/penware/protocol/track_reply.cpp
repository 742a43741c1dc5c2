#include "pinpad/penware/protocol/track_reply.h"

namespace penware {

size_t ReadTrackReply(const ReadByteFn& read, bool model2000, uint16_t capacity,
                      pinpad::SecureText& out) {
  pinpad::ExcludedString& text = out.Edit(capacity);
  text.assign(capacity, '\0');
  std::span<uint8_t> room(reinterpret_cast<uint8_t*>(text.data()), capacity);
  const CountedReply r =
      model2000 ? ReadCountedReply2000(read, room) : ReadCountedReply(read, room);
  text.resize(r.stored);  // shrinks in place: nothing leaves the excluded pages
  return r.stored;
}

}  // namespace penware
