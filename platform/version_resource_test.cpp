// Version records in our binaries, read back through the platform's version functions.
#include "platform/version_resource.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "testing/temp_prefix.h"
#include "testing/version_stamp.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// Language and code page keep their defaults, 0x0409 and 1252 (0x04e4), which is why the queries
// below name the table 040904e4. The file and product versions differ, so a mix-up of the two
// would show.
VersionRecord SampleRecord() {
  VersionRecord r;
  r.fileVersion = {5, 1, 12, 19};
  r.productVersion = {5, 1, 0, 0};
  // CompanyName stays first because the restamping test looks at strings.front(). The empty
  // Comments text separates a key with an empty value from a missing key.
  r.strings = {{"CompanyName", "Corvane"}, {"FileVersion", "5.1.12.19"}, {"Comments", ""}};
  return r;
}

// Asks for the size first, since the buffer must exist before the copy. Gives an empty string when
// either call fails; DecodeVersionRecord turns that into nothing, so callers can pass the result
// straight on.
std::string ReadData(const std::string& file) {
  uint32_t handle = 0;
  uint32_t size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  std::string block(size, '\0');
  // The size test comes first so that a failed size call leaves its own reason in
  // versionLastError() instead of a second call replacing it.
  if (size == 0 || !GetFileVersionInfoA(file.c_str(), handle, size, block.data())) return {};
  return block;
}

class VersionResource : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (prefix.root() / name).string(); }
  testing_support::TempPrefix prefix;
  const std::string helper = KEL_PROCESS_HELPER;
};

