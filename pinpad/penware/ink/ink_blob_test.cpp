#include "pinpad/penware/ink/ink_blob.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pinpad/penware/ink/ink_test_support.h"
#include "platform/files.h"
#include "testing/temp_prefix.h"

namespace penware {
namespace {

using Bytes = std::vector<uint8_t>;
using test_support::P;
using test_support::points;

// Words are stored low byte first. After "MP" come the offset of the point data (16), its length
// (12), the type byte (2) and the flags (0), then 320, 240, 512 and 512. The data is a marker
// entry of two 0x4000 words, which opens the stroke, and the points (10, 20) and (30, 40): 16 + 12
// = 28 bytes.
const Bytes kOneStroke = {0x4D, 0x50, 0x10, 0x00, 0x0C, 0x00, 0x02, 0x00, 0x40, 0x01,
                          0xF0, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x40, 0x00, 0x40,
                          0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00};

// Offers the largest buffer a uint16_t size can express, then cuts it to the byte count returned.
// A refused store returns 0 and so yields an empty vector, which differs from every expected blob.
Bytes stored(PwInk* ink) {
  Bytes out(0xFFFF);
  out.resize(PwStoreInkBlob(ink, out.data(), static_cast<uint16_t>(out.size())));
  return out;
}

TEST(InkBlob, StoresOneStrokeByteForByte) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  PwAddInkPoint(ink.get(), 10, 20, 0);
  PwAddInkPoint(ink.get(), 30, 40, 1);
  EXPECT_EQ(stored(ink.get()), kOneStroke);
  EXPECT_EQ(PwGetInkError(), kInkErrorNone);
}

TEST(InkBlob, MpBlobRoundTripsToTheSameBytes) {
  const Bytes blobs[] = {
      kOneStroke,
      test_support::signatureBlob(),
      // raw point data, voided, smoothed and rescaled: the flags and the raw words come back
      {'M',  'P',  16,   0,    8,    0,    2,    0x3E, 0x40, 0x01, 0xF0, 0x00,
       0x00, 0x02, 0x00, 0x02, 0x05, 0x80, 0x06, 0x00, 0x09, 0x00, 0x09, 0x80},
      // voided, marker form: the cross of the void keeps its points
      {'M',  'P',  16,   0,    20,   0,    2,    0x02, 0x40, 0x01, 0xF0, 0x00,
       0x00, 0x02, 0x00, 0x02, 0x00, 0x40, 0x00, 0x40, 0,    0,    0,    0,
       0x40, 0x01, 0xF0, 0x00, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0xF0, 0x00},
  };
  // Each blob is loaded into a fresh ink and stored again. The header's own length and flags must
  // therefore decide which point form is written back.
  for (const Bytes& blob : blobs) {
    PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
    ASSERT_EQ(PwLoadInk(ink.get(), blob.data(), static_cast<uint16_t>(blob.size())), 1);
    EXPECT_EQ(stored(ink.get()), blob);
  }
}

TEST(InkBlob, HeaderTypesSetGeometry) {
  struct Case {
    uint8_t type;
    uint16_t w, h;
    uint8_t flags;
    int32_t width, height, rx, ry;
    uint8_t inkFlags;
  };
  // In the first case the width is stretched by the ratio of the type 1 resolutions: 1024 * 455 /
  // 273 = 1706 after truncation, which makes both resolutions 455. The 750 x 450 case keeps its
  // size and, with the same 0x10 flag byte, does not come out as smoothed.
  const Case cases[] = {
      {0, 1024, 1024, 0x10, 1706, 1024, 455, 455, kInkSmoothed},
      {0, 750, 450, 0x10, 750, 450, 200, 200, 0},
      {1, 1024, 1024, 0x20, 1024, 1024, 273, 455, 0},
  };
  for (const Case& c : cases) {
    Bytes blob = {'M',
                  'P',
                  12,
                  0,
                  0,
                  0,
                  c.type,
                  c.flags,
                  static_cast<uint8_t>(c.w),
                  static_cast<uint8_t>(c.w >> 8),
                  static_cast<uint8_t>(c.h),
                  static_cast<uint8_t>(c.h >> 8)};
    PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
    ASSERT_EQ(PwLoadInk(ink.get(), blob.data(), 12), 1);
    EXPECT_TRUE(PwIsInkEmpty(ink.get()));
    EXPECT_EQ(ink->width, c.width);
    EXPECT_EQ(ink->height, c.height);
    EXPECT_EQ(ink->resolutionX, c.rx);
    EXPECT_EQ(ink->resolutionY, c.ry);
    EXPECT_EQ(ink->flags, c.inkFlags);
  }
}

TEST(InkBlob, BadBlobsAreRefusedWithTheirErrorCode) {
  struct Case {
    const char* name;
    Bytes blob;
    uint16_t error;
    bool cleared = true;  // a blob shorter than 12 bytes is refused before the ink is cleared
  };
  Bytes beyond = kOneStroke;
  // The data starts at 16, so 13 bytes would end at 29 in a blob of 28.
  beyond[4] = 13;  // one byte more point data than the blob holds
  Bytes farOffset = kOneStroke;
  // The data would start at 240, far behind the last byte.
  farOffset[2] = 0xF0;
  Bytes badType = kOneStroke;
  badType[6] = 3;
  const Case cases[] = {
      {"short", Bytes(kOneStroke.begin(), kOneStroke.begin() + 11), kInkErrorTooSmall, false},
      {"type 2 without resolution", Bytes(kOneStroke.begin(), kOneStroke.begin() + 14),
       kInkErrorTooSmall},
      {"data beyond the end", beyond, kInkErrorTooSmall},
      {"offset beyond the end", farOffset, kInkErrorTooSmall},
      {"unknown type", badType, kInkErrorBadType},
  };
  for (const Case& c : cases) {
    PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
    // The ink starts with one point, so the emptiness check below shows whether the refused load
    // cleared it.
    PwAddInkPoint(ink.get(), 1, 1, 0);
    PwSetInkError(kInkErrorNone);
    EXPECT_EQ(PwLoadInk(ink.get(), c.blob.data(), static_cast<uint16_t>(c.blob.size())), 0)
        << c.name;
    EXPECT_EQ(PwGetInkError(), c.error) << c.name;
    EXPECT_EQ(PwIsInkEmpty(ink.get()), c.cleared ? 1 : 0) << c.name;
  }
  PwInkPtr ink(PwCreateInk(0, 0, 0, 0));
  // The ink is tested before the buffer and each has its own code, so callers can tell which
  // argument was null.
  EXPECT_EQ(PwLoadInk(nullptr, kOneStroke.data(), 28), 0);
  EXPECT_EQ(PwGetInkError(), kInkErrorNoInk);
  EXPECT_EQ(PwLoadInk(ink.get(), nullptr, 28), 0);
  EXPECT_EQ(PwGetInkError(), kInkErrorNoBuffer);
}

TEST(InkBlob, NcBlobGivesAnEmptyInkAndPackedStreamsLoad) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  PwAddInkPoint(ink.get(), 1, 1, 0);
  // This preset is also the code expected after the load: a return of 0 for an "NC" blob does not
  // reset the error to none.
  PwSetInkError(kInkErrorBadType);
  Bytes nc = {'N', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(PwLoadInk(ink.get(), nc.data(), 12), 0);
  EXPECT_EQ(PwGetInkError(), kInkErrorBadType);
  EXPECT_TRUE(PwIsInkEmpty(ink.get()));

  // The same eight leading bytes are loaded from a file further down and give the same three
  // points, so the four 0x90 bytes add none. They bring the length to the 12 bytes a memory blob
  // needs.
  Bytes packed = {0x11, 0xC4, 0xF2, 0xA0, 0x80, 0x32, 0x19, 0x66, 0x90, 0x90, 0x90, 0x90};
  EXPECT_EQ(PwLoadInk(ink.get(), packed.data(), 12), 1);
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{401, 199, 0}, {409, 199, 1}, {417, 199, 1}}));
}

