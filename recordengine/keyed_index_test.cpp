#include "recordengine/keyed_index.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "recordengine/engine_error.h"
#include "recordengine/test_support.h"

namespace recordengine {
namespace {

using fixtures::DataSet;
using fixtures::IndexImage;
using fixtures::LinksEntry;
using testsupport::EngineTest;
using testsupport::Record;

using Keys = std::vector<std::pair<std::string, int32_t>>;

std::string keyOf(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "K%04d", i * 2);  // even numbers, so odd ones fall between
  return std::string(text, 5) + '\0';
}

class KeyedIndex : public EngineTest {
 protected:
  // Three indexes in one container, the first after an unused block: SMALL (AB, AC, AD in one
  // leaf, key length 2), BIG (200 keys of 6 bytes, three entries a node: five levels), EMPTY
  // (made by InitFile), and a record file RECL.
  void SetUp() override {
    EngineTest::SetUp();
    DataSet set;
    set.ttymap = {"WS01 12"};
    for (const char* name : {"SMALL", "BIG", "EMPTY", "RECL", "DAMAGED"})
      set.links.push_back(LinksEntry(std::string(":2:") + name, "RES:IDX.RS"));
    set.resolutionFile = "RES:IDX.RS";
    set.container.add("UNUSED", 'L', 512, 0, std::string(512, '\0'));
    const std::string small = IndexImage(2, {{"AB", 11}, {"AC", 12}, {"AD", 13}});
    set.container.add("SMALL", 'I', 0, static_cast<int32_t>(small.size() / 512 - 1), small);
    for (int i = 0; i < 200; ++i) big.push_back({keyOf(i), 1000 + i});
    const std::string bigImage = IndexImage(6, big, 3);
    set.container.add("BIG", 'I', 0, static_cast<int32_t>(bigImage.size() / 512 - 1), bigImage);
    set.container.add("EMPTY", 'I', 0, 4, std::string(5 * 512, '\0'));
    set.container.add("RECL", 'L', 10, 3, std::string(512, '\x55'));
    start(set);
    ASSERT_TRUE(Module().engine);
  }

