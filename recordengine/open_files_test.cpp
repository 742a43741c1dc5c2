#include "recordengine/open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/clock.h"
#include "recordengine/test_support.h"

namespace recordengine {
namespace {

using testsupport::EngineTest;

class OpenFiles : public EngineTest {
 protected:
  void TearDown() override {
    SetBlockCacheSettleMilliseconds(2000);
    SetBlockCacheLimitBytes(kCacheLimitBytes);
    EngineTest::TearDown();
  }
  void SetUp() override {
    EngineTest::SetUp();
    fixtures::DataSet set;
    set.ttymap = {"WS01 12"};
    start(set);
    ASSERT_TRUE(Module().engine);
    std::string bytes;
    for (int i = 0; i < 4 * 512; ++i) bytes.push_back(static_cast<char>(i / 512 + '0'));
    prefix.writeFile("\\\\DATASRV\\KELLINK\\2\\DATA.BIN", bytes);
    prefix.writeFile("\\\\DATASRV\\KELLINK\\2\\.hidden", "x");
  }
  int16_t orb = -1;
};

TEST_F(OpenFiles, OpensOnceByPathInTheLinkRootOrFull) {
  std::string name = "DATA.BIN";
  auto f = OpenFile(name);
  ASSERT_TRUE(f);
  EXPECT_EQ(name, "\\\\DATASRV\\KELLINK\\2\\DATA.BIN");
  EXPECT_EQ(f->vbFileNumber, 1);
  std::string other = "\\\\datasrv\\kellink\\2\\data.bin";
  auto again = OpenFile(other);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->vbFileNumber, f->vbFileNumber);
  EXPECT_EQ(Module().openFiles->Count(), 1);
  for (std::string missing : {".hidden", "NONE.BIN", "*.BIN", "D?TA.BIN"})
    EXPECT_FALSE(OpenFile(missing)) << missing;
  EXPECT_ENGINE_ERROR(ReadFile(std::string("\\\\DATASRV\\KELLINK\\2\\NONE.BIN"), 1, 0, orb), 91);
  EXPECT_ENGINE_ERROR(WriteFile(std::string("\\\\DATASRV\\KELLINK\\2\\NONE.BIN"), "x", 0, orb), -10,
                      "iwriteFile", "OpenFile parameter is undefined");
  EXPECT_FALSE(std::filesystem::exists(prefix.host("\\\\DATASRV\\KELLINK\\2\\NONE.BIN")));
}

TEST_F(OpenFiles, BlocksBytesAndPositions) {
  std::string name = "DATA.BIN";
  auto f = OpenFile(name);
  std::string block = BlockReadFile(f, 3, orb);
  EXPECT_EQ(orb, 0);
  EXPECT_EQ(block, std::string(512, '3'));
  // Past the end of the file: zeros.
  std::string tail = ReadFile(f, 4, 4 * 512 - 2, orb);
  EXPECT_EQ(tail, std::string("33\0\0", 4));
  EXPECT_ENGINE_ERROR(ReadFile(f, 4, -1, orb), 63);
  EXPECT_ENGINE_ERROR(ReadFile(f, -4, 0, orb), 5);

  WriteFile(f, "ab", 100, orb);
  EXPECT_EQ(f->Position, 100);
  WriteFile(f, "cd", -1, orb);  // a local write does not advance Position
  EXPECT_EQ(ReadFile(f, 3, 100, orb), "cd0");
  BlockWriteFile(f, 5, "end", orb);
  EXPECT_EQ(ReadFile(f, 3, 5 * 512, orb), "end");
}

TEST_F(OpenFiles, CloseFreesTheNumberAndTheTableClosesTheRest) {
  std::string a = "DATA.BIN";
  auto f = OpenFile(a);
  CloseFile(f);
  EXPECT_FALSE(f->handle->isOpen());
  EXPECT_EQ(Module().openFiles->Count(), 0);
  EXPECT_ENGINE_ERROR(ReadFile(f, 1, 0, orb), 52);
  auto reopened = OpenFile(a);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->vbFileNumber, 1);
  CloseFile(std::string("\\\\DATASRV\\KELLINK\\2\\DATA.BIN"));
  EXPECT_EQ(Module().openFiles->Count(), 0);
  auto kept = OpenFile(a);
  ReleaseEngine();
  EXPECT_FALSE(kept->handle->isOpen());
}