TEST(InkBlob, MarkerFormLengthAndMarkers) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  for (int i = 0; i < 3; ++i) PwAddInkPoint(ink.get(), 10 + i, 10, i ? 1 : 0);
  for (int i = 0; i < 2; ++i) PwAddInkPoint(ink.get(), 50 + i, 50, i ? 1 : 0);
  const Bytes blob = stored(ink.get());
  // Five points and one marker for each of the two strokes make 7 entries of 4 bytes, 28 in all,
  // behind the 16-byte header.
  EXPECT_EQ(blob.size(), 44u);
  EXPECT_EQ(blob[4] | (blob[5] << 8), 28);

  // An entry whose y alone is 0x4000 is a marker too.
  Bytes half = {'M', 'P', 16, 0, 20, 0, 2, 0, 0x40, 0x01, 0xF0, 0x00, 0x00, 0x02, 0x00, 0x02, 1, 0,
                1,   0,   5,  0, 5,  0, 7, 0, 0x00, 0x40, 2,    0,    2,    0,    3,    0,    3, 0};
  // The data has no marker in front, yet its first point still starts a stroke. The entry (7,
  // 0x4000) adds no point; it makes (2, 2) the start of the next stroke.
  ASSERT_EQ(PwLoadInk(ink.get(), half.data(), static_cast<uint16_t>(half.size())), 1);
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{1, 1, 0}, {5, 5, 1}, {2, 2, 0}, {3, 3, 1}}));
}

