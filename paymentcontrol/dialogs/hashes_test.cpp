/*
 * Compares digests with fixed expected values, first for streams in memory and then for files
 * under a temporary prefix addressed by Windows paths. The cases keep two results apart: data of
 * zero length has a real digest, while a missing file, a folder or a broken stream gives an empty
 * string.
 */
#include "paymentcontrol/dialogs/hashes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

// Published test vectors, and data of one and more read blocks.
TEST(Hashes, KnownDigestsInLowerCaseHex) {
  struct Case {
    std::string data;
    bool sha1;
    const char* digest;
  };
  const Case cases[] = {
      {"", true, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"", false, "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", true, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abc", false, "900150983cd24fb0d6963f7d28e17f72"},
      {std::string(1000000, 'a'), true, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // Exactly one read block, and two: a lost, doubled or short last block would show.
      {std::string(10240, 'a'), true, "35f7ea75845f4ee55440b2e9489702882a7cf458"},
      {std::string(20480, 'a'), true, "65cac322932b523d3c4286c063fd951bd34e07d1"},
  };
  for (const Case& c : cases) {
    std::istringstream stream(c.data);
    // Prints the size and not the data, which runs to a million characters in one case.
    EXPECT_EQ(HashStream(stream, c.sha1), c.digest) << c.data.size() << " bytes";
  }
}

TEST(Hashes, FilesHashAsTheirBytesAndAMissingFileGivesNothing) {
  testing_support::TempPrefix prefix;
  prefix.writeFile("C:\\Tollbrook\\empty.bin", "");
  prefix.writeFile("C:\\Tollbrook\\abc.bin", "abc");
  EXPECT_EQ(HashFile("C:\\Tollbrook\\abc.bin", true), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(HashFile("C:\\Tollbrook\\abc.bin", false), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(HashFile("C:\\Tollbrook\\empty.bin", true), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(HashFile("C:\\Tollbrook\\missing.bin", true), "");
  EXPECT_EQ(HashFile("C:\\Tollbrook", true), "");  // a folder
}

TEST(Hashes, AStreamThatFailsGivesNothing) {
  std::istringstream stream("abc");
  // With badbit set beforehand the read delivers nothing. Without the bad() check in HashStream
  // the zero count would end the loop normally and yield the digest of no data.
  stream.setstate(std::ios::badbit);
  EXPECT_EQ(HashStream(stream, true), "");
}

}  // namespace
}  // namespace paymentcontrol