TEST_F(VersionResource, AStampedProgramGivesItsRecordBackAndStillRuns) {
  const std::string copy = Path("stamped");
  ASSERT_TRUE(testing_support::CopyWithVersionRecord(helper, copy, SampleRecord()));
  std::string block = ReadData(copy);
  ASSERT_FALSE(block.empty()) << versionLastError();

  void* value = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(FixedFileInfo));
  FixedFileInfo fixed;
  // The value is a pointer into the block, so the block must outlive it; copying the bytes out
  // avoids relying on their alignment.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, kFixedFileInfoSignature);
  // The first number of each pair goes into the high word: 5.1 packs to 0x00050001 and 12.19 to
  // 0x000C0013.
  EXPECT_EQ(fixed.dwFileVersionMS, (5u << 16) | 1u);
  EXPECT_EQ(fixed.dwFileVersionLS, (12u << 16) | 19u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);

  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  uint16_t translation[2];
  std::memcpy(translation, value, sizeof translation);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1252);

  ASSERT_TRUE(
      VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\CompanyName", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Corvane");
  // Seven letters and the closing NUL.
  EXPECT_EQ(length, 8u);
  ASSERT_TRUE(
      VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\fileversion", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "5.1.12.19");
  ASSERT_TRUE(
      VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\Comments", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "");
  // Three misses: a key the record lacks, another language and code page, and a path without the
  // backslash between table and key.
  EXPECT_FALSE(
      VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\ProductName", &value, &length));
  EXPECT_FALSE(
      VerQueryValueA(block.data(), "\\StringFileInfo\\040704b0\\CompanyName", &value, &length));
  EXPECT_FALSE(
      VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4CompanyName", &value, &length));

  // Restamping replaces the record; the copy is still the program it was.
  std::string again = Path("restamped");
  ASSERT_TRUE(testing_support::CopyWithFileVersion(copy, again, "6.0.0.1"));
  auto record = DecodeVersionRecord(ReadData(again));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->fileVersion, (std::array<uint16_t, 4>{6, 0, 0, 1}));
  EXPECT_EQ(record->strings.front(),
            (std::pair<std::string, std::string>{"CompanyName", "Corvane"}));
  std::string arg = "exit:7";
  char* argv[] = {again.data(), arg.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, again.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit status means something only after a normal exit, so WIFEXITED is tested first. The 7
  // comes from the argument exit:7, which shows that the program's own code ran.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

TEST_F(VersionResource, FilesWithoutReadableDataSayWhy) {
  std::ofstream(Path("text.txt")) << "not a program\n";
  fs::create_directory(Path("folder"));
  // An empty version text makes a copy without a record, hence kErrorResourceTypeNotFound for it
  // below.
  ASSERT_TRUE(testing_support::CopyWithFileVersion(helper, Path("bare"), ""));
  std::string broken = EncodeVersionRecord(SampleRecord());
  broken[broken.size() - 1] = 'x';  // the last text loses its NUL
  ASSERT_TRUE(testing_support::CopyWithVersionBlock(helper, Path("broken"), broken));

  struct Case {
    std::string file;
    bool hasSize;
    uint32_t
        error;  // after GetFileVersionInfoSizeA, or after GetFileVersionInfoA when there is a size
  } cases[] = {
      {Path("missing"), false, kErrorFileNotFound},
      {Path("text.txt"), false, kErrorResourceDataNotFound},
      {Path("folder"), false, kErrorAccessDenied},
      {Path("bare"), false, kErrorResourceTypeNotFound},
      {helper, false, kErrorResourceTypeNotFound},
      {Path("broken"), true, kErrorInvalidData},
  };
  // versionLastError() is read last, so it reports the latest call: for the broken file the size
  // call succeeds and the copy then fails with kErrorInvalidData.
  for (const Case& c : cases) {
    uint32_t handle = 0;
    uint32_t size = GetFileVersionInfoSizeA(c.file.c_str(), &handle);
    EXPECT_EQ(size > 0, c.hasSize) << c.file;
    if (size > 0) {
      std::string block(size, '\0');
      EXPECT_FALSE(GetFileVersionInfoA(c.file.c_str(), handle, size, block.data())) << c.file;
    }
    EXPECT_EQ(versionLastError(), c.error) << c.file;
  }
}

// Opening a FIFO for reading normally blocks until a writer opens it, and here none does. The call
// runs on its own thread so the wait can be limited to ten seconds. Error codes are kept per
// thread, so the test checks only the returned size.
TEST_F(VersionResource, AFifoInPlaceOfAProgramIsRefusedWithoutWaiting) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto size = std::async(std::launch::async,
                         [&] { return GetFileVersionInfoSizeA(fifo.c_str(), nullptr); });
  ASSERT_EQ(size.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(size.get(), 0u);
}

TEST_F(VersionResource, AWindowsPathIsReadThroughThePrefix) {
  fs::create_directories(prefix.host("C:\\KEL"));
  ASSERT_TRUE(testing_support::CopyWithFileVersion(
      helper, prefix.host("C:\\KEL\\Server.exe").string(), "5.1.1.0"));
  // The letter case differs from the created path in drive, folder and file name, so the lookup
  // must ignore it.
  EXPECT_GT(GetFileVersionInfoSizeA("c:\\kel\\server.EXE", nullptr), 0u);
}

// Small hand-made images of both word sizes and byte orders (the fuzz seeds).
TEST(VersionImages, TheRecordIsFoundInElf32And64OfEitherByteOrder) {
  const fs::path seeds = KEL_VERSION_SEEDS;
  struct Case {
    const char* file;
    std::array<uint16_t, 4> version;
  } cases[] = {{"elf64_le", {2, 1, 0, 0}}, {"elf32_be", {5, 1, 12, 19}}};
  for (const Case& c : cases) {
    auto record = DecodeVersionRecord(ReadData((seeds / c.file).string()));
    ASSERT_TRUE(record) << c.file;
    EXPECT_EQ(record->fileVersion, c.version) << c.file;
  }
  EXPECT_EQ(GetFileVersionInfoSizeA((seeds / "elf64_no_record").c_str(), nullptr), 0u);
  EXPECT_EQ(versionLastError(), kErrorResourceTypeNotFound);
}

// Every single damaged byte of a small image is read safely: the record is found only where the
// note is intact, and what is found is the bytes the image holds there.
TEST(VersionImages, EveryDamagedByteOfAnImageIsReadSafely) {
  std::ifstream in(fs::path(KEL_VERSION_SEEDS) / "elf64_le", std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(image.empty());
  for (std::size_t at = 0; at < image.size(); ++at) {
    // The three values are zero, the largest positive signed byte and all bits set, so sizes and
    // offsets can become tiny or huge. Where the byte already has the value the image stays
    // intact, as with 0x7f at the first byte of an ELF file.
    for (char value : {'\x00', '\x7f', '\xff'}) {
      std::string damaged = image;
      damaged[at] = value;
      ImageReader read = [&](uint64_t offset, std::size_t length, char* out) {
        // Compares by subtraction because offset + length could wrap: offset 2^64 - 1 with length
        // 2 would add up to 1 and pass. The first test keeps the subtraction from going below
        // zero.
        if (offset > damaged.size() || length > damaged.size() - offset) return false;
        std::memcpy(out, damaged.data() + offset, length);
        return true;
      };
      std::string block;
      if (FindVersionData(read, damaged.size(), block) == VersionLookup::Found) {
        EXPECT_NE(damaged.find(block), std::string::npos) << at;
      }
    }
  }
}

TEST(VersionRecordCodec, RoundTripsAndRejectsEveryDamagedBlock) {
  std::string block = EncodeVersionRecord(SampleRecord());
  auto back = DecodeVersionRecord(block);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fileVersion, SampleRecord().fileVersion);
  EXPECT_EQ(back->productVersion, SampleRecord().productVersion);
  EXPECT_EQ(back->strings, SampleRecord().strings);
  // Any shortening breaks the stated total, and so does a total that claims more.
  for (std::size_t n = 0; n < block.size(); ++n)
    EXPECT_FALSE(DecodeVersionRecord(block.substr(0, n))) << n;
  std::string longer = block + "xxxx";
  EXPECT_FALSE(DecodeVersionRecord(longer));
  std::string badCount = block;
  // Offset 64 holds the low byte of the little-endian string count; the sample has 3 strings, so 9
  // asks for six that are not there.
  badCount[68 - 4] = 9;  // more strings than there are
  EXPECT_FALSE(DecodeVersionRecord(badCount));
}

// The limits are on form as well as value: 65535 passes and 65536 does not, and 000001 is refused
// although its value is 1.
TEST(VersionNumbers, OnlyFourNumbersUpTo65535Parse) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"2.1.0.0", true},      {"65535.0.0.65535", true},
               {"65536.0.0.0", false}, {"1.2.3", false},
               {"1.2.3.4.5", false},   {"1.2.3.", false},
               {"a.b.c.d", false},     {"", false},
               {"1..2.3", false},      {" 1.2.3.4", false},
               {"-1.2.3.4", false},    {"000001.0.0.0", false}};
  for (const Case& c : cases) EXPECT_EQ(ParseVersionNumbers(c.text).has_value(), c.ok) << c.text;
}

}  // namespace
}  // namespace platform