TEST(InkBlob, StoreRefusesSmallBuffers) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  PwAddInkPoint(ink.get(), 10, 20, 0);
  PwAddInkPoint(ink.get(), 30, 40, 1);
  // One byte less than the 28 this ink needs.
  uint8_t buffer[27];
  PwSetInkError(kInkErrorNone);
  // 15 bytes cannot even hold the 16-byte header. That case sets a code, unlike the one below
  // where the header fits but the points do not.
  EXPECT_EQ(PwStoreInkBlob(ink.get(), buffer, 15), 0);
  EXPECT_EQ(PwGetInkError(), kInkErrorTooSmall);
  PwSetInkError(kInkErrorNoMemory);
  EXPECT_EQ(PwStoreInkBlob(ink.get(), buffer, 27), 0);  // the points do not fit: code unchanged
  EXPECT_EQ(PwGetInkError(), kInkErrorNoMemory);
  EXPECT_EQ(PwStoreInkBlob(ink.get(), nullptr, 100), 0);
  EXPECT_EQ(PwGetInkError(), kInkErrorNoBuffer);
  EXPECT_EQ(PwStoreInkBlob(nullptr, buffer, 27), 0);
  EXPECT_EQ(PwGetInkError(), kInkErrorNoInk);
}

TEST(InkBlob, FileRoundTripKeepsPointsGeometryAndFlags) {
  testing_support::TempPrefix prefix;
  const char* path = "C:\\sig\\ink.sig";
  ASSERT_TRUE(platform::createFolder("C:\\sig"));
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  PwAddInkPoint(ink.get(), 10, 20, 0);
  // A negative coordinate is included so that the sign must survive the trip through 16-bit words.
  PwAddInkPoint(ink.get(), -30, 40, 1);
  PwAddInkPoint(ink.get(), 70, 80, 0);
  PwAddInkPoint(ink.get(), 71, 81, 1);
  PwMarkInkSmoothed(ink.get());
  PwVoidInk(ink.get());
  ASSERT_EQ(PwSaveInkFile(ink.get(), path), 1);
  // The file holds the blob alone, with nothing before or after it. Both temporaries live until
  // the end of the full expression, so the data pointer stays valid while the string is built.
  EXPECT_EQ(prefix.readFile(path),
            std::string(reinterpret_cast<const char*>(stored(ink.get()).data()),
                        stored(ink.get()).size()));

  // Created with zero geometry, so the sizes checked below can come only from the file.
  PwInkPtr back(PwCreateInk(0, 0, 0, 0));
  ASSERT_EQ(PwLoadInkFile(back.get(), path), 1);
  EXPECT_EQ(points(back.get()), points(ink.get()));
  EXPECT_EQ(back->flags, ink->flags);
  EXPECT_EQ(back->width, 320);
  EXPECT_EQ(back->resolutionY, 512);

  EXPECT_EQ(PwLoadInkFile(back.get(), "C:\\sig\\missing.sig"), 0);
}

TEST(InkBlob, FileReadersRefuseTruncatedDataAndFallBackToPackedStreams) {
  testing_support::TempPrefix prefix;
  // The header still announces 12 bytes of points, but only 24 - 16 = 8 are left. No partial
  // stroke may remain in the ink.
  Bytes cut = kOneStroke;
  cut.resize(24);
  prefix.writeFile("C:\\cut.sig", std::string(cut.begin(), cut.end()));
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  EXPECT_EQ(PwLoadInkFile(ink.get(), "C:\\cut.sig"), 0);
  EXPECT_TRUE(PwIsInkEmpty(ink.get()));
  prefix.writeFile("C:\\head.sig", std::string(kOneStroke.begin(), kOneStroke.begin() + 14));
  EXPECT_EQ(PwLoadInkFile(ink.get(), "C:\\head.sig"), 0);  // type 2 needs its resolution words

  // Eight bytes are enough here, although a memory blob of that length is refused. None of them is
  // zero, so building the string from a literal keeps them all.
  const std::string packed = "\x11\xC4\xF2\xA0\x80\x32\x19\x66";
  prefix.writeFile("C:\\packed.sig", packed);
  EXPECT_EQ(PwLoadInkFile(ink.get(), "C:\\packed.sig"), 1);
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{401, 199, 0}, {409, 199, 1}, {417, 199, 1}}));
  EXPECT_TRUE(PwIsInkRescaled(ink.get()));
  // 512 * 375 / 100 = 1920: loading the packed stream replaces the width of 320 the ink was
  // created with.
  EXPECT_EQ(ink->width, 512 * 375 / 100);

  // A packed source longer than the readers take is refused.
  prefix.writeFile("C:\\huge.sig", packed + std::string(2 << 20, '\x90'));
  EXPECT_EQ(PwLoadInkFile(ink.get(), "C:\\huge.sig"), 0);
}