  Keys big;
  std::string buff, key;
  int32_t rec = 0;
  int16_t orb = -1;
};

TEST(KeyCompare, UnsignedBytesAndPrefixFirst) {
  EXPECT_LT(KeyCompare("AB", "AC"), 0);
  EXPECT_GT(KeyCompare("\xFF", "A"), 0);
  EXPECT_LT(KeyCompare("AB", "ABC"), 0);
  EXPECT_EQ(KeyCompare("AB", "AB"), 0);
}

TEST_F(KeyedIndex, InitFileWritesAnEmptyIndex) {
  InitFile(std::string("EMPTY"), 6, 0, 100, orb);
  auto lf = LogicalOpen("EMPTY");
  std::string header = BlockReadFile(lf->OpenFile, lf->Position, orb);
  EXPECT_EQ(Unpack("C", header, 1), 10);
  EXPECT_EQ(Unpack("C", header, 3), 50);
  EXPECT_EQ(Unpack("C", header, 5), 4);
  EXPECT_EQ(Unpack("C", header, 7), 2);
  EXPECT_EQ(Unpack("C", header, 9), 1);
  EXPECT_EQ(Unpack("C", header, 11), 50);
  EXPECT_EQ(header.substr(16), std::string(496, '\0'));
  InitFile(lf, 6, 1, 80, orb);
  header = BlockReadFile(lf->OpenFile, lf->Position, orb);
  EXPECT_EQ(Unpack("C", header, 11), 0);
  EXPECT_EQ(Unpack("C", header, 13), 1);

  EXPECT_EQ(KLength(lf, orb), 6);
  EXPECT_EQ(KCount(lf, orb), 0);
  key = "ABC";
  KFind(lf, buff, key, rec, orb);
  EXPECT_EQ(rec, 0);
  EXPECT_EQ(key, std::string(6, '\xFF'));
  EXPECT_EQ(buff.size(), kCursorSize);
  KNext(lf, buff, key, rec, orb);
  EXPECT_EQ(rec, 0);
  KLast(lf, buff, key, rec, orb);
  EXPECT_EQ(rec, 0);
  EXPECT_ENGINE_ERROR(InitFile(lf, 505, 0, 100, orb), 5);
}

TEST_F(KeyedIndex, InitFileWritesAnEmptyRecordFile) {
  InitFile(std::string("RECL"), 0, 0, 0, orb);
  auto lf = LogicalOpen("RECL");
  std::string header = ReadFile(lf->OpenFile, 16, lf->StartOffset(), orb);
  EXPECT_EQ(Unpack("J", header, 1), -2);
  EXPECT_EQ(Unpack("L", header, 3), -1);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(LreadFile(lf, r, orb), std::string(10, '\0'));
}

TEST_F(KeyedIndex, FindsExactOrNextGreater) {
  struct {
    std::string key;
    int32_t rec;
    std::string keyAfter;
  } cases[] = {
      {"AC", 12, "AC"},      {std::string("AB\0", 3), 11, "AB"},
      {"AA", -11, "AB"},     {"A", -11, "AB"},
      {"ACZ", 12, "AC"},     {std::string("AC\x01", 3), 12, "AC"},
      {"AE", 0, "\xFF\xFF"},
  };
  for (const auto& c : cases) {
    key = c.key;
    buff.clear();
    KFind(std::string("SMALL"), buff, key, rec, orb);
    EXPECT_EQ(rec, c.rec) << c.key;
    EXPECT_EQ(key, c.keyAfter) << c.key;
  }
  EXPECT_EQ(KLength(std::string("SMALL"), orb), 2);
  EXPECT_EQ(KCount(std::string("SMALL"), orb), 3);
}

TEST_F(KeyedIndex, EveryKeyOfADeepTreeIsFound) {
  for (int i = 0; i < 200; ++i) {
    key = keyOf(i);
    KFind(std::string("BIG"), buff, key, rec, orb);
    ASSERT_EQ(rec, 1000 + i) << i;
    EXPECT_GE(static_cast<uint8_t>(buff[17]), 4);  // depth
    std::string between = keyOf(i);
    between[4] += 1;
    KFind(std::string("BIG"), buff, between, rec, orb);
    if (i < 199) {
      ASSERT_EQ(rec, -(1001 + i)) << i;
      EXPECT_EQ(between, keyOf(i + 1));
    } else {
      EXPECT_EQ(rec, 0);
    }
  }
  EXPECT_EQ(KCount(std::string("BIG"), orb), 200);
  EXPECT_EQ(KLength(std::string("BIG"), orb), 6);  // wherever the index starts
}

TEST_F(KeyedIndex, WalksForwardAndBackInKeyOrder) {
  auto lf = LogicalOpen("BIG");
  key = std::string(6, '\0');
  KFind(lf, buff, key, rec, orb);
  EXPECT_EQ(rec, -1000);
  std::vector<int32_t> seen{-rec};
  for (;;) {
    KNext(lf, buff, key, rec, orb);
    if (rec == 0) break;
    seen.push_back(rec);
  }
  ASSERT_EQ(seen.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1000 + i);
  EXPECT_EQ(key, std::string(6, '\xFF'));  // the high key, with Rec 0
  const std::string atEnd = buff;
  KNext(lf, buff, key, rec, orb);
  EXPECT_EQ(rec, 0);
  EXPECT_EQ(buff, atEnd);

  KLast(lf, buff, key, rec, orb);
  EXPECT_EQ(rec, 1199);
  EXPECT_EQ(key, keyOf(199));
  std::vector<int32_t> back{rec};
  for (;;) {
    KPrev(lf, buff, key, rec, orb);
    if (rec == 0) break;
    back.push_back(rec);
  }
  ASSERT_EQ(back.size(), 200u);
  EXPECT_TRUE(std::is_sorted(back.rbegin(), back.rend()));
  // Before the first key: Rec 0, cursor and key unchanged.
  const std::string atStart = buff;
  EXPECT_EQ(key, keyOf(0));
  KPrev(lf, buff, key, rec, orb);
  EXPECT_EQ(rec, 0);
  EXPECT_EQ(buff, atStart);
  EXPECT_EQ(key, keyOf(0));
  // Forward again from there.
  KNext(lf, buff, key, rec, orb);
  EXPECT_EQ(rec, 1001);
}

// Damaged indexes: each gives an engine error or the out-of-range message, never a crash or a
// walk without end.
TEST_F(KeyedIndex, DamagedIndexesAreErrors) {
  auto lf = LogicalOpen("SMALL");
  auto open = lf->OpenFile;
  const std::string good = ReadFile(open, 2 * 512, lf->StartOffset(), orb);
  struct Damage {
    const char* what;
    size_t offset;  // in the index image
    std::string bytes;
    bool message;  // the out-of-range message rather than an error
  } damages[] = {
      {"entry size 0", 0, Record({0, 0}), false},
      {"entry size 600", 0, Record({2, 0x58}), false},
      {"root beyond the last block", 8, Record({0, 9}), true},
      {"root is the header", 8, Record({0, 0}), true},
      {"entry count 200", 512, Record({0, 200}), false},
      {"leaf links to itself", 512 + 2, Record({0, 1}), false},
  };
  for (const auto& d : damages) {
    std::string image = good;
    image.replace(d.offset, d.bytes.size(), d.bytes);
    // The high key changed too, so the scan runs past the last entry into the link.
    if (std::string(d.what) == "leaf links to itself") image.replace(512 + 4 + 3 * 6, 2, "AE");
    WriteFile(open, image, lf->StartOffset(), orb);
    ui.messages.clear();
    key = "AZ";
    buff.clear();
    try {
      KFind(lf, buff, key, rec, orb);
      EXPECT_TRUE(d.message) << d.what;
      EXPECT_EQ(rec, 0) << d.what;
    } catch (const platform::Error& e) {
      EXPECT_FALSE(d.message) << d.what << ": " << e.description();
      EXPECT_EQ(e.number(), kDamagedFile) << d.what << ": " << e.description();
    }
    // The other routines either work or report the damage.
    for (auto op : {&KLast, &KNext, &KPrev}) {
      try {
        op(lf, buff, key, rec, orb);
      } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), kDamagedFile) << d.what << ": " << e.description();
      }
    }
    if (d.message) {
      ASSERT_FALSE(ui.messages.empty()) << d.what;
      EXPECT_EQ(ui.messages[0].text,
                "Index is returning information out of Range.  File: SMALL LastRec:  1");
    }
    try {
      KCount(lf, orb);
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), kDamagedFile) << d.what;
    }
  }
  // A cursor that no search filled gives Rec 0.
  std::string zeros(kCursorSize, '\0');
  KNext(lf, zeros, key, rec, orb);
  EXPECT_EQ(rec, 0);
  KPrev(lf, zeros, key, rec, orb);
  EXPECT_EQ(rec, 0);
  std::string shortCursor = "x";
  KPrev(lf, shortCursor, key, rec, orb);
  EXPECT_EQ(rec, 0);
}

