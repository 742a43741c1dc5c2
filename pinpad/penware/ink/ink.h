#pragma once
// The signature ink: a growable list of pen points with the extent and resolution of the pad
// area that produced them, two scale pairs for drawing, state flags and the colours used when
// drawing or writing bitmaps.
//
// The functions are plain functions that take the ink first and return 1 for success and 0 for
// failure unless stated otherwise; a null ink always gives 0 (or null, or an empty result). They
// hold no lock: an ink belongs to one thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

namespace penware {

// One pen point as stored: two little-endian 16-bit words, each carrying a signed 15-bit
// coordinate (-16384..16383) in its low bits; bit 15 of y is the
// connected flag (a line is drawn from the previous point to this one); bit 15 of x is not
// used and is kept as found.
struct PwPoint {
  uint16_t x = 0;
  uint16_t y = 0;
};
static_assert(sizeof(PwPoint) == 4);

// Ink flags.
enum : uint8_t {
  kInkVoided = 0x01,    // every modifying operation refuses the ink
  kInkRawData1 = 0x02,  // raw point data: read-only; blobs keep the 4-byte points as they are
  kInkRawData2 = 0x04,
  kInkSmoothed = 0x08,
  kInkRescaled = 0x10,
  kInkFlagMask = 0x1F,
};

inline constexpr int32_t kNoColor = -1;

struct PwInk {
  char tag[4] = {'S', 'I', 'G', '\0'};
  uint8_t flags = 0;
  int32_t width = 0;  // extent of the pad area in points (0 = not set)
  int32_t height = 0;
  int32_t resolutionX = 0;  // points per inch
  int32_t resolutionY = 0;
  int32_t scaleXNum = 1;
  int32_t scaleXDen = 1;
  int32_t scaleYNum = 1;
  int32_t scaleYDen = 1;
  uint32_t capacity = 0;  // point slots usable: one less than the block holds
  uint32_t count = 0;
  int32_t penColor = kNoColor;   // RGB, red in the low byte; -1 = none (black is used)
  int32_t penWidth = -1;         // thousandths of an inch; <= 0 leaves the drawing pen
  int32_t backColor = kNoColor;  // RGB; -1 = no background
  std::vector<PwPoint> block;    // the point slots; the first `count` are the points
};

// Error codes of the blob and stream functions (PwGetInkError).
enum : uint16_t {
  kInkErrorNone = 0,
  kInkErrorNoBuffer = 1,
  kInkErrorNoInk = 2,
  kInkErrorBadType = 3,  // a blob header type other than 0, 1, 2, or the ink is not editable
  kInkErrorPacked = 4,   // loading a packed ink stream failed
  kInkErrorTooSmall = 5,
  kInkErrorNoMemory = 6,
};
// The error code is kept per thread: a caller reads it right after the failing call.
void PwSetInkError(uint16_t code);
uint16_t PwGetInkError();

// Coordinates in and out of the 15-bit words.
inline int32_t PwWordToCoord(uint16_t word) {
  int32_t v = word & 0x7FFF;
  return (v & 0x4000) ? v - 0x8000 : v;
}
inline uint16_t PwCoordToWord(uint16_t oldWord, int32_t value) {
  return static_cast<uint16_t>((oldWord & 0x8000) | (static_cast<uint32_t>(value) & 0x7FFF));
}
inline bool PwIsConnected(const PwPoint& p) { return (p.y & 0x8000) != 0; }

// Lifecycle. A 0 argument of PwCreateInk takes its default: 1024, 1024, 279, 455.
PwInk* PwCreateInk(int32_t width, int32_t height, int32_t resolutionX, int32_t resolutionY);
void PwFreeInk(PwInk* ink);
int PwClearInk(PwInk* ink);
int PwCopyInk(PwInk* target, const PwInk* source);
PwInk* PwDuplicateInk(const PwInk* ink);
int PwIsValidInk(const PwInk* ink);
uint32_t PwGetInkByteSize(const PwInk* ink);
uint32_t PwGetInkPointCount(const PwInk* ink);
// Sizes the point block for n points: ((n + 64) rounded down to a multiple of 64) slots, so
// there is room for at least n + 1 points. On failure the ink is left as it was.
int PwReserveInkPoints(PwInk* ink, uint32_t n);

struct PwInkDeleter {
  void operator()(PwInk* ink) const { PwFreeInk(ink); }
};
using PwInkPtr = std::unique_ptr<PwInk, PwInkDeleter>;

// Points.
int PwAddInkPoint(PwInk* ink, int32_t x, int32_t y, int connected);
uint32_t PwDeleteInkPoints(PwInk* ink, uint32_t index, uint32_t n);
int PwDeleteLastInkPoint(PwInk* ink);
int PwDeleteLastInkStroke(PwInk* ink);
uint32_t PwTidyInk(PwInk* ink);
int PwGetInkPoint(const PwInk* ink, uint32_t index, int32_t* x, int32_t* y, int* connected);
int PwGetScaledInkPoint(const PwInk* ink, uint32_t index, int32_t* x, int32_t* y, int* connected);
int PwAppendInk(PwInk* target, const PwInk* source);
int PwVoidInk(PwInk* ink);

// Properties.
int PwGetInkGeometry(const PwInk* ink, int32_t* width, int32_t* height, int32_t* resolutionX,
                     int32_t* resolutionY);
int PwSetInkGeometry(PwInk* ink, int32_t width, int32_t height, int32_t resolutionX,
                     int32_t resolutionY);
int32_t PwGetInkResolutionX(const PwInk* ink);
int32_t PwGetInkResolutionY(const PwInk* ink);
int32_t PwGetScaledInkWidth(const PwInk* ink);
int32_t PwGetScaledInkHeight(const PwInk* ink);
int32_t PwSetInkPenWidth(PwInk* ink, int32_t width);  // these three return the old value
int32_t PwSetInkPenColor(PwInk* ink, int32_t color);
int32_t PwSetInkBackColor(PwInk* ink, int32_t color);
int32_t PwGetInkPenWidth(const PwInk* ink);
int32_t PwGetInkPenColor(const PwInk* ink);
int32_t PwGetInkBackColor(const PwInk* ink);
int PwIsInkEditable(const PwInk* ink);
int PwIsInkEmpty(const PwInk* ink);
int PwIsInkScaled(const PwInk* ink);
int PwIsInkVoided(const PwInk* ink);
int PwIsInkSmoothed(const PwInk* ink);
int PwIsInkRescaled(const PwInk* ink);
PwInk* PwMarkInkSmoothed(PwInk* ink);
PwInk* PwMarkInkRescaled(PwInk* ink);

// Stroke navigation over the connected flags; a start is a point without the flag.
uint32_t PwCountInkPenDownPoints(const PwInk* ink);
uint32_t PwCountInkStrokes(const PwInk* ink);
uint32_t PwLastInkIndex(const PwInk* ink);
uint32_t PwNextInkIndex(const PwInk* ink, uint32_t i);
uint32_t PwPrevInkIndex(const PwInk* ink, uint32_t i);
uint32_t PwFirstInkStrokeStart(const PwInk* ink);
uint32_t PwLastPenDownIndex(const PwInk* ink);
uint32_t PwNextInkSegment(const PwInk* ink, uint32_t i);
uint32_t PwPrevInkSegment(const PwInk* ink, uint32_t i);
// From i (included) onward until a start or the last point; from i (included) back until a
// start or point 0.
uint32_t PwNextInkStrokeStart(const PwInk* ink, uint32_t i);
uint32_t PwPrevInkStrokeStart(const PwInk* ink, uint32_t i);
uint32_t PwLastInkStrokeStart(const PwInk* ink);

namespace detail {
// a * b / c in 64 bits, truncated toward zero and to 32 bits; 0 when c is 0.
int32_t mulDiv(int64_t a, int64_t b, int64_t c);
// The same, plus 1 when the division leaves a remainder ("scaled up").
int32_t mulDivUp(int64_t a, int64_t b, int64_t c);
// Clears an ink for a loader: points gone, block back to 64 slots, whatever its flags.
void clearForLoad(PwInk* ink);
// PwAddInkPoint without the editability check, for the loaders.
int addPoint(PwInk* ink, int32_t x, int32_t y, bool connected);
}  // namespace detail

}  // namespace penware
