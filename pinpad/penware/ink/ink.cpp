/*
 * Keeps a signature as one ordered array of pen points, where a point without the connected flag
 * starts a stroke and a connected point ends a line from its predecessor. Adding, appending and
 * voiding all go through detail::addPoint, which drops repeats and grows the block through
 * PwReserveInkPoints. Most point edits first ask PwIsInkEditable, while PwCopyInk,
 * PwReserveInkPoints and the detail functions work whatever the flags. Resolution changes rescale
 * the stored points themselves; the scale pairs are applied only when scaled values are read. The
 * navigation functions return indexes, and 0 can mean either point 0 or nothing found.
 */
#include "pinpad/penware/ink/ink.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace penware {

namespace {

thread_local uint16_t inkError = kInkErrorNone;

constexpr int32_t kDefaultWidth = 1024;
constexpr int32_t kDefaultHeight = 1024;
constexpr int32_t kDefaultResolutionX = 279;
constexpr int32_t kDefaultResolutionY = 455;

// Bit 15 is masked off on both axes, so neither the connected flag in y nor the unused bit in x
// can make equal positions differ.
bool sameCoords(const PwPoint& a, const PwPoint& b) {
  return (a.x & 0x7FFF) == (b.x & 0x7FFF) && (a.y & 0x7FFF) == (b.y & 0x7FFF);
}
bool samePoint(const PwPoint& a, const PwPoint& b) {
  return sameCoords(a, b) && PwIsConnected(a) == PwIsConnected(b);
}
// Has no bounds check: the caller must keep i below count, because slots past it may hold
// leftovers of deleted points.
bool isStart(const PwInk* ink, uint32_t i) { return !PwIsConnected(ink->block[i]); }

int32_t scaled(int32_t v, int32_t num, int32_t den) { return detail::mulDiv(v, num, den); }

// Extent of the points on one axis: max(0, largest) - min(0, smallest).
int32_t pointExtent(const PwInk* ink, bool xAxis) {
  // Starting both bounds at 0 keeps the origin inside the extent: points with x from 100 to 300
  // give 300, not 200.
  int32_t lo = 0, hi = 0;
  for (uint32_t i = 0; i < ink->count; ++i) {
    int32_t v = PwWordToCoord(xAxis ? ink->block[i].x : ink->block[i].y);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return hi - lo;
}

}  // namespace

namespace detail {

int32_t mulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a * b / c)));
}

int32_t mulDivUp(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  int64_t q = a * b / c;
  // The remainder test rounds a positive result up: 10 * 3 / 4 is 7 remainder 2, so 8 is returned.
  if ((a * b) % c != 0) ++q;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

void clearForLoad(PwInk* ink) {
  // The count goes to 0 first, so the ink is empty even if the block cannot be resized.
  ink->count = 0;
  PwReserveInkPoints(ink, 0);
}

// Returns 1 whenever the ink ends up representing the point, which does not mean that count grew:
// an exact repeat is dropped, and a second start in a row moves the first. 0 means only that the
// block could not grow.
int addPoint(PwInk* ink, int32_t x, int32_t y, bool connected) {
  if (ink->count > 0) {
    PwPoint& last = ink->block[ink->count - 1];
    // The probe is built from the words as they would be stored, so the comparison sees the
    // coordinates after truncation to 15 bits.
    PwPoint probe;
    probe.x = PwCoordToWord(last.x, x);
    probe.y = static_cast<uint16_t>(PwCoordToWord(0, y) | (connected ? 0x8000 : 0));
    if (samePoint(last, probe)) return 1;
    if (!connected && !PwIsConnected(last)) {
      // Two pen-up points in a row: the later one is where the stroke starts.
      last.x = PwCoordToWord(last.x, x);
      last.y = PwCoordToWord(last.y, y);
      return 1;
    }
  }
  // Growth has to come before the slot reference is taken, since resizing may move the block. With
  // 63 points in 64 slots the capacity of 63 is reached, and asking for 64 gives 128 slots.
  if (ink->count >= ink->capacity && !PwReserveInkPoints(ink, ink->count + 1)) return 0;
  PwPoint& slot = ink->block[ink->count];
  slot.x = PwCoordToWord(slot.x, x);
  slot.y = static_cast<uint16_t>(PwCoordToWord(0, y) | (connected ? 0x8000 : 0));
  ++ink->count;
  return 1;
}

}  // namespace detail

void PwSetInkError(uint16_t code) { inkError = code; }
uint16_t PwGetInkError() { return inkError; }