TEST_F(KeyedIndex, NamesThatDoNotOpenFailAsFileNotFound) {
  EXPECT_ENGINE_ERROR(KFind(std::string("NOPE"), buff, key, rec, orb), -10, "LogicalOpen",
                      "File not Found: \"NOPE\"");
  EXPECT_ENGINE_ERROR(KCount(std::string("NOPE"), orb), -10);
  EXPECT_ENGINE_ERROR(InitFile(std::string("NOPE"), 4, 0, 100, orb), -10);
}

}  // namespace
}  // namespace recordengine

namespace recordengine {
namespace {

// A walk forward across nodes with other parents, then back: the path the cursor holds for the
// upper levels is rebuilt when it no longer leads to the current leaf.
TEST_F(KeyedIndex, BackwardsAfterAForwardWalkAcrossParents) {
  auto lf = LogicalOpen("BIG");
  key = keyOf(0);
  KFind(lf, buff, key, rec, orb);
  ASSERT_EQ(rec, 1000);
  for (int i = 1; i <= 40; ++i) {
    KNext(lf, buff, key, rec, orb);
    ASSERT_EQ(rec, 1000 + i);
  }
  for (int i = 39; i >= 0; --i) {
    KPrev(lf, buff, key, rec, orb);
    ASSERT_EQ(rec, 1000 + i);
    EXPECT_EQ(key, keyOf(i));
  }
  KPrev(lf, buff, key, rec, orb);
  EXPECT_EQ(rec, 0);
}

}  // namespace
}  // namespace recordengine

