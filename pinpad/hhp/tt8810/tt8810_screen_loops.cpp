/*
 * Runs the card swipe and box screens as polling loops on the calling thread. Each loop sets the
 * active area, arms the input, then alternates between the caller's messages, the stop and limit
 * check, and a question to the pad. The swipe loop draws its own screen and clears up after a
 * read, whereas the box poll expects a drawn screen and leaves the final reset to the finishing
 * function.
 */
#include "pinpad/hhp/tt8810/tt8810_screen_loops.h"

#include <openssl/crypto.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace pinpad::tt8810 {
namespace {

using T = Pad8800Table;

bool Over(const ScreenLoop& loop, uint32_t start) {
  return (loop.stopped && loop.stopped()) || platform::tickCount() - start >= loop.limitMs;
}

void Pump(const ScreenLoop& loop) {
  if (loop.pump) loop.pump();
}

void Arm(PadLibrary& pad, const ScreenLoop& loop) {
  pad.Call(&T::pad8800Record, loop.window, kPadInputMessage, 0, 0);
}

}  // namespace

std::optional<SwipeTracks> ReadCardSwipe(PadLibrary& pad, const ScreenLoop& loop) {
  RunPadOps(pad, CardSwipeScreen(pad.Call(&T::pad8800GetFont)));
  pad.Call(&T::pad8800SetArea, kSwipeArea[0], kSwipeArea[1], kSwipeArea[2], kSwipeArea[3]);
  pad.Call(&T::pad8800SetAutoInking, 0);
  Arm(pad, loop);
  pad.Call(&T::pad8800GetMagTrack, 0, static_cast<char*>(nullptr), 0);
  pad.Call(&T::pad8800ResetMagCard);
  const uint32_t start = platform::tickCount();
  const auto stop = [&] { return Over(loop, start); };
  char tracks[3][kTrackSize];
  for (;;) {
    Pump(loop);
    if (stop()) return std::nullopt;
    // The array starts uninitialised, and a track that is not filled in this poll must not show
    // bytes from an earlier one.
    OPENSSL_cleanse(tracks, sizeof tracks);
    pad.Call(&T::pad8800Stop);
    if (!WaitPadEchoRepeated(pad, stop, loop.echoMs)) return std::nullopt;
    bool read = false;
    // The |= does not short-circuit, so all three tracks are fetched even after a hit. Counts of
    // 0, 38 and 1 make a read because of the second track.
    for (int32_t k = 0; k < 3; ++k)
      read |= pad.Call(&T::pad8800GetMagTrack, k + 1, tracks[k], kTrackSize) > 1;
    if (read) {
      pad.Call(&T::pad8800Stop);
      // The result is ignored because the tracks are already in hand: a pad that falls silent now
      // does not lose the swipe.
      WaitPadEchoRepeated(pad, stop, loop.echoMs);
      pad.Call(&T::pad8800Clear);
      pad.Call(&T::pad8800ResetArea);
      pad.Call(&T::pad8800PromptReset);
      SwipeTracks got;
      got.track1.assign(hhp::BufferText(tracks[0], kTrackSize));
      got.track2.assign(hhp::BufferText(tracks[1], kTrackSize));
      got.track3.assign(hhp::BufferText(tracks[2], kTrackSize));
      OPENSSL_cleanse(tracks, sizeof tracks);
      return got;
    }
    // Each poll begins by stopping the pad, so the input has to be armed again before the next
    // one.
    Arm(pad, loop);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::optional<int32_t> PollBoxes(PadLibrary& pad, const ScreenLoop& loop, const ScreenBox& first,
                                 const ScreenBox& second) {
  pad.Call(&T::pad8800SetColor, kColorBlack);
  pad.Call(&T::pad8800SetArea, kBoxScreenArea[0], kBoxScreenArea[1], kBoxScreenArea[2],
           kBoxScreenArea[3]);
  pad.Call(&T::pad8800SetAutoInking, 0);
  Arm(pad, loop);
  const PadMetrics metrics = Metrics(pad);
  const uint32_t start = platform::tickCount();
  int32_t counted = 0;
  for (;;) {
    Pump(loop);
    if (Over(loop, start)) return std::nullopt;
    while (pad.Call(&T::pad8800Update)) {
      Pump(loop);
      // Checked for each sample as well, since a pen that keeps moving could otherwise hold the
      // inner loop past the limit.
      if (Over(loop, start)) return std::nullopt;
      int32_t x = 0, y = 0, flag = 0;
      // Skipped samples are not counted. With flags 1, 0, 0 the second sample is the discarded
      // first touch and the third is the first one tested against the boxes.
      if (!pad.Call(&T::pad8800Get, &x, &y, &flag) || flag != 0) continue;
      // The screen's first touch is never an answer.
      if (++counted == 1) continue;
      for (const ScreenBox* box : {&first, &second}) {
        if (!PointInRect(MapBoxToTablet(*box, metrics), x, y)) continue;
        RunPadOps(pad, HitFrames(*box));
        Pump(loop);
        pad.Call(&T::pad8800Stop);
        pad.Call(&T::pad8800Flush);
        DrainPadInput(pad, false);
        pad.Call(&T::pad8800Get, &x, &y, &flag);
        // The answer is already decided, so no stop is passed and a missing echo does not change
        // it.
        WaitPadEchoRepeated(pad, {}, loop.echoMs);
        return box->answer;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void StopBoxScreen(PadLibrary& pad, uint32_t echoMs) {
  pad.Call(&T::pad8800Stop);
  WaitPadEchoRepeated(pad, {}, echoMs);
  pad.Call(&T::pad8800Flush);
  DrainPadInput(pad, false);
}

void FinishBoxScreen(PadLibrary& pad, const std::function<void()>& pump, uint32_t echoMs) {
  // Keeps the framed choice visible before the reset puts up the logo.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  if (pump) pump();
  // The reset and the stop each wait for an echo, so a silent pad can cost about twice echoMs
  // before draining starts.
  ResetPad(pad, echoMs);
  StopBoxScreen(pad, echoMs);
}

}  // namespace pinpad::tt8810