// Resizes the block in both directions and may move it, so pointers and references to points do
// not survive a call. Existing points are kept as far as they fit.
int PwReserveInkPoints(PwInk* ink, uint32_t n) {
  if (!ink) return 0;
  // Worked values: n = 0 and n = 63 both give 64 slots, n = 64 gives 128. The sum is taken in 64
  // bits because n + 64 could wrap in 32.
  const uint64_t slots = ((static_cast<uint64_t>(n) + 64) / 64) * 64;
  if (slots > 0xFFFFFFFFull) return 0;
  try {
    ink->block.resize(static_cast<size_t>(slots));
    ink->block.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    return 0;
  } catch (const std::length_error&) {
    return 0;
  }
  ink->capacity = static_cast<uint32_t>(slots - 1);
  // A request below the current count cuts points from the end: 200 points with n = 10 leave 64
  // slots, capacity 63 and count 63.
  if (ink->count > ink->capacity) ink->count = ink->capacity;
  return 1;
}

// The new ink belongs to the caller and is released with PwFreeInk. Because 0 is replaced by a
// default, this call cannot produce an ink whose width or height is unset.
PwInk* PwCreateInk(int32_t width, int32_t height, int32_t resolutionX, int32_t resolutionY) {
  PwInk* ink = new (std::nothrow) PwInk;
  if (!ink) return nullptr;
  ink->width = width ? width : kDefaultWidth;
  ink->height = height ? height : kDefaultHeight;
  ink->resolutionX = resolutionX ? resolutionX : kDefaultResolutionX;
  ink->resolutionY = resolutionY ? resolutionY : kDefaultResolutionY;
  if (!PwReserveInkPoints(ink, 0)) {
    delete ink;
    return nullptr;
  }
  return ink;
}

void PwFreeInk(PwInk* ink) { delete ink; }

int PwClearInk(PwInk* ink) {
  if (!PwIsInkEditable(ink)) return 0;
  detail::clearForLoad(ink);
  return 1;
}

// Replaces everything in the target except its tag and any flag bits outside kInkFlagMask. The
// target's own flags are not consulted, so a voided ink can be overwritten, and it takes over the
// source's voided or raw state.
int PwCopyInk(PwInk* target, const PwInk* source) {
  if (!target || !source) return 0;
  if (target == source) return 1;
  // The only step that can fail comes before any field is copied. It also makes room for all
  // source points, which the unchecked copy below relies on.
  if (!PwReserveInkPoints(target, source->count)) return 0;
  std::copy(source->block.begin(), source->block.begin() + source->count, target->block.begin());
  target->count = source->count;
  target->width = source->width;
  target->height = source->height;
  target->resolutionX = source->resolutionX;
  target->resolutionY = source->resolutionY;
  target->scaleXNum = source->scaleXNum;
  target->scaleXDen = source->scaleXDen;
  target->scaleYNum = source->scaleYNum;
  target->scaleYDen = source->scaleYDen;
  target->flags =
      static_cast<uint8_t>((target->flags & ~kInkFlagMask) | (source->flags & kInkFlagMask));
  target->penColor = source->penColor;
  target->penWidth = source->penWidth;
  target->backColor = source->backColor;
  return 1;
}

PwInk* PwDuplicateInk(const PwInk* ink) {
  if (!ink) return nullptr;
  // A zero width, height or resolution becomes a default here, but PwCopyInk then writes the
  // source's zero back, so the duplicate matches exactly.
  PwInk* copy = PwCreateInk(ink->width, ink->height, ink->resolutionX, ink->resolutionY);
  if (!copy) return nullptr;
  if (!PwCopyInk(copy, ink)) {
    PwFreeInk(copy);
    return nullptr;
  }
  return copy;
}

int PwIsValidInk(const PwInk* ink) {
  // The comparison covers four bytes, so the tag's terminating zero must match too.
  return ink && !ink->block.empty() && std::memcmp(ink->tag, "SIG", 4) == 0;
}

uint32_t PwGetInkByteSize(const PwInk* ink) { return ink ? 4 * ink->count + 69 : 0; }
uint32_t PwGetInkPointCount(const PwInk* ink) { return ink ? ink->count : 0; }

int PwAddInkPoint(PwInk* ink, int32_t x, int32_t y, int connected) {
  if (!PwIsInkEditable(ink)) return 0;
  return detail::addPoint(ink, x, y, connected != 0);
}

