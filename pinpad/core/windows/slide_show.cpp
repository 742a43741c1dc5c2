#include "pinpad/core/windows/slide_show.h"

namespace pinpad {
namespace {

SlideShowEntries& Entries() {
  static SlideShowEntries entries;
  return entries;
}

}  // namespace

void RegisterSlideShow(SlideShowEntries entries) { Entries() = std::move(entries); }

void StartSlideShow(int32_t type, int32_t startDelay, int32_t pause) {
  if (Entries().Start) Entries().Start(type, startDelay, pause);
}

void StopSlideShow(int32_t type, bool returnToLogo) {
  if (Entries().Stop) Entries().Stop(type, returnToLogo);
}

bool IsSlideShowRunning() { return Entries().IsRunning && Entries().IsRunning(); }

bool IsSlideShowShowing() { return Entries().IsShowing && Entries().IsShowing(); }

}  // namespace pinpad
