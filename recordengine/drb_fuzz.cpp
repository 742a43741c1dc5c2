// Fuzz target of the broker's replies: the input read as a status reply and as a time reply.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "recordengine/drb_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace recordengine;
  const std::string reply(reinterpret_cast<const char*>(data), size);
  (void)DrbStatus(reply, kDrbStatusReplySize);
  (void)DrbStatus(reply, reply.size());
  (void)DrbTime(reply);
  try {
    (void)DrbServerPath(reply, DrbOp::Read);
  } catch (const platform::Error&) {
  }
  return 0;
}