namespace recordengine {
namespace {

// Indexes whose leaf chain or tree loops, each built as bytes: six keys of two bytes, three to a
// node, so leaves 1 [AA AB AC], 2 [AD AE AF] and 3 [high key] under the root, block 4.
class DamagedChains : public EngineTest {
 protected:
  static std::string Image() {
    return IndexImage(2, {{"AA", 1}, {"AB", 2}, {"AC", 3}, {"AD", 4}, {"AE", 5}, {"AF", 6}}, 3);
  }
  static void Put16(std::string& image, size_t at, int value) {
    image[at] = static_cast<char>(value >> 8);
    image[at + 1] = static_cast<char>(value & 0xFF);
  }
  void startWith(const std::string& image) {
    DataSet set;
    set.ttymap = {"WS01 12"};
    set.links = {LinksEntry(":2:LOOPI", "RES:IDX.RS")};
    set.resolutionFile = "RES:IDX.RS";
    set.container.add("LOOPI", 'I', 0, static_cast<int32_t>(image.size() / 512 - 1), image);
    start(set);
    ASSERT_TRUE(Module().engine);
  }
  // Steps with `step` until Rec 0 or an error, at most `limit` times; the records returned.
  template <class Step>
  std::vector<int32_t> walk(Step step, long& error, int limit = 100000) {
    std::vector<int32_t> seen;
    error = 0;
    try {
      for (int i = 0; i < limit; ++i) {
        step(std::string("LOOPI"), buff, key, rec, orb);
        if (rec == 0) return seen;
        seen.push_back(rec);
      }
      ADD_FAILURE() << "the walk did not end";
    } catch (const platform::Error& e) {
      error = e.number();
    }
    return seen;
  }