TEST_F(OpenFiles, AFileNumberIsFreeAgainWhenNothingHoldsTheFile) {
  ReleaseEngine();  // no table keeps the files
  for (int i = 0; i < 300; ++i) {
    std::string name = "\\\\DATASRV\\KELLINK\\2\\DATA.BIN";
    auto f = OpenFile(name);
    ASSERT_TRUE(f) << i;
    EXPECT_EQ(f->vbFileNumber, 1);
  }
}

TEST_F(OpenFiles, ReadOnlyFilesAreReadButNotWritten) {
  const auto host = prefix.host("\\\\DATASRV\\KELLINK\\2\\DATA.BIN");
  std::filesystem::permissions(host, std::filesystem::perms::owner_read);
  std::string name = "DATA.BIN";
  auto f = OpenFile(name);
  ASSERT_TRUE(f);
  EXPECT_EQ(ReadFile(f, 1, 0, orb), "0");
  if (geteuid() != 0) EXPECT_ENGINE_ERROR(WriteFile(f, "x", 0, orb), 75);
}

TEST_F(OpenFiles, EngineClockIsTheWorkstationsLocalTime) {
  testsupport::SetClock(1999, 12, 31);
  EXPECT_EQ(Now(), EngineDate::fromYmd(1999, 12, 31, 12));
  EXPECT_EQ(Sys(1), 31);
  EXPECT_EQ(Sys(2), 12);
  EXPECT_EQ(Sys(3), 1999);
  EXPECT_EQ(Sys(28), 123199);
  EXPECT_EQ(Sys(128), 991231);
  EXPECT_EQ(Sys(152), 11688);
  EXPECT_EQ(Sys(99), 0);
  platform::setNowForTest(std::nullopt);
}

// The block cache keeps pages between operations only once no write can leave the file's stamps
// as they are, and the next operation after another process's write reads the file again.
TEST_F(OpenFiles, KeptPagesGiveWayToAnotherProcessesWrite) {
  std::string name = "DATA.BIN";
  auto f = OpenFile(name);
  ASSERT_TRUE(f->handle->keepsPagesBetweenOperations()) << "the test's files lie on a local disk";
  const std::string host = prefix.host("\\\\DATASRV\\KELLINK\\2\\DATA.BIN").string();
  const BlockCacheStatistics& stats = BlockCacheStats();
  auto readsOf = [&](auto&& operation) {
    const uint64_t before = stats.pageReads;
    operation();
    return stats.pageReads - before;
  };
  // Stamps the clock has not passed (a modification time ahead of it): a write now could leave
  // them as they are, so every operation reads again.
  struct timespec ahead[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 3600, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), ahead, 0), 0);
  EXPECT_EQ(readsOf([&] { EXPECT_EQ(BlockReadFile(f, 1, orb), std::string(512, '1')); }), 1u);
  EXPECT_EQ(readsOf([&] { EXPECT_EQ(BlockReadFile(f, 1, orb), std::string(512, '1')); }), 1u);
  // Stamps the clock has passed: read once more (they changed), then kept, with no wait.
  struct timespec behind[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), behind, 0), 0);
  testsupport::WaitForTheClockToPass(host);
  EXPECT_EQ(readsOf([&] { BlockReadFile(f, 1, orb); }), 1u);
  EXPECT_EQ(readsOf([&] { EXPECT_EQ(BlockReadFile(f, 2, orb), std::string(512, '2')); }), 0u);

  // Another process writes in place: same size, only the time stamps change.
  const pid_t child = fork();
  if (child == 0) {
    const int fd = ::open(host.c_str(), O_WRONLY);
    _exit(fd >= 0 && ::pwrite(fd, "XY", 2, 512) == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(f, 3, 512, orb), "XY1");
}

TEST_F(OpenFiles, KeptPagesStayWithinTheirLimit) {
  SetBlockCacheSettleMilliseconds(0);
  const std::string path = "\\\\DATASRV\\KELLINK\\2\\BIG.BIN";
  prefix.writeFile(path, "");
  std::filesystem::resize_file(prefix.host(path), kCacheLimitBytes + (8u << 20));
  std::string name = path;
  auto f = OpenFile(name);
  ASSERT_TRUE(f);
  for (int pass = 0; pass < 2; ++pass)
    for (int64_t at = 0; at < static_cast<int64_t>(kCacheLimitBytes + (8u << 20));
         at += kCachePageSize) {
      ReadFile(f, 1, at, orb);
      ASSERT_LE(BlockCacheStats().bytesKept, kCacheLimitBytes);
    }
}

