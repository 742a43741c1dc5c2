// PIN replies as a pad may send them: a parsed reply always has a 16-character PIN block and a
// key serial of at most 20 characters, and every other outcome leaves the record empty.
#include <cstdlib>
#include <string_view>

#include "pinpad/penware/protocol/pin_reply.h"

using namespace penware;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PinReplyRecord record;
  record.keySerial.assign("old");
  const int code = ParsePinReply({reinterpret_cast<const char*>(data), size}, record);
  const bool ok =
      code == kPinDone
          ? record.pinBlock.size() == kPinBlockLength && record.keySerial.size() <= kKeySerialMax
          : record.pinBlock.empty() && record.keySerial.empty() &&
                (code == kPinNoAnswer || code == kPinBadAnswer || code == kPinStatusQuery);
  if (!ok) std::abort();
  return 0;
}