  std::string buff, key;
  int32_t rec = 0;
  int16_t orb = 0;
};

TEST_F(DamagedChains, AWalkAlongALoopingChainEndsAsDamage) {
  struct Case {
    const char* what;
    size_t leaf;  // the leaf whose link is changed
    int link;
  } cases[] = {{"the second leaf links back to the first", 2, 1},
               {"the first leaf links to itself", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string image = Image();
    Put16(image, c.leaf * 512 + 2, c.link);
    startWith(image);
    key = "AA";
    KFind(std::string("LOOPI"), buff, key, rec, orb);
    ASSERT_EQ(rec, 1);
    long error = 0;
    const auto seen = walk(&KNext, error);
    EXPECT_EQ(error, kDamagedFile);
    // At most the keys of as many leaves as the index has blocks.
    EXPECT_LE(seen.size(), 5u * 3u);
    EXPECT_GE(seen.size(), 2u);
    // Counting the keys meets the same loop.
    EXPECT_ENGINE_ERROR(KCount(std::string("LOOPI"), orb), kDamagedFile);
    ResetModule();
  }
}

TEST_F(DamagedChains, AWalkBackThroughAParentNamingOneLeafTwiceEndsAsDamage) {
  // The root's first entry names the second leaf too: going back from AD finds the second leaf
  // again, for ever.
  std::string image = Image();
  const size_t rootFirstPointer = 4 * 512 + 4 + 2;
  image[rootFirstPointer + 3] = 2;
  startWith(image);
  key = "AD";
  KFind(std::string("LOOPI"), buff, key, rec, orb);
  ASSERT_EQ(rec, 4);
  long error = 0;
  const auto seen = walk(&KPrev, error);
  EXPECT_EQ(error, kDamagedFile);
  EXPECT_LE(seen.size(), 5u * 3u);
}

TEST_F(DamagedChains, ASoundWalkBackAndForthAcrossALeafEdgeNeverCountsAsALoop) {
  startWith(Image());
  key = "AC";
  KFind(std::string("LOOPI"), buff, key, rec, orb);
  ASSERT_EQ(rec, 3);
  for (int i = 0; i < 500; ++i) {
    KNext(std::string("LOOPI"), buff, key, rec, orb);
    ASSERT_EQ(rec, 4) << i;
    KPrev(std::string("LOOPI"), buff, key, rec, orb);
    ASSERT_EQ(rec, 3) << i;
  }
  long error = 0;
  EXPECT_EQ(walk(&KNext, error), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(error, 0);
}

}  // namespace
}  // namespace recordengine

namespace recordengine {
namespace {

// Once the container's stamps have settled, an index's blocks stay in the block cache: counting
// the keys reads the leaves once, and the walk after it reads none of them again.
TEST_F(KeyedIndex, AWalkReadsItsLeavesOnce) {
  SetBlockCacheSettleMilliseconds(50);
  auto lf = LogicalOpen("BIG");
  EXPECT_EQ(KCount(lf, orb), 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const BlockCacheStatistics& stats = BlockCacheStats();
  uint64_t before = stats.pageReads;
  EXPECT_EQ(KCount(lf, orb), 200);
  // Each page the index lies on, at most once.
  const uint64_t pages = (lf->LastRecord + 1) * kBlockSize / kCachePageSize + 2;
  EXPECT_LE(stats.pageReads - before, pages);
  before = stats.pageReads;
  key = std::string(6, '\0');
  KFind(lf, buff, key, rec, orb);
  for (int n = 1; rec != 0; ++n) {
    KNext(lf, buff, key, rec, orb);
    ASSERT_LE(n, 201);
  }
  EXPECT_EQ(stats.pageReads, before);
  SetBlockCacheSettleMilliseconds(2000);
}

// A walk with a record read at each step (each its own operation) sees, at the step after it,
// what another process wrote meanwhile, while the pages it keeps spare it the file otherwise.
TEST_F(KeyedIndex, AWalkSeesAnotherProcessesWriteAtItsNextStep) {
  auto lf = LogicalOpen("BIG");
  auto records = LogicalOpen("RECL");
  ASSERT_TRUE(lf && records);
  const std::string host = prefix.host(records->OpenFile->Path).string();
  testsupport::WaitForTheClockToPass(host);
  const BlockCacheStatistics& stats = BlockCacheStats();
  const std::string before(10, '\x55'), after = "written by";
  // Counting the keys reads every leaf; the record is read once.
  EXPECT_EQ(KCount(lf, orb), 200);
  EXPECT_EQ(LreadFile(records, 2, orb), before);
  const uint64_t readsBefore = stats.pageReads;
  key = std::string(6, '\0');
  KFind(lf, buff, key, rec, orb);
  int steps = 0;
  for (; rec != 0; ++steps) {
    if (steps == 100) {
      EXPECT_EQ(stats.pageReads, readsBefore) << "the walk's pages were read again";
      const pid_t child = fork();
      if (child == 0) {
        const int fd = ::open(host.c_str(), O_WRONLY);
        _exit(fd >= 0 && ::pwrite(fd, after.data(), after.size(), records->RecordOffset(2)) ==
                             static_cast<ssize_t>(after.size())
                  ? 0
                  : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(LreadFile(records, 2, orb), steps < 100 ? before : after) << "step " << steps;
    KNext(lf, buff, key, rec, orb);
    ASSERT_LE(steps, 201);
  }
  EXPECT_EQ(steps, 200);
}

}  // namespace
}  // namespace recordengine