// A file of `pages` pages, each filled with the letter of its number ('a' for page 0), opened once
// no write can leave its stamps as they are, so that pages are kept from one operation to the
// next; page 0 is read and kept.
std::shared_ptr<cOpenFile> settledFileOfPages(testing_support::TempPrefix& prefix, const char* name,
                                              int pages) {
  std::string bytes;
  for (int p = 0; p < pages; ++p) bytes.append(kCachePageSize, static_cast<char>('a' + p % 26));
  std::string path = std::string("\\\\DATASRV\\KELLINK\\2\\") + name;
  prefix.writeFile(path, bytes);
  testsupport::WaitForTheClockToPass(prefix.host(path).string());
  auto f = OpenFile(path);
  int16_t orb = 0;
  ReadFile(f, 1, 0, orb);
  return f;
}

// Past its limit the cache lets go of the page used least recently: a page used at every step
// (an index's root) stays while the pages of a long pass through the file come and go.
TEST_F(OpenFiles, ThePageUsedLeastRecentlyGivesWay) {
  SetBlockCacheLimitBytes(8 * kCachePageSize);
  auto f = settledFileOfPages(prefix, "PAGES.BIN", 64);
  ASSERT_TRUE(f);
  const BlockCacheStatistics& stats = BlockCacheStats();
  auto pageOf = [&](int p) {
    return ReadFile(f, 1, static_cast<int64_t>(p) * kCachePageSize, orb);
  };
  const uint64_t before = stats.pageReads;
  for (int pass = 0; pass < 3; ++pass)
    for (int p = 1; p < 64; ++p) {
      EXPECT_EQ(pageOf(0), "a");
      EXPECT_EQ(pageOf(p), std::string(1, static_cast<char>('a' + p % 26)));
      ASSERT_LE(stats.bytesKept, 8 * kCachePageSize);
    }
  // Page 0 was read once, before; every other page once a pass.
  EXPECT_EQ(stats.pageReads - before, 3u * 63u);

  // The order of use decides, not the order of reading: of pages 10..17 (all kept), 10 is used
  // again, so the next page read takes the place of 11.
  for (int p = 10; p < 18; ++p) pageOf(p);
  pageOf(10);
  pageOf(20);
  const auto readsOf = [&](int p) {
    const uint64_t at = stats.pageReads;
    pageOf(p);
    return stats.pageReads - at;
  };
  EXPECT_EQ(readsOf(10), 0u);
  EXPECT_EQ(readsOf(11), 1u);
}

// One budget for every open file: the pages of a file not used for a while give way to another
// file's, and a smaller limit takes effect at once.
TEST_F(OpenFiles, OneLimitForEveryFile) {
  SetBlockCacheLimitBytes(6 * kCachePageSize);
  auto first = settledFileOfPages(prefix, "ONE.BIN", 4);
  auto second = settledFileOfPages(prefix, "TWO.BIN", 8);
  const BlockCacheStatistics& stats = BlockCacheStats();
  auto reads = [&](const std::shared_ptr<cOpenFile>& f, int from, int to) {
    const uint64_t at = stats.pageReads;
    for (int p = from; p < to; ++p) ReadFile(f, 1, static_cast<int64_t>(p) * kCachePageSize, orb);
    return stats.pageReads - at;
  };
  EXPECT_EQ(reads(first, 0, 4), 3u);   // page 0 is kept from before
  EXPECT_EQ(reads(second, 1, 3), 2u);  // the sixth page fits; the seventh takes the second's 0
  EXPECT_EQ(reads(second, 0, 1), 1u);  // and takes the first file's 0 in its turn
  EXPECT_EQ(reads(first, 1, 2), 0u);
  EXPECT_EQ(reads(first, 0, 1), 1u);  // which takes the first file's 2
  EXPECT_EQ(stats.bytesKept, 6 * kCachePageSize);
  // A smaller limit keeps the pages used last: the first file's 1 and 0.
  SetBlockCacheLimitBytes(2 * kCachePageSize);
  EXPECT_EQ(stats.bytesKept, 2 * kCachePageSize);
  EXPECT_EQ(reads(first, 0, 2), 0u);
  EXPECT_EQ(reads(second, 0, 1), 1u);
  SetBlockCacheLimitBytes(0);
  EXPECT_EQ(stats.bytesKept, 0u);
  EXPECT_EQ(ReadFile(second, 1, 7 * kCachePageSize, orb), "h");
  EXPECT_EQ(stats.bytesKept, 0u);
}

}  // namespace
}  // namespace recordengine
