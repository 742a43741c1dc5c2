#include "pinpad/core/base/trace.h"

namespace pinpad {

// Accepts the line and drops it: nothing is written, shown or sent, and no setting turns
// recording on.
void WriteDebugLog(std::string_view) noexcept {}

}  // namespace pinpad
