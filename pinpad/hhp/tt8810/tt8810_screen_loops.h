#pragma once
// The TT8810's interactive screens: the card swipe loop and the poll of the yes/no and
// credit/debit boxes. Each draws its screen, arms the pad's input and then polls the pad, letting
// the caller's messages run between the polls (`pump`, none when a worker runs the loop) so that
// a PC button can end it (`stopped` then answers true). Every loop ends at its limit too, and so
// does every wait inside it; a pad that stops answering ends the screen with nothing.
#include <cstdint>
#include <functional>
#include <optional>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/hhp/tt8810/tt8810_pad.h"

namespace pinpad::tt8810 {

struct ScreenLoop {
  using Stop = std::function<bool()>;
  uint32_t window = 0;         // the status window: pad8800Record's notification goes there
  std::function<void()> pump;  // lets the window's messages run (none on a worker)
  Stop stopped;                // a PC button ended the screen
  uint32_t limitMs = 10 * 60 * 1000;
  uint32_t echoMs = kEchoLimitMs;  // each wait for the pad's echo
};

struct SwipeTracks {
  SecureText track1, track2, track3;
};

// Draws the swipe screen and polls the card reader until a track of more than one byte was
// read: the three tracks, after the pad was stopped, cleared and reset. Nothing when the loop
// was stopped, its limit passed or the pad stopped answering the echo. The track buffers are
// wiped after each poll.
std::optional<SwipeTracks> ReadCardSwipe(PadLibrary& pad, const ScreenLoop& loop);

// The yes/no (`first` kYesBox, `second` kNoBox) or credit/debit screen's poll, after the screen
// was drawn: arms the pen over the whole tablet and waits for a touch in a box (the first
// counted touch of the screen is never an answer). A hit is framed on the pad, which is then
// stopped, flushed and drained; the box's answer. Nothing when stopped or at the limit.
std::optional<int32_t> PollBoxes(PadLibrary& pad, const ScreenLoop& loop, const ScreenBox& first,
                                 const ScreenBox& second);

// After a PC button answered a box screen: stop, echo (within `echoMs`), flush, drain.
void StopBoxScreen(PadLibrary& pad, uint32_t echoMs = kEchoLimitMs);
// After a box screen was answered: a 250-ms pause, the pad reset and stopped, echo, flush, drain.
void FinishBoxScreen(PadLibrary& pad, const std::function<void()>& pump,
                     uint32_t echoMs = kEchoLimitMs);

// The bytes a card track read holds.
inline constexpr int32_t kTrackSize = 128;

}  // namespace pinpad::tt8810