// Returns how many points really went, which may be fewer than n: with 10 points, index 7 and n =
// 5 remove 3. The block keeps its size, and the point that moves up to index keeps its connected
// flag, so it may now join a different predecessor.
uint32_t PwDeleteInkPoints(PwInk* ink, uint32_t index, uint32_t n) {
  if (!PwIsInkEditable(ink) || n == 0 || index >= ink->count) return 0;
  // The sum is 64-bit so that a huge n, meaning everything from index on, cannot wrap and look
  // like a small range.
  if (static_cast<uint64_t>(index) + n < ink->count) {
    std::copy(ink->block.begin() + index + n, ink->block.begin() + ink->count,
              ink->block.begin() + index);
    ink->count -= n;
    return n;
  }
  uint32_t removed = ink->count - index;
  ink->count = index;
  return removed;
}

int PwDeleteLastInkPoint(PwInk* ink) {
  if (!PwIsInkEditable(ink) || ink->count == 0) return 0;
  --ink->count;
  return 1;
}

int PwDeleteLastInkStroke(PwInk* ink) {
  if (!PwIsInkEditable(ink) || ink->count == 0) return 0;
  // The start itself goes as well: for start, line, line, start, line the last start is at 3, so
  // three points stay. If no start is found the index is 0 and the ink becomes empty.
  ink->count = PwLastInkStrokeStart(ink);
  return 1;
}

uint32_t PwTidyInk(PwInk* ink) {
  if (!PwIsInkEditable(ink) || ink->count < 2) return 0;
  PwPoint* p = ink->block.data();
  // Point 0 has no predecessor to be joined to, so it is forced to be a start before the
  // comparisons look at its flag.
  p[0].y &= 0x7FFF;
  // Point j is removed when it repeats point j + 1 or when both are stroke starts: every
  // comparison is between neighbours of the original order, so one pass decides all.
  uint32_t out = 0;
  // Compacts in place. out never passes j, so points j and j + 1 are still unmodified when they
  // are compared. For starts A, B followed by line points C, C, the result is B, C: of each run
  // the last one survives.
  for (uint32_t j = 0; j < ink->count; ++j) {
    if (j + 1 < ink->count) {
      const PwPoint& a = p[j];
      const PwPoint& b = p[j + 1];
      if (samePoint(a, b) || (!PwIsConnected(a) && !PwIsConnected(b))) continue;
    }
    p[out++] = p[j];
  }
  uint32_t removed = ink->count - out;
  ink->count = out;
  return removed;
}

int PwGetInkPoint(const PwInk* ink, uint32_t index, int32_t* x, int32_t* y, int* connected) {
  if (!ink || index >= ink->count) return 0;
  const PwPoint& p = ink->block[index];
  if (x) *x = PwWordToCoord(p.x);
  if (y) *y = PwWordToCoord(p.y);
  if (connected) *connected = PwIsConnected(p) ? 1 : 0;
  return 1;
}

int PwGetScaledInkPoint(const PwInk* ink, uint32_t index, int32_t* x, int32_t* y, int* connected) {
  if (!ink || index >= ink->count) return 0;
  const PwPoint& p = ink->block[index];
  if (x) *x = scaled(PwWordToCoord(p.x), ink->scaleXNum, ink->scaleXDen);
  if (y) *y = scaled(PwWordToCoord(p.y), ink->scaleYNum, ink->scaleYDen);
  if (connected) *connected = PwIsConnected(p) ? 1 : 0;
  return 1;
}

// Converts each point from the source's resolution to the target's: x = 100 at 279 points per inch
// becomes 200 in a target at 558. A failure part way leaves the points added so far in the target.
int PwAppendInk(PwInk* target, const PwInk* source) {
  if (!PwIsInkEditable(target) || !PwIsInkEditable(source)) return 0;
  const uint32_t n = source->count;  // appending an ink to itself takes its points once
  const int32_t tx = target->resolutionX, ty = target->resolutionY;
  const int32_t sx = source->resolutionX, sy = source->resolutionY;
  for (uint32_t i = 0; i < n; ++i) {
    // Taken by value because source may be target, whose block can move while addPoint grows it.
    const PwPoint p = source->block[i];
    int32_t x = detail::mulDiv(PwWordToCoord(p.x), tx, sx);
    int32_t y = detail::mulDiv(PwWordToCoord(p.y), ty, sy);
    if (!detail::addPoint(target, x, y, PwIsConnected(p))) return 0;
  }
  return 1;
}

// Draws both diagonals of the pad area across the ink and then locks it with the flag. An ink that
// is already voided gives 1 without being drawn on again; raw data that is not voided is left
// alone and gives 0.
int PwVoidInk(PwInk* ink) {
  if (!ink) return 0;
  if (PwIsInkEditable(ink)) {
    detail::addPoint(ink, 0, 0, false);
    detail::addPoint(ink, ink->width, ink->height, true);
    detail::addPoint(ink, 0, ink->height, false);
    detail::addPoint(ink, ink->width, 0, true);
    ink->flags |= kInkVoided;
  }
  return (ink->flags & kInkVoided) ? 1 : 0;
}

