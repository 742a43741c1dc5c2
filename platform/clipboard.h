#pragma once
// The clipboard as a program's answer to its caller: text that stays readable after the
// program has ended.
#include <cstddef>
#include <string>

namespace platform {

// The longest text handed over (bytes of UTF-8).
inline constexpr size_t kLongestClipboardText = 64 * 1024;

// Replaces the clipboard's content with `text` (needs a QGuiApplication). On an X display the
// clipboard lives only as long as its owner, so the text is handed to a small owner process,
// as established clipboard tools do: `ClipboardOwnerProgram()` takes the text on its standard
// input, detaches, owns the clipboard of the display in $DISPLAY and serves the text until
// another program takes the clipboard or the display ends. This waits at most `timeoutMs` for
// the owner to report that it holds the clipboard. On any other platform (offscreen) the text
// is set in this process. False when no owner took the text: then this process takes the
// clipboard itself (ending an earlier owner, so an older answer never stays readable).
bool HandOverClipboardText(const std::string& text, int timeoutMs = 5000);

// The owner program: $KEL_CLIPBOARD_OWNER, else "KelClipboardOwner" beside this program.
std::string ClipboardOwnerProgram();

}  // namespace platform
