#pragma once
// The packed ink stream: most pen moves are short steps coded in four bits each; longer moves
// escape to four-bit or eight-bit differences. It costs about a byte a point.
//
//   0x11, (s << 7 | hx), (start layout << 7 | hy), kind byte, pen-down (0x80 or 0x08),
//   start coordinates (2 bytes in layout 1, 3 in layout 0), then commands and steps.
//
// Decoded positions are in stream units and come out as x * 273 / hx, y * 455 / hy. The
// encoder and the decoder each keep their state per thread: one stream at a time on a thread.
#include <cstdint>
#include <cstdio>

#include "pinpad/penware/ink/ink.h"
#include "pinpad/penware/ink/ink_file.h"

namespace penware {

struct PwPackedPoint {
  int16_t x = 0;
  int16_t y = 0;
};

// Results of PwDecodePackedByte: 0 taken; otherwise the byte is rejected and the decoder stays
// where it was.
enum : int {
  kPackedByteTaken = 0,
  kPackedNotHeader = 1,    // not 0x11 where the stream must begin
  kPackedZeroDivisor = 2,  // a header byte whose divisor bits are 0: the stream cannot be decoded
  kPackedNotPenDown = 3,   // not 0x80 or 0x08 where the first pen-down must stand
};

// Loads a packed stream into the ink. On success the ink's flags are cleared but for the
// rescaled flag, which is set, and its width and height become 3.75 and 2.25 inches at its
// resolution; on failure error code 4.
int PwLoadPackedInk(PwInk* ink, const uint8_t* data, uint16_t length);
// Decodes one byte into 0, 1 or 2 points (the buffer holds 2) and may change the kind byte.
int PwDecodePackedByte(uint8_t byte, PwPackedPoint* points, int* pointCount, uint8_t* kind);
void PwResetPackedDecoder();

// Writes the ink as a packed stream. Memory: the stream length, or 0 (error code 3 for an ink
// that is not editable, 6 out of memory, 5 buffer too small, 1 no buffer, 2 no ink).
uint16_t PwStorePackedInk(PwInk* ink, uint8_t* buffer, uint16_t bufferSize);
// Stream: 1 when the one write succeeded. Handle: the number of bytes written. 0 for a null or
// non-editable ink.
int PwWritePackedInkStream(PwInk* ink, std::FILE* stream);
int PwWritePackedInkHandle(PwInk* ink, PwFile* file);
int PwSavePackedInkFile(PwInk* ink, const char* path);

// Encodes the marker form held in `buffer` (`length` bytes) in place; `length` becomes the
// stream length. Returns 0, or 255 if over 100 coded bytes were held back, in which case the
// stream ends after them.
int PwEncodePackedInk(int16_t* length, uint8_t* buffer);
// One encoder step for the entry (x, y) of the given kind (0xA0 pen up, 0xB0 a point); up to
// kPackedPointMaxBytes bytes go to `out`. 0, or 1 when a pen-down is refused because a
// direction code is waiting (nothing written).
inline constexpr int kPackedPointMaxBytes = 32;
int PwEncodePackedPoint(const int16_t* x, const int16_t* y, const uint8_t* kind, int* outCount,
                        uint8_t* out);
void PwResetPackedEncoder();

namespace detail {
class InkIo;
// The stream and handle loaders: bytes until the end, at most kMaxPackedSourceBytes; a longer
// source fails.
inline constexpr size_t kMaxPackedSourceBytes = 1u << 20;
int loadPackedFrom(PwInk* ink, InkIo& io);
// The encoder's shift for the ink: 4 when its width (taken unsigned) exceeds 1024, else 2.
int packedEncodingShift(const PwInk* ink);
}  // namespace detail

}  // namespace penware
