#pragma once
// The remote path of the physical file layer: request and reply frames of the data request
// broker. The remote switch is off in this system and nothing turns it on; the frames and the
// remote branches of the transfers exist for a broker link that an installation may add.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "recordengine/field_codec.h"

namespace recordengine {

enum class DrbOp : uint16_t { Read = 1, Write = 2, Close = 3, Time = 4 };

inline constexpr size_t kDrbHeaderSize = 48;
inline constexpr size_t kDrbStatusReplySize = 29;
inline constexpr int32_t kDrbMaxTransfer = 10240;

// The file's path from its first "\KEL" (a read looks from the third character on, and then for
// "\DB"); error 5 when the path holds neither.
std::string DrbServerPath(std::string_view path, DrbOp op);
// A request: the 48-byte header (op, 40-byte path, position, count) and, for a write, the data.
std::string DrbRequest(DrbOp op, std::string_view serverPath, int32_t position,
                       std::string_view data, int32_t count);

// The reply's status (J at 1); nothing when the reply has not `expectedLength` bytes.
std::optional<int32_t> DrbStatus(std::string_view reply, size_t expectedLength);
// The broker's time from a time reply's text ("Wed Jan 02 02:03:55 1980"); the zero date
// (12/30/1899) when it does not convert.
EngineDate DrbTime(std::string_view reply);

// The link to a broker: sends a request and gathers up to `replyLength` bytes of its reply.
class DrbTransport {
 public:
  virtual ~DrbTransport() = default;
  virtual std::string exchange(std::string_view request, size_t replyLength) = 0;
};
// The link the remote path uses (none by default: every exchange fails).
void SetDrbTransport(DrbTransport* transport);
DrbTransport* CurrentDrbTransport();

}  // namespace recordengine
