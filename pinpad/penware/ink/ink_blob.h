#pragma once
// Ink blobs: the "MP" signature blob, which is also the signature file format, its memory,
// stream, handle and file readers and writers, and the loader of 5-byte pen packets.
//
// "MP" blob, little-endian:
//   0  "MP"            8  width (16-bit)
//   2  data offset     10 height
//   4  data length     12 resolution x (type 2 only)
//   6  header type     14 resolution y (type 2 only)
//   7  flags           16 point data (raw 4-byte points, or the marker form)
// Header flags 0x02 voided, 0x04 and 0x08 raw point data, 0x10 smoothed, 0x20 rescaled.
// Marker form: 4-byte entries x, y; the entry (0x4000, 0x4000) stands before every stroke start.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pinpad/penware/ink/ink.h"
#include "pinpad/penware/ink/ink_file.h"

namespace penware {

inline constexpr uint16_t kBlobHeaderSize = 16;
inline constexpr uint16_t kBlobMarker = 0x4000;

// Loads a blob into the ink: "MP" blobs here, "NC" blobs are refused (0, error code unchanged),
// anything else goes to the packed ink stream loader. Error codes: 2 no ink, 1 no blob,
// 5 shorter than 12 bytes or point data beyond its end, 3 unknown header type, 6 no memory for
// the points (those read before stay in the ink).
int PwLoadInk(PwInk* ink, const uint8_t* blob, uint16_t length);
int PwParseInkBlob(PwInk* ink, const uint8_t* blob, uint16_t length);
// Writes the ink as an "MP" blob of type 2; its length, or 0.
uint16_t PwStoreInkBlob(PwInk* ink, uint8_t* buffer, uint16_t bufferSize);

// Streams and handles: the blob starts at the current position.
int PwWriteInkBlobStream(PwInk* ink, std::FILE* stream);
int PwWriteInkBlobHandle(PwInk* ink, PwFile* file);
// A source that does not begin with "MP" is read as a packed ink stream from the same place.
int PwReadInkBlobStream(PwInk* ink, std::FILE* stream);
int PwReadInkBlobHandle(PwInk* ink, PwFile* file);
int PwSaveInkFile(PwInk* ink, const char* path);
int PwLoadInkFile(PwInk* ink, const char* path);

// 5-byte pen packets: bit 4 of byte 0 says the pen is down; byte 1 carries the high bits (7-9)
// of x in its bits 3-5 and of y in its bits 0-2; bytes 2 and 3 carry the low 7 bits of x and y.
// Returns the number of whole packets.
uint32_t PwLoadInkPackets(PwInk* ink, const uint8_t* packets, uint32_t length);

namespace detail {
// The ink's points in the marker form.
std::vector<uint8_t> buildMarkerForm(const PwInk* ink);
}  // namespace detail

}  // namespace penware
