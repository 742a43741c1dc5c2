#pragma once
// Where trace lines go: the exports, the drivers and the link each write one line per step.
// It keeps nothing, and no card number, track, PIN block or MAC data is ever handed to it: the link
// traces what it sends without the packet's data.
#include <string_view>

namespace pinpad {

void WriteDebugLog(std::string_view line) noexcept;

// For tests only: a function that sees each line before the sink drops it (none by default).
using TraceListener = void (*)(std::string_view line);
void SetTraceListenerForTest(TraceListener listener) noexcept;

}  // namespace pinpad