int PwGetInkGeometry(const PwInk* ink, int32_t* width, int32_t* height, int32_t* resolutionX,
                     int32_t* resolutionY) {
  if (!ink) return 0;
  if (width) *width = ink->width;
  if (height) *height = ink->height;
  if (resolutionX) *resolutionX = ink->resolutionX;
  if (resolutionY) *resolutionY = ink->resolutionY;
  return 1;
}

// A zero argument leaves that property as it is. Changing a resolution keeps the physical size of
// the drawing: x = 300 at 279 becomes 600 at 558. Width and height are stored as given and are not
// rescaled.
int PwSetInkGeometry(PwInk* ink, int32_t width, int32_t height, int32_t resolutionX,
                     int32_t resolutionY) {
  if (!PwIsInkEditable(ink)) return 0;
  if (resolutionX) {
    for (uint32_t i = 0; i < ink->count; ++i) {
      PwPoint& p = ink->block[i];
      // The stored resolution is still the old one here and serves as the divisor, so it may be
      // updated only after the loop.
      p.x = PwCoordToWord(p.x, detail::mulDiv(resolutionX, PwWordToCoord(p.x), ink->resolutionX));
    }
    ink->resolutionX = resolutionX;
  }
  if (resolutionY) {
    for (uint32_t i = 0; i < ink->count; ++i) {
      PwPoint& p = ink->block[i];
      p.y = PwCoordToWord(p.y, detail::mulDiv(resolutionY, PwWordToCoord(p.y), ink->resolutionY));
    }
    ink->resolutionY = resolutionY;
  }
  if (width) ink->width = width;
  if (height) ink->height = height;
  if (resolutionX || resolutionY) {
    if (ink->count > 0)
      ink->flags |= kInkRescaled;
    else
      ink->flags &= static_cast<uint8_t>(~kInkRescaled);
    // Scaling down can make neighbours coincide: going from 400 to 200, x = 100 and x = 101 both
    // become 50. Tidying removes such repeats, so count and point indexes may change.
    PwTidyInk(ink);
  }
  return 1;
}

int32_t PwGetInkResolutionX(const PwInk* ink) { return ink ? ink->resolutionX : 0; }
int32_t PwGetInkResolutionY(const PwInk* ink) { return ink ? ink->resolutionY : 0; }

int32_t PwGetScaledInkWidth(const PwInk* ink) {
  if (!ink) return 0;
  int32_t w = ink->width;
  // The points stand in for an unset width only while the ink is editable; a raw-data or voided
  // ink with width 0 gives 0.
  if (w == 0 && PwIsInkEditable(ink)) w = pointExtent(ink, true);
  return scaled(w, ink->scaleXNum, ink->scaleXDen);
}

int32_t PwGetScaledInkHeight(const PwInk* ink) {
  if (!ink) return 0;
  int32_t h = ink->height;
  if (h == 0 && PwIsInkEditable(ink)) h = pointExtent(ink, false);
  return scaled(h, ink->scaleYNum, ink->scaleYDen);
}

// The pen and colour setters do not ask for editability, so the look of a voided or raw ink can
// still be changed.
int32_t PwSetInkPenWidth(PwInk* ink, int32_t width) {
  if (!ink) return 0;
  return std::exchange(ink->penWidth, width);
}
int32_t PwSetInkPenColor(PwInk* ink, int32_t color) {
  if (!ink) return 0;
  return std::exchange(ink->penColor, color);
}
int32_t PwSetInkBackColor(PwInk* ink, int32_t color) {
  if (!ink) return 0;
  return std::exchange(ink->backColor, color);
}
int32_t PwGetInkPenWidth(const PwInk* ink) { return ink ? ink->penWidth : 0; }
int32_t PwGetInkPenColor(const PwInk* ink) { return ink ? ink->penColor : 0; }
int32_t PwGetInkBackColor(const PwInk* ink) { return ink ? ink->backColor : 0; }

// A null ink counts as not editable, so callers that test this need no null check of their own.
int PwIsInkEditable(const PwInk* ink) {
  return ink && (ink->flags & (kInkVoided | kInkRawData1 | kInkRawData2)) == 0;
}
int PwIsInkEmpty(const PwInk* ink) { return !ink || ink->count == 0; }
int PwIsInkScaled(const PwInk* ink) {
  // Numerator and denominator are compared directly, so a pair such as 2/2 counts as unscaled.
  return ink && (ink->scaleXNum != ink->scaleXDen || ink->scaleYNum != ink->scaleYDen);
}
int PwIsInkVoided(const PwInk* ink) { return ink && (ink->flags & kInkVoided); }
int PwIsInkSmoothed(const PwInk* ink) { return ink && (ink->flags & kInkSmoothed); }
int PwIsInkRescaled(const PwInk* ink) { return ink && (ink->flags & kInkRescaled); }