TEST(InkBlob, StreamWriterStartsAtTheCurrentPosition) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("lead", f);
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  PwAddInkPoint(ink.get(), 10, 20, 0);
  PwAddInkPoint(ink.get(), 30, 40, 1);
  ASSERT_EQ(PwWriteInkBlobStream(ink.get(), f), 1);
  // Going to the end makes ftell give the whole length, the four bytes of "lead" plus the 28-byte
  // blob.
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(std::ftell(f), 4 + 28);
  // The reader also starts at the current position, so "lead" must be skipped. C also requires a
  // reposition between writing and reading on one stream.
  std::fseek(f, 4, SEEK_SET);
  PwInkPtr back(PwCreateInk(0, 0, 0, 0));
  EXPECT_EQ(PwReadInkBlobStream(back.get(), f), 1);
  EXPECT_EQ(points(back.get()), points(ink.get()));
  std::fclose(f);
}

TEST(InkBlob, FileLayer) {
  testing_support::TempPrefix prefix;
  PwFile* w = PwFileOpen("C:\\layer.bin", "w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(PwFilePutString("abc", w), 3u);
  EXPECT_EQ(PwFilePutByte('d', w), 1u);
  // The result counts bytes, not items: two items of two bytes give 4. The position is then 3 + 1
  // + 4 = 8.
  EXPECT_EQ(PwFileWrite(w, "efgh", 2, 2), 4u);
  EXPECT_EQ(PwFileTell(w), 8);
  // Origin 0 counts from the start. Writing there replaces the "b" and leaves the bytes behind it
  // alone.
  EXPECT_EQ(PwFileSeek(w, 1, 0), 0);
  EXPECT_EQ(PwFilePutByte('B', w), 1u);
  EXPECT_EQ(PwFileClose(w), 0);
  EXPECT_EQ(prefix.readFile("C:\\layer.bin"), "aBcdefgh");

  PwFile* r = PwFileOpen("C:\\layer.bin", "rb+");
  ASSERT_NE(r, nullptr);
  char buf[4] = {};
  // Origin 2 counts from the end: 8 - 3 = 5, where "fgh" begins. The read asks for four bytes and
  // reports the three that exist.
  EXPECT_EQ(PwFileSeek(r, -3, 2), 0);
  EXPECT_EQ(PwFileRead(r, buf, 1, 4), 3u);
  EXPECT_EQ(std::string(buf, 3), "fgh");
  EXPECT_EQ(PwFileWrite(r, "x", 1, 1), 0u);  // read-only, whatever follows the r
  EXPECT_EQ(PwFileClose(r), 0);

  EXPECT_EQ(PwFileOpen("C:\\missing.bin", "r"), nullptr);
  ASSERT_TRUE(platform::createFolder("C:\\folder"));
  EXPECT_EQ(PwFileOpen("C:\\folder", "r"), nullptr);
}

TEST(InkBlob, PenPacketsInsideTheArea) {
  // Builds a five-byte packet. The first byte alone has bit 7 set and carries the pen state; the
  // second holds the upper three bits of x and y, the next two their lower seven. For x = 1022
  // these are 7 and 126, and 7 * 128 + 126 = 1022.
  auto packet = [](bool down, int x, int y) {
    return Bytes{static_cast<uint8_t>(down ? 0x90 : 0x80),
                 static_cast<uint8_t>(((x >> 7) & 7) << 3 | ((y >> 7) & 7)),
                 static_cast<uint8_t>(x & 0x7F), static_cast<uint8_t>(y & 0x7F), 0};
  };
  Bytes packets;
  for (const Bytes& p : {packet(true, 10, 10), packet(true, 1022, 20), packet(true, 1023, 30),
                         packet(true, 40, 40), packet(false, 50, 50), packet(true, 60, 60)})
    packets.insert(packets.end(), p.begin(), p.end());
  packets.push_back(0x90);  // part of a packet: not counted
  PwInkPtr ink(PwCreateInk(1023, 1024, 512, 512));
  // The result counts whole packets read, 31 / 5 = 6, including those that leave no point in the
  // ink.
  EXPECT_EQ(PwLoadInkPackets(ink.get(), packets.data(), static_cast<uint32_t>(packets.size())), 6u);
  // x = 1023 lies outside a width of 1023: the stroke ends there. (40, 40) starts a stroke
  // that gets no line, so the start at (60, 60) takes its place.
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{10, 10, 0}, {1022, 20, 1}, {60, 60, 0}}));
}

}  // namespace
}  // namespace penware
