#pragma once
// A card swipe through the library's export, its eight outputs as texts. The buffers start
// filled, so that a test sees which outputs the call cleared.
#include <cstdint>
#include <string>
#include <vector>

#include "pinpad/core/exports/export_buffers.h"

namespace pinpad_test {

struct ExportSwipe {
  int32_t result = -1;
  // TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name.
  std::vector<std::string> outputs;
};

inline ExportSwipe SwipeThroughExports() {
  char d[1024] = "old", t1[256] = "old", t2[256] = "old", t3[256] = "old", cc[64] = "old",
       mm[8] = "old", yy[8] = "old", nm[256] = "old";
  ExportSwipe s;
  s.result = pinpad::exports::PINDevice_PromptCardSwipe(0, d, t1, t2, t3, cc, mm, yy, nm);
  s.outputs = {d, t1, t2, t3, cc, mm, yy, nm};
  return s;
}

}  // namespace pinpad_test