PwInk* PwMarkInkSmoothed(PwInk* ink) {
  if (ink) ink->flags |= kInkSmoothed;
  return ink;
}
PwInk* PwMarkInkRescaled(PwInk* ink) {
  if (ink) ink->flags |= kInkRescaled;
  return ink;
}

uint32_t PwCountInkPenDownPoints(const PwInk* ink) {
  if (!ink) return 0;
  uint32_t n = 0;
  for (uint32_t i = 0; i < ink->count; ++i) n += PwIsConnected(ink->block[i]) ? 1 : 0;
  return n;
}

// Counts a stroke where a start is followed by a connected point, so a lone start adds nothing:
// start, line, line, start, start, line gives 2.
uint32_t PwCountInkStrokes(const PwInk* ink) {
  if (!ink) return 0;
  uint32_t n = 0;
  for (uint32_t i = 1; i < ink->count; ++i)
    if (!isStart(ink, i) && isStart(ink, i - 1)) ++n;
  return n;
}

uint32_t PwLastInkIndex(const PwInk* ink) { return (ink && ink->count) ? ink->count - 1 : 0; }

// Stays on the last point instead of running past it, so a loop must compare with PwLastInkIndex
// to end.
uint32_t PwNextInkIndex(const PwInk* ink, uint32_t i) {
  if (!ink || ink->count == 0) return 0;
  return i < ink->count - 1 ? i + 1 : ink->count - 1;
}

uint32_t PwPrevInkIndex(const PwInk*, uint32_t i) { return i > 0 ? i - 1 : 0; }

uint32_t PwFirstInkStrokeStart(const PwInk* ink) {
  if (!ink) return 0;
  for (uint32_t i = 0; i < ink->count; ++i)
    if (isStart(ink, i)) return i;
  return 0;
}

uint32_t PwLastPenDownIndex(const PwInk* ink) {
  if (!ink) return 0;
  // Point 0 is not examined, since no line can end there; 0 therefore means that no later point is
  // connected.
  for (uint32_t i = ink->count; i-- > 1;)
    if (!isStart(ink, i)) return i;
  return 0;
}

// Steps to the next index after i that is not the end of a stroke. For start, line, start, line
// and i = 0, index 1 is skipped because a start follows it, and 2 is returned. The last point is
// not considered, and 0 means none was found.
uint32_t PwNextInkSegment(const PwInk* ink, uint32_t i) {
  if (!ink || ink->count < 2) return 0;
  // The 64-bit index keeps i + 1 from wrapping to 0 when i is the largest 32-bit value.
  for (uint64_t j = static_cast<uint64_t>(i) + 1; j + 1 < ink->count; ++j)
    if (isStart(ink, static_cast<uint32_t>(j)) || !isStart(ink, static_cast<uint32_t>(j + 1)))
      return static_cast<uint32_t>(j);
  return 0;
}

uint32_t PwPrevInkSegment(const PwInk* ink, uint32_t i) {
  if (!ink || ink->count == 0) return 0;
  uint32_t j = std::min(i, ink->count - 1);
  // Looks for the end of a line and returns the point before it, where that line begins. For
  // start, line, start, line, i = 3 gives 2 and i = 2 gives 0.
  for (; j >= 1; --j)
    if (!isStart(ink, j)) return j - 1;
  return 0;
}

// Since i itself may be the answer, pass i + 1 to move on from a start. The last point is returned
// even when it is connected, so check its flag before treating it as a start.
uint32_t PwNextInkStrokeStart(const PwInk* ink, uint32_t i) {
  if (!ink || ink->count == 0) return 0;
  const uint32_t last = ink->count - 1;
  if (i > last) return last;
  while (i < last && !isStart(ink, i)) i = PwNextInkIndex(ink, i);
  return i;
}

uint32_t PwPrevInkStrokeStart(const PwInk* ink, uint32_t i) {
  if (!ink || ink->count == 0) return 0;
  if (i > ink->count - 1) i = ink->count - 1;
  while (i > 0 && !isStart(ink, i)) i = PwPrevInkIndex(ink, i);
  return i;
}

uint32_t PwLastInkStrokeStart(const PwInk* ink) {
  return PwPrevInkStrokeStart(ink, PwLastInkIndex(ink));
}

}  // namespace penware
