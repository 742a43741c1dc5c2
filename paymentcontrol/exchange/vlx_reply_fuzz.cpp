// Fuzz target: a reply as the link reads it (in reads of any size, within its limit) and as the
// control then reads it into its result objects. The first byte picks the read size and the
// operation whose reply it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/control/linkwell.h"
#include "paymentcontrol/exchange/vlx_socket.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace paymentcontrol;
  if (size == 0) return 0;
  static const char* const kOperations[] = {"CreditSale", "CloseBatch", "ResetPinpad",
                                            "GiftBalance"};
  const std::size_t step = 1 + data[0] % 32;
  const char* operation = kOperations[(data[0] >> 5) % 4];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr std::size_t kLimit = 8192;
  ReplyReader reader(kLimit);
  bool within = true;
  for (std::size_t at = 0; at < bytes.size() && within; at += step)
    within = reader.append(bytes.substr(at, step));
  if (within != (bytes.size() <= kLimit)) std::abort();
  if (!within) return 0;  // the link refuses it whole
  const std::string reply = reader.text();
  if (platform::utf8ToAnsi(reply) != bytes) std::abort();  // every byte arrives as it was sent
  auto control = platform::com::makeObject<TLinkwell>();
  try {
    control->ReadReply(operation, reply);
  } catch (const ControlError& e) {
    // Only a reply that is not one document is refused, and then as an unknown outcome.
    if (std::string_view(e.what()) != kReplyNotADocument) std::abort();
  }
  control->ClearAfterCommand(operation);
  return 0;
}
