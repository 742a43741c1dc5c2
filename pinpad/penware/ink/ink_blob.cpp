/*
 * Turns an ink's points and geometry into a 16-byte header with point data behind it, and back.
 * Loading applies the header first: applyHeader puts its flags on the ink, and loadPointData then
 * asks rawForm which of the two point encodings to decode, so that order is fixed. Storing makes
 * the same choice in pointData. Memory blobs are checked against their length before the ink takes
 * their geometry; streams and handles share readBlob and writeBlob through detail::InkIo, where a
 * short source shows as a failed read. Pen packets have a decoder of their own.
 */
#include "pinpad/penware/ink/ink_blob.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pinpad/penware/ink/ink_io.h"
#include "pinpad/penware/ink/packed_ink.h"

namespace penware {

namespace {

constexpr uint16_t kMaxBlobData = 0xFFFF;
constexpr size_t kRawChunk = 256;

// Built from single bytes, so the result depends neither on the host's byte order nor on p being
// aligned; p must have two readable bytes.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Filled field by field, never copied over the blob's bytes. The resolutions stay 0 until a reader
// has made sure that a type 2 header has its last four bytes.
struct BlobHeader {
  uint16_t dataOffset = 0;
  uint16_t dataLength = 0;
  uint8_t type = 0;
  uint8_t flags = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t resolutionX = 0;
  uint16_t resolutionY = 0;
};

// The first 12 bytes; the resolutions follow for type 2.
BlobHeader readHeader12(const uint8_t* b) {
  BlobHeader h;
  h.dataOffset = get16(b + 2);
  h.dataLength = get16(b + 4);
  h.type = b[6];
  h.flags = b[7];
  h.width = get16(b + 8);
  h.height = get16(b + 10);
  return h;
}

// Sets the ink's extents, resolution and flags from a header; false for an unknown type.
// Types 0 and 1 describe a pad area of 3.75 x 2.25 inches; a type 0 header of 1024 x 1024 is
// the first pad's fixed geometry.
bool applyHeader(PwInk* ink, const BlobHeader& h) {
  // Header flags sit one bit higher than the ink's own: 0x10 in the header becomes 0x08 here.
  // writeHeader shifts them back.
  const uint8_t headerFlags = static_cast<uint8_t>((h.flags >> 1) & kInkFlagMask);
  switch (h.type) {
    case 0:
      if (h.width == 1024 && h.height == 1024) {
        ink->width = 1706;
        ink->height = 1024;
        ink->resolutionX = 455;
        ink->resolutionY = 455;
        ink->flags = headerFlags;
        return true;
      }
      [[fallthrough]];
    case 1:
      ink->width = h.width;
      ink->height = h.height;
      // Pixels over thousandths of an inch, rounded down: 1024 x 1024 in a type 1 header gives
      // 1024000 / 3750 = 273 and 1024000 / 2250 = 455.
      ink->resolutionX = h.width * 1000 / 3750;
      ink->resolutionY = h.height * 1000 / 2250;
      // With no raw flag set, the point data of these headers is decoded as the marker form.
      ink->flags = 0;
      return true;
    case 2:
      ink->width = h.width;
      ink->height = h.height;
      ink->resolutionX = h.resolutionX;
      ink->resolutionY = h.resolutionY;
      ink->flags = headerFlags;
      return true;
    default: return false;
  }
}

bool rawForm(const PwInk* ink) { return (ink->flags & (kInkRawData1 | kInkRawData2)) != 0; }

// Loads point data in the form the ink's flags ask for. The points are taken whatever the
// ink's flags say about editing: a voided blob keeps its points.
int loadPointData(PwInk* ink, const uint8_t* data, size_t length) {
  const uint32_t n = static_cast<uint32_t>(length / 4);
  if (rawForm(ink)) {
    if (!PwReserveInkPoints(ink, n + 1)) return 0;
    for (uint32_t i = 0; i < n; ++i) {
      // Raw words are copied unchanged, connected bit included, so strokes need no markers; the
      // count is set only once all points are in place.
      ink->block[i].x = get16(data + 4 * i);
      ink->block[i].y = get16(data + 4 * i + 2);
    }
    ink->count = n;
    return 1;
  }
  if (!PwReserveInkPoints(ink, n)) return 0;
  bool start = true;
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t x = get16(data + 4 * i), y = get16(data + 4 * i + 2);
    // Either half equal to the marker ends the stroke. Several markers in a row act as one, and
    // the first point starts a stroke even when no marker precedes it.
    if (x == kBlobMarker || y == kBlobMarker) {
      start = true;
      continue;
    }
    if (!detail::addPoint(ink, PwWordToCoord(x), PwWordToCoord(y), !start)) return 0;
    start = false;
  }
  return 1;
}

std::vector<uint8_t> rawPointData(const PwInk* ink) {
  std::vector<uint8_t> out(static_cast<size_t>(ink->count) * 4);
  for (uint32_t i = 0; i < ink->count; ++i) {
    put16(out.data() + 4 * i, ink->block[i].x);
    put16(out.data() + 4 * i + 2, ink->block[i].y);
  }
  return out;
}

std::vector<uint8_t> pointData(const PwInk* ink) {
  return rawForm(ink) ? rawPointData(ink) : detail::buildMarkerForm(ink);
}

void writeHeader(uint8_t* out, const PwInk* ink, uint16_t dataLength) {
  std::memset(out, 0, kBlobHeaderSize);
  out[0] = 'M';
  out[1] = 'P';
  put16(out + 2, kBlobHeaderSize);
  put16(out + 4, dataLength);
  out[6] = 2;
  out[7] = static_cast<uint8_t>((ink->flags & kInkFlagMask) << 1);
  put16(out + 8, static_cast<uint32_t>(ink->width));
  put16(out + 10, static_cast<uint32_t>(ink->height));
  put16(out + 12, static_cast<uint32_t>(ink->resolutionX));
  put16(out + 14, static_cast<uint32_t>(ink->resolutionY));
}

int writeBlob(PwInk* ink, detail::InkIo& io) {
  std::vector<uint8_t> data;
  try {
    data = pointData(ink);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The header's length field has 16 bits: a larger ink cannot be written as a blob.
  if (data.size() > kMaxBlobData) return 0;
  const int64_t start = io.tell();
  if (start < 0) return 0;
  // A zeroed header holds the place, so the point data lands at offset 16. The real one follows
  // when it is known whether the data went out, which is why the target must be able to seek.
  uint8_t header[kBlobHeaderSize] = {};
  if (io.write(header, sizeof header) != sizeof header) return 0;
  // Marker entries go out one by one, raw points in chunks; a failed write ends the data and
  // leaves the header's data length at 0.
  const size_t chunk = rawForm(ink) ? kRawChunk : 4;
  uint16_t written = static_cast<uint16_t>(data.size());
  for (size_t at = 0; at < data.size(); at += chunk) {
    const size_t n = std::min(chunk, data.size() - at);
    if (io.write(data.data() + at, n) != n) {
      written = 0;
      break;
    }
  }
  writeHeader(header, ink, written);
  if (!io.seek(start)) return 0;
  return io.write(header, sizeof header) == sizeof header ? 1 : 0;
}

int readBlob(PwInk* ink, detail::InkIo& io) {
  const int64_t start = io.tell();
  uint8_t head[kBlobHeaderSize];
  const bool gotHeader = start >= 0 && io.read(head, 12) == 12;
  if (!gotHeader || head[0] != 'M' || head[1] != 'P') {
    // Go back over the bytes just read, as the packed loader needs the source from its beginning.
    // A source shorter than 12 bytes takes this way too.
    if (start < 0 || !io.seek(start)) return 0;
    return detail::loadPackedFrom(ink, io);
  }
  BlobHeader h = readHeader12(head);
  if (h.type > 2) return 0;
  if (h.type == 2) {
    if (io.read(head + 12, 4) != 4) return 0;
    h.resolutionX = get16(head + 12);
    h.resolutionY = get16(head + 14);
  }
  applyHeader(ink, h);
  // The offset counts from where the blob starts, not from the start of the file, so a blob may
  // lie behind other data.
  if (!io.seek(start + h.dataOffset)) return 0;
  std::vector<uint8_t> data;
  try {
    data.resize(h.dataLength);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  size_t got = 0;
  while (got < data.size()) {
    // A body of 600 bytes is read as 256, 256 and 88.
    const size_t n = std::min(kRawChunk, data.size() - got);
    if (io.read(data.data() + got, n) != n) {
      // The source ends before the point data the header announces.
      detail::clearForLoad(ink);
      return 0;
    }
    got += n;
  }
  return loadPointData(ink, data.data(), data.size());
}

}  // namespace

namespace detail {

std::vector<uint8_t> buildMarkerForm(const PwInk* ink) {
  std::vector<uint8_t> out;
  // Capacity only: strokes of 3 and 2 points need 5 + 2 = 7 entries, 28 bytes.
  const uint32_t starts = ink->count - PwCountInkPenDownPoints(ink);
  out.reserve((static_cast<size_t>(ink->count) + starts) * 4);
  auto entry = [&out](uint32_t x, uint32_t y) {
    uint8_t e[4];
    put16(e, x);
    put16(e + 2, y);
    out.insert(out.end(), e, e + 4);
  };
  for (uint32_t i = 0; i < ink->count; ++i) {
    const PwPoint& p = ink->block[i];
    if (!PwIsConnected(p)) entry(kBlobMarker, kBlobMarker);
    // Sign-extended from 15 to 16 bits, so the connected flag does not appear.
    entry(static_cast<uint16_t>(PwWordToCoord(p.x)), static_cast<uint16_t>(PwWordToCoord(p.y)));
  }
  return out;
}

}  // namespace detail

int PwLoadInk(PwInk* ink, const uint8_t* blob, uint16_t length) {
  if (!ink) {
    PwSetInkError(kInkErrorNoInk);
    return 0;
  }
  if (!blob) {
    PwSetInkError(kInkErrorNoBuffer);
    return 0;
  }
  if (length < 12) {
    PwSetInkError(kInkErrorTooSmall);
    return 0;
  }
  // The arguments are checked before this, so a null or short blob leaves the ink as it was, while
  // a refused "NC" blob leaves it cleared.
  detail::clearForLoad(ink);
  if (blob[0] == 'M' && blob[1] == 'P') return PwParseInkBlob(ink, blob, length);
  if (blob[0] == 'N' && blob[1] == 'C') return 0;
  return PwLoadPackedInk(ink, blob, length);
}

int PwParseInkBlob(PwInk* ink, const uint8_t* blob, uint16_t length) {
  if (!ink) {
    PwSetInkError(kInkErrorNoInk);
    return 0;
  }
  if (!blob) {
    PwSetInkError(kInkErrorNoBuffer);
    return 0;
  }
  if (length < 12) {
    PwSetInkError(kInkErrorTooSmall);
    return 0;
  }
  BlobHeader h = readHeader12(blob);
  if (h.type > 2) {
    PwSetInkError(kInkErrorBadType);
    return 0;
  }
  // Nothing is read beyond the blob: a type 2 header needs 16 bytes, and the point data must
  // lie inside the given length.
  if ((h.type == 2 && length < kBlobHeaderSize) ||
      static_cast<uint32_t>(h.dataOffset) + h.dataLength > length) {
    PwSetInkError(kInkErrorTooSmall);
    return 0;
  }
  if (h.type == 2) {
    h.resolutionX = get16(blob + 12);
    h.resolutionY = get16(blob + 14);
  }
  applyHeader(ink, h);
  // The points read before a failed allocation stay; the load itself reports the failure.
  if (!loadPointData(ink, blob + h.dataOffset, h.dataLength)) {
    PwSetInkError(kInkErrorNoMemory);
    return 0;
  }
  PwSetInkError(kInkErrorNone);
  return 1;
}

uint16_t PwStoreInkBlob(PwInk* ink, uint8_t* buffer, uint16_t bufferSize) {
  if (!buffer) {
    PwSetInkError(kInkErrorNoBuffer);
    return 0;
  }
  if (!ink) {
    PwSetInkError(kInkErrorNoInk);
    return 0;
  }
  if (bufferSize < kBlobHeaderSize) {
    PwSetInkError(kInkErrorTooSmall);
    return 0;
  }
  std::vector<uint8_t> data;
  try {
    data = pointData(ink);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The largest buffer, 65535 bytes, leaves 65519 for data, so at most 16379 entries of 4 bytes
  // fit. This bound also keeps the returned length within 16 bits.
  if (data.size() > static_cast<size_t>(bufferSize - kBlobHeaderSize)) return 0;
  writeHeader(buffer, ink, static_cast<uint16_t>(data.size()));
  std::copy(data.begin(), data.end(), buffer + kBlobHeaderSize);
  PwSetInkError(kInkErrorNone);
  return static_cast<uint16_t>(kBlobHeaderSize + data.size());
}

int PwWriteInkBlobStream(PwInk* ink, std::FILE* stream) {
  if (!ink || !stream) return 0;
  detail::StdioIo io(stream);
  return writeBlob(ink, io);
}

int PwWriteInkBlobHandle(PwInk* ink, PwFile* file) {
  if (!ink || !file) return 0;
  detail::HandleIo io(file);
  return writeBlob(ink, io);
}

int PwReadInkBlobStream(PwInk* ink, std::FILE* stream) {
  if (!ink) return 0;
  // Cleared before the stream is looked at, so a null stream still empties the ink.
  detail::clearForLoad(ink);
  if (!stream) return 0;
  detail::StdioIo io(stream);
  return readBlob(ink, io);
}

int PwReadInkBlobHandle(PwInk* ink, PwFile* file) {
  if (!ink) return 0;
  detail::clearForLoad(ink);
  if (!file) return 0;
  detail::HandleIo io(file);
  return readBlob(ink, io);
}

int PwSaveInkFile(PwInk* ink, const char* path) {
  PwFile* file = PwFileOpen(path, "wb+");
  if (!file) return 0;
  int ok = PwWriteInkBlobHandle(ink, file);
  PwFileClose(file);
  return ok;
}

int PwLoadInkFile(PwInk* ink, const char* path) {
  PwFile* file = PwFileOpen(path, "rb+");  // only the first letter counts: read-only
  // The ink keeps its content when the file can't be opened; once it is open, the reader clears
  // the ink first.
  if (!file) return 0;
  int ok = PwReadInkBlobHandle(ink, file);
  PwFileClose(file);
  return ok;
}

uint32_t PwLoadInkPackets(PwInk* ink, const uint8_t* packets, uint32_t length) {
  if (!ink || !packets) return 0;
  PwClearInk(ink);
  const int32_t w = PwGetScaledInkWidth(ink);
  const int32_t h = PwGetScaledInkHeight(ink);
  bool penWasDown = false;
  const uint32_t n = length / 5;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = packets + 5 * i;
    // Bytes 1 to 3 of 0x0A, 0x05, 0x03 give x = 1 * 128 + 5 = 133 and y = 2 * 128 + 3 = 259. Both
    // range from 0 to 1023; byte 4 is not used.
    const int32_t x = (((p[1] >> 3) & 7) << 7) | (p[2] & 0x7F);
    const int32_t y = ((p[1] & 7) << 7) | (p[3] & 0x7F);
    const bool down = (p[0] & 0x10) != 0;
    if (x < w && y < h) {
      if (down) PwAddInkPoint(ink, x, y, penWasDown ? 1 : 0);
      penWasDown = down;
    } else {
      // A position off the pad breaks the stroke, so the next pen-down point inside starts a new
      // one instead of a line across the gap.
      penWasDown = false;
    }
  }
  return n;
}

}  // namespace penware
