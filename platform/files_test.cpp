/*
 * Drives the Windows-path file functions against throwaway host folder trees and checks the
 * results from two sides: what the functions report, and what then lies on the host disk.
 * TempPrefix stands for the tree: its host() turns a Windows path into the host path behind it,
 * and root() holds the drives and network shares as folders. Helpers reduce search results and
 * host folders to name lists, so one comparison covers content, order and leftovers. Directory
 * search shares a fixture with a fixed set of entries, while the other tests build their own tree,
 * so no test depends on another having run. Tests of replacement keep a descriptor open on the old
 * file to tell a rename from a rewrite in place.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using testing_support::TempPrefix;

// Keeps the order of the search, so comparing with an expected list also checks the sorting.
std::vector<std::string> names(const std::vector<FoundEntry>& found) {
  std::vector<std::string> out;
  for (const auto& e : found) out.push_back(e.name);
  return out;
}

// Everything in a host folder, temporary files included.
std::vector<std::string> hostListing(const fs::path& dir) {
  // A directory iterator has no fixed order, so the names are sorted by byte value. Expected lists
  // must follow that order, capitals before small letters, unlike the case-blind order of
  // findFiles. A temporary file left behind shows up as an extra name.
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class DirectorySearch : public ::testing::Test {
 protected:
  // Runs before each test of the fixture on a fresh prefix, so a test may add entries, as the one
  // with links does, without disturbing the others.
  void SetUp() override {
    // Each file holds its own name as content, so its size is the length of its name. Adding a
    // name here changes the expected lists of the pattern table.
    for (const char* f :
         {"Alpha.TXT", "a1.txt", "ab.txt", "beta.txt", "notes.txt.bak", "README", ".hidden.txt"})
      p.writeFile(std::string("C:\\Data\\") + f, f);
    p.writeFile("C:\\Data\\ReadOnly.txt", "12345");
    // The write bits go only after the content is written. Without any write bit the entry counts
    // as read-only.
    fs::permissions(p.host("C:\\Data\\ReadOnly.txt"),
                    fs::perms::owner_read | fs::perms::group_read);
    // One plain and one hidden folder: "Sub" needs only the directory bit of the mask, ".cfg"
    // needs the directory and hidden bits together.
    fs::create_directories(p.host("C:\\Data") / "Sub");
    fs::create_directories(p.host("C:\\Data") / ".cfg");
  }
  TempPrefix p;
};

// Expected names are spelled as on disk, whatever the case of the pattern, and sorted without
// regard to case: "a1.txt", "ab.txt", "Alpha.TXT", since "1" comes before "b" and "b" before "l".
TEST_F(DirectorySearch, MaskPatternAndCaseTable) {
  const uint32_t dir = kAttrDirectory, hid = kAttrHidden, ro = kAttrReadOnly;
  struct Case {
    const char* pattern;
    // An entry must have all its hidden and directory bits in the mask. So "C:\Data\.cfg" with the
    // directory bit alone finds nothing, and "C:\Data\Sub" with no bits finds nothing even though
    // the name is exact. The read-only bit adds and removes nothing: "*.txt" gives the same five
    // names with and without it.
    uint32_t mask;
    // Empty for a missing folder, and also where a file stands in the folder's place, as in
    // "C:\Data\Alpha.TXT\*".
    std::vector<std::string> expected;
  } cases[] = {
      {"C:\\Data\\*.txt",
       kAttrNormal,
       {"a1.txt", "ab.txt", "Alpha.TXT", "beta.txt", "ReadOnly.txt"}},
      {"c:\\DATA\\*.TXT",
       hid,
       {".hidden.txt", "a1.txt", "ab.txt", "Alpha.TXT", "beta.txt", "ReadOnly.txt"}},
      {"C:\\Data\\*.txt", ro, {"a1.txt", "ab.txt", "Alpha.TXT", "beta.txt", "ReadOnly.txt"}},
      {"C:\\Data\\a?.txt", kAttrNormal, {"a1.txt", "ab.txt"}},
      {"C:\\Data\\*.*",
       kAttrNormal,
       {"a1.txt", "ab.txt", "Alpha.TXT", "beta.txt", "notes.txt.bak", "README", "ReadOnly.txt"}},
      {"C:\\Data\\*",
       dir,
       {".", "..", "a1.txt", "ab.txt", "Alpha.TXT", "beta.txt", "notes.txt.bak", "README",
        "ReadOnly.txt", "Sub"}},
      {"C:\\Data\\",
       dir | hid | ro,
       {".", "..", ".cfg", ".hidden.txt", "a1.txt", "ab.txt", "Alpha.TXT", "beta.txt",
        "notes.txt.bak", "README", "ReadOnly.txt", "Sub"}},
      {"C:\\Data\\",
       kAttrNormal,
       {"a1.txt", "ab.txt", "Alpha.TXT", "beta.txt", "notes.txt.bak", "README", "ReadOnly.txt"}},
      {"C:\\data\\ALPHA.txt", kAttrNormal, {"Alpha.TXT"}},
      {"C:\\Data\\ReadOnly.txt", kAttrNormal, {"ReadOnly.txt"}},
      {"C:\\Data\\Sub", kAttrNormal, {}},
      {"C:\\Data\\sub", dir, {"Sub"}},
      {"C:\\Data\\.cfg", dir, {}},
      {"C:\\Data\\Missing.txt", dir | hid | ro, {}},
      {"C:\\Missing\\*", dir | hid | ro, {}},
      {"C:\\Data\\Alpha.TXT\\*", dir | hid | ro, {}},
  };
  // Some patterns occur twice with different masks, and a failure prints only the pattern, so tell
  // such rows apart by their expected names.
  for (const auto& c : cases)
    EXPECT_EQ(names(findFiles(c.pattern, c.mask)), c.expected) << c.pattern;
}

TEST_F(DirectorySearch, EntriesCarryAttributesAndSize) {
  // Asks for all the bits that can hold an entry back, so one search returns the whole folder for
  // the lookups below.
  auto all = findFiles("C:\\Data\\", kAttrDirectory | kAttrHidden | kAttrReadOnly | kAttrSystem);
  auto find = [&](const std::string& n) {
    for (const auto& e : all)
      if (e.name == n) return e;
    // The failure must be recorded here: the blank entry returned next has attributes 0, which
    // equals kAttrNormal, so a missing plain file would otherwise pass its attribute check.
    ADD_FAILURE() << n;
    return FoundEntry{};
  };
  EXPECT_EQ(find(".").attributes, kAttrDirectory);
  EXPECT_EQ(find("..").attributes, kAttrDirectory);
  EXPECT_EQ(find("Sub").attributes, kAttrDirectory);
  // Attributes combine as bits: 0x10 | 0x02 = 0x12.
  EXPECT_EQ(find(".cfg").attributes, kAttrDirectory | kAttrHidden);
  EXPECT_EQ(find(".hidden.txt").attributes, kAttrHidden);
  EXPECT_EQ(find("ReadOnly.txt").attributes, kAttrReadOnly);
  // The content is "12345", so 5 bytes. "beta.txt" below holds its own 8-letter name.
  EXPECT_EQ(find("ReadOnly.txt").size, 5u);
  EXPECT_EQ(find("beta.txt").attributes, kAttrNormal);
  EXPECT_EQ(find("beta.txt").size, 8u);
}

TEST_F(DirectorySearch, LinkedShareIsSearchedThroughAndDanglingLinksAreSkipped) {
  fs::create_directories(p.root() / "unc" / "srv");
  // The share is itself a link to the data folder, and the search below names host and share in
  // another case. Both the link and the case must be resolved before the pattern is applied.
  fs::create_directory_symlink(p.host("C:\\Data"), p.root() / "unc" / "srv" / "VoxHub");
  fs::create_symlink(p.root() / "nowhere", p.host("C:\\Data") / "dangling.txt");
  EXPECT_EQ(names(findFiles("\\\\SRV\\voxhub\\a*.txt", kAttrNormal)),
            (std::vector<std::string>{"a1.txt", "ab.txt", "Alpha.TXT"}));
  // The dangling link is the only name in the folder that begins with "d", so an empty result
  // shows that it was skipped.
  EXPECT_EQ(names(findFiles("\\\\srv\\voxhub\\d*", kAttrNormal)), std::vector<std::string>{});
}

TEST(Files, ExistenceAndFolderCreation) {
  TempPrefix p;
  p.writeFile("C:\\KEL\\KELPRINTERS", "1|a|b|c|d|e\r\n");
  EXPECT_TRUE(fileExists("c:\\kel\\kelprinters"));
  EXPECT_FALSE(fileExists("C:\\KEL"));
  EXPECT_TRUE(folderExists("C:\\kel\\"));
  EXPECT_FALSE(folderExists("C:\\KEL\\KELPRINTERS"));
  EXPECT_FALSE(fileExists("C:\\KEL\\Nothing"));

  EXPECT_TRUE(createFolder("C:\\kel\\Sign\\Invoice"));
  // The existing folder keeps its spelling "KEL": the path given as "kel" resolves to it, and only
  // the two missing levels are created. A second folder "kel" beside it would make this check
  // fail.
  EXPECT_TRUE(fs::is_directory(p.root() / "drives" / "c" / "KEL" / "Sign" / "Invoice"));
  EXPECT_TRUE(createFolder("C:\\KEL\\sign\\invoice"));  // already there
  // KELPRINTERS is a file, so nothing can be created beneath it.
  EXPECT_FALSE(createFolder("C:\\KEL\\KELPRINTERS\\x"));
}

TEST(Files, CopyWithAndWithoutOverwrite) {
  TempPrefix p;
  p.writeFile("C:\\in\\INV_1.TXT", "new request");
  p.writeFile("C:\\temp\\INV_1.TXT", "old copy");

  // The target is spelled in another case, yet counts as existing. A host-level check of the exact
  // name would miss it and leave two files.
  EXPECT_FALSE(copyFile("C:\\in\\INV_1.TXT", "C:\\temp\\inv_1.txt", true));
  EXPECT_EQ(p.readFile("C:\\temp\\INV_1.TXT"), "old copy");

  // A reader holding the old file keeps it whole: the copy replaces the file, it does not
  // rewrite it in place.
  int reader = ::open(p.host("C:\\temp\\INV_1.TXT").c_str(), O_RDONLY);
  // The descriptor is opened before the copy and stays tied to the old file, even once its name
  // belongs to the new one.
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(copyFile("C:\\IN\\inv_1.txt", "C:\\temp\\INV_1.TXT", false));
  EXPECT_EQ(p.readFile("C:\\temp\\INV_1.TXT"), "new request");
  char buf[32] = {};
  // "old copy" is 8 bytes and "new request" 11, so a rewrite in place would show in the count as
  // well as in the text. The zeroed buffer ends the string after the 8 bytes.
  EXPECT_EQ(::pread(reader, buf, sizeof buf, 0), 8);
  EXPECT_EQ(std::string(buf), "old copy");
  ::close(reader);

  // C:\out does not exist, so this works only when ".." cancels the name before it in the path,
  // without looking it up on disk.
  EXPECT_TRUE(copyFile("C:\\in\\INV_1.TXT", "C:\\out\\..\\temp\\INV_2.TXT", true));
  EXPECT_EQ(p.readFile("C:\\temp\\INV_2.TXT"), "new request");
  EXPECT_EQ(hostListing(p.host("C:\\temp")), (std::vector<std::string>{"INV_1.TXT", "INV_2.TXT"}));

  EXPECT_FALSE(copyFile("C:\\in\\Missing.TXT", "C:\\temp\\M.TXT", false));
  EXPECT_FALSE(copyFile("C:\\in\\INV_1.TXT", "C:\\NoFolder\\INV_1.TXT", false));
  EXPECT_FALSE(copyFile("C:\\in", "C:\\temp\\dir", false));
  EXPECT_FALSE(copyFile("C:\\in\\INV_1.TXT", "C:\\temp", false));  // a folder is in the way
  // The four failed copies left neither a partial target nor a temporary file.
  EXPECT_EQ(hostListing(p.host("C:\\temp")), (std::vector<std::string>{"INV_1.TXT", "INV_2.TXT"}));
}

TEST(Files, CopyKeepsReadOnly) {
  TempPrefix p;
  p.writeFile("C:\\a\\ro.txt", "x");
  fs::permissions(p.host("C:\\a\\ro.txt"), fs::perms::owner_read);
  ASSERT_TRUE(copyFile("C:\\a\\ro.txt", "C:\\a\\copy.txt", true));
  auto found = findFiles("C:\\a\\copy.txt", kAttrReadOnly);
  // Must stop the test when nothing was found, since the next line indexes the result.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].attributes, kAttrReadOnly);
}

TEST(Files, MoveRenamesAndRefusesAnExistingTarget) {
  TempPrefix p;
  p.writeFile("C:\\store\\temp\\INV_1.TXT", "one");
  p.writeFile("C:\\store\\reject\\INV_1.TXT", "older");
  fs::create_directories(p.host("C:\\store\\out"));

  EXPECT_FALSE(moveFile("C:\\store\\temp\\INV_1.TXT", "C:\\store\\REJECT\\inv_1.txt"));
  // A refused move leaves both sides untouched.
  EXPECT_EQ(p.readFile("C:\\store\\temp\\INV_1.TXT"), "one");
  EXPECT_EQ(p.readFile("C:\\store\\reject\\INV_1.TXT"), "older");

  EXPECT_TRUE(moveFile("C:\\STORE\\TEMP\\inv_1.txt", "C:\\store\\out\\INV_1.TXT"));
  EXPECT_FALSE(fileExists("C:\\store\\temp\\INV_1.TXT"));
  EXPECT_EQ(p.readFile("C:\\store\\out\\INV_1.TXT"), "one");

  // The source was moved away above, so the move fails although the target name is free.
  EXPECT_FALSE(moveFile("C:\\store\\temp\\INV_1.TXT", "C:\\store\\out\\X.TXT"));
  EXPECT_FALSE(moveFile("C:\\store\\out\\INV_1.TXT", "C:\\nofolder\\INV_1.TXT"));
  EXPECT_EQ(p.readFile("C:\\store\\out\\INV_1.TXT"), "one");

  // A folder is renamed like a file.
  EXPECT_TRUE(moveFile("C:\\store\\out", "C:\\store\\done"));
  EXPECT_EQ(p.readFile("C:\\store\\done\\INV_1.TXT"), "one");
}

// Names a Windows path would split, match or trim are moved exactly as they are on disk.
TEST(Files, EntriesAreReachedByTheirExactNameWhateverItHolds) {
  TempPrefix p;
  const fs::path in = p.host("C:\\store\\in");
  const fs::path reject = p.host("C:\\store\\reject");
  fs::create_directories(in);
  fs::create_directories(reject);
  // On the host each of these is one plain file name. Read as a Windows path, the first would
  // become three components, the second a pattern, and the last two would lose their blank.
  for (const std::string name : {"a\\..\\b.txt", "*.txt", " lead.txt", "trail.txt "}) {
    std::ofstream(in / name) << name;
    EXPECT_EQ(entryInfoIn("C:\\store\\in\\", name).kind, EntryKind::kRegular) << name;
    EXPECT_TRUE(moveEntryIn("C:\\store\\in\\", name, "C:\\store\\reject\\", name, false));
    EXPECT_FALSE(fs::exists(in / name)) << name;
  }
  EXPECT_EQ(hostListing(reject),
            (std::vector<std::string>{" lead.txt", "*.txt", "a\\..\\b.txt", "trail.txt "}));
  // Without replace a taken name refuses; with it the entry there is replaced.
  std::ofstream(in / "*.txt") << "newer";
  EXPECT_FALSE(moveEntryIn("C:\\store\\in", "*.txt", "C:\\store\\reject", "*.txt", false));
  EXPECT_TRUE(moveEntryIn("C:\\store\\in", "*.txt", "C:\\store\\reject", "*.txt", true));
  EXPECT_EQ(hostListing(in), std::vector<std::string>{});
  // A name that is no single host name is refused, never joined as a path.
  std::ofstream(p.root() / "outside.txt") << "outside";
  for (const char* bad : {"", ".", "..", "../../../outside.txt", "x/y"}) {
    // "." and ".." would name real folders if they were looked up, so kMissing shows that the name
    // is refused first.
    EXPECT_EQ(entryInfoIn("C:\\store\\reject", bad).kind, EntryKind::kMissing) << bad;
    EXPECT_FALSE(moveEntryIn("C:\\store\\reject", bad, "C:\\store\\in", "x", false)) << bad;
  }
  EXPECT_TRUE(fs::exists(p.root() / "outside.txt"));
  EXPECT_STREQ(entryKindText(entryInfoIn("C:\\store", "in").kind), "a folder");
}

TEST(Files, MoveAcrossHostFilesystemsCopiesThenDeletes) {
  TempPrefix p;
  // The prefix lives in the temporary folder; shared memory is usually another filesystem.
  struct stat a, b;
  // The device numbers are compared only after both stat calls succeeded, because a failed call
  // leaves its struct unset.
  if (::stat(p.root().c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second filesystem to move across";
  // mkdtemp writes the chosen name over the X characters, so the string must be writable and holds
  // the real folder path afterwards.
  std::string tmpl = "/dev/shm/kelmove-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl.data()));
  // This folder lies outside the prefix, so it needs its own removal. A destructor also runs when
  // an ASSERT leaves the test early.
  struct Cleanup {
    std::string dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{tmpl};
  // The link makes the other filesystem drive D of the prefix, so an ordinary Windows path crosses
  // over.
  fs::create_symlink(tmpl, p.root() / "drives" / "d");
  p.writeFile("C:\\a\\f.txt", "cross");
  p.writeFile("D:\\taken.txt", "taken");
  EXPECT_FALSE(moveFile("C:\\a\\f.txt", "D:\\taken.txt"));
  EXPECT_EQ(p.readFile("D:\\taken.txt"), "taken");
  EXPECT_TRUE(moveFile("C:\\a\\f.txt", "D:\\f.txt"));
  EXPECT_EQ(p.readFile("D:\\f.txt"), "cross");
  EXPECT_FALSE(fileExists("C:\\a\\f.txt"));
  // The copy leaves no temporary file on the target side, and the refused move added nothing.
  EXPECT_EQ(hostListing(tmpl), (std::vector<std::string>{"f.txt", "taken.txt"}));
}

TEST(Files, DeleteRemovesFilesOnly) {
  TempPrefix p;
  p.writeFile("C:\\in\\INV_1.TXT", "x");
  EXPECT_TRUE(deleteFile("c:\\IN\\inv_1.txt"));
  EXPECT_FALSE(fs::exists(p.host("C:\\in\\INV_1.TXT")));
  EXPECT_FALSE(deleteFile("C:\\in\\INV_1.TXT"));
  EXPECT_FALSE(deleteFile("C:\\in"));
  EXPECT_TRUE(fs::is_directory(p.host("C:\\in")));
}

TEST(Files, ReadsLinesOfAnsiText) {
  TempPrefix p;
  struct Case {
    // Some literals are split before a "5" because a hex escape takes every hex digit that
    // follows: "\x805" would be read as one escape.
    std::string bytes;
    // No bytes give no lines, while a single LF gives one empty line. A CR without an LF stays
    // inside its line, as in "a\rb".
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\r\n\r\nthree\n", {"one", "", "three"}},
      {"\n", {""}},
      {"H\tINV_1\r\nlast without end", {"H\tINV_1", "last without end"}},
      {"caf\xe9 \x80"
       "5 \x93q\x94 \xff",
       {"caf\xc3\xa9 \xe2\x82\xac"
        "5 \xe2\x80\x9cq\xe2\x80\x9d \xc3\xbf"}},
      {"a\rb\r\n", {"a\rb"}},
  };
  for (const auto& c : cases) {
    p.writeFile("C:\\r.txt", c.bytes);
    auto lines = readTextLines("C:\\R.TXT");
    ASSERT_TRUE(lines) << c.bytes;
    EXPECT_EQ(*lines, c.lines) << c.bytes;
  }
  EXPECT_FALSE(readTextLines("C:\\missing.txt"));
  // A folder gives an empty optional, which differs from the empty list of an empty file.
  EXPECT_FALSE(readTextLines("C:\\"));
}

TEST(Files, WritesLinesAsAnsiWithCrLf) {
  TempPrefix p;
  ASSERT_TRUE(writeTextLines("C:\\w.txt", {"caf\xc3\xa9", "\xe2\x82\xac 5", "", "\xe6\x97\xa5 x"}));
  // Each line, the empty one included, ends in CR LF. The three UTF-8 bytes of the last line's
  // first character become one "?", so reading the file back cannot restore it.
  EXPECT_EQ(p.readFile("C:\\w.txt"), "caf\xe9\r\n\x80 5\r\n\r\n? x\r\n");
  EXPECT_EQ(*readTextLines("C:\\w.txt"),
            (std::vector<std::string>{"caf\xc3\xa9", "\xe2\x82\xac 5", "", "? x"}));
  EXPECT_FALSE(writeTextLines("C:\\nofolder\\w.txt", {"x"}));
}

TEST(Files, BytesRoundTripAndReplaceWhole) {
  TempPrefix p;
  // The length is given because the data begins with a zero byte, where a plain C string would end
  // at once.
  std::string bytes("\0\x01\xff\r\n\x80", 6);
  ASSERT_TRUE(writeFileBytes("C:\\b.bin", bytes));
  EXPECT_EQ(*readFileBytes("c:\\B.BIN"), bytes);

  fs::permissions(p.host("C:\\b.bin"), fs::perms::owner_read | fs::perms::owner_write);
  int reader = ::open(p.host("C:\\b.bin").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(writeFileBytes("C:\\B.bin", "replaced"));
  EXPECT_EQ(p.readFile("C:\\b.bin"), "replaced");
  char buf[16] = {};
  EXPECT_EQ(::pread(reader, buf, sizeof buf, 0), 6);
  EXPECT_EQ(std::string(buf, 6), bytes);
  ::close(reader);
  // The replacement is a new file, so the old file's mode has to be carried over to it.
  EXPECT_EQ(fs::status(p.host("C:\\b.bin")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // Writing to "B.bin" replaced "b.bin" under its old spelling and left no second name.
  EXPECT_EQ(hostListing(p.root() / "drives" / "c"), std::vector<std::string>{"b.bin"});

  EXPECT_FALSE(writeFileBytes("C:\\nofolder\\b.bin", "x"));
  fs::create_directories(p.host("C:\\dir"));
  EXPECT_FALSE(writeFileBytes("C:\\dir", "x"));
  EXPECT_FALSE(readFileBytes("C:\\nothing"));
}

// What a content read takes and what it refuses, by the kind of thing at the path. None of the
// refusals may block (a FIFO without a writer) or read (a device, an over-limit file).
TEST(Files, ContentReadsTakeOnlyRegularFilesWithinTheLimit) {
  TempPrefix p;
  p.writeFile("C:\\In\\plain.txt", "abc\r\nde");
  p.writeFile("C:\\Out\\outside.txt", "secret");
  fs::create_directories(p.host("C:\\In\\folder"));
  ASSERT_EQ(::mkfifo(p.host("C:\\In\\pipe").c_str(), 0600), 0);
  fs::create_symlink(p.host("C:\\Out\\outside.txt"), p.host("C:\\In\\link.txt"));
  fs::create_symlink("/dev/zero", p.host("C:\\In\\zero"));
  {
    // Sparse: 2 GB long, no blocks; a read of it would take the memory.
    int fd = ::open(p.host("C:\\In\\huge.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Far above the default limit of 64 << 20 = 67108864 bytes, so the size alone must decide.
    ASSERT_EQ(::ftruncate(fd, 2ll << 30), 0);
    ::close(fd);
  }
  // 11 bytes are one too many for a limit of 10 and just fit a limit of 11: the limit itself is
  // still allowed.
  p.writeFile("C:\\In\\eleven.txt", "12345678901");

  const ReadLimits kTen{10, true}, kTenNoLink{10, false}, kDefault{};
  struct Case {
    const char* path;
    ReadLimits limits;
    // The link to /dev/zero is refused either way: followed, it leads to a device; not followed,
    // it is a link. A path below a plain file counts as missing, not as a failed read.
    ReadStatus status;
    const char* bytes;
  } cases[] = {
      {"C:\\In\\plain.txt", kTen, ReadStatus::kOk, "abc\r\nde"},
      {"C:\\In\\plain.txt", kTenNoLink, ReadStatus::kOk, "abc\r\nde"},
      {"C:\\In\\eleven.txt", kTen, ReadStatus::kTooLarge, ""},
      {"C:\\In\\eleven.txt", ReadLimits{11, true}, ReadStatus::kOk, "12345678901"},
      {"C:\\In\\huge.txt", kDefault, ReadStatus::kTooLarge, ""},
      {"C:\\In\\pipe", kDefault, ReadStatus::kNotRegular, ""},
      {"C:\\In\\folder", kDefault, ReadStatus::kNotRegular, ""},
      {"C:\\In\\zero", kDefault, ReadStatus::kNotRegular, ""},
      {"C:\\In\\zero", kTenNoLink, ReadStatus::kNotRegular, ""},
      {"C:\\In\\link.txt", kTen, ReadStatus::kOk, "secret"},
      {"C:\\In\\link.txt", kTenNoLink, ReadStatus::kNotRegular, ""},
      {"C:\\In\\missing.txt", kDefault, ReadStatus::kMissing, ""},
      {"C:\\In\\plain.txt\\x", kDefault, ReadStatus::kMissing, ""},
  };
  for (const auto& c : cases) {
    ReadResult r = readFile(c.path, c.limits);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.bytes, c.bytes) << c.path;
    // The optional forms drop the reason: they hold a value only for kOk.
    EXPECT_EQ(readFileBytes(c.path, c.limits).has_value(), c.status == ReadStatus::kOk) << c.path;
    EXPECT_EQ(readTextLines(c.path, c.limits).has_value(), c.status == ReadStatus::kOk) << c.path;
    // The host form gives the same answer.
    EXPECT_EQ(readHostFile(p.host(c.path), c.limits).status, c.status) << c.path;
  }
}

TEST(Files, ContentReadOfAnUnreadableFileIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempPrefix p;
  p.writeFile("C:\\In\\closed.txt", "x");
  fs::permissions(p.host("C:\\In\\closed.txt"), fs::perms::none);
  EXPECT_EQ(readFile("C:\\In\\closed.txt", {}).status, ReadStatus::kAccessDenied);
}

}  // namespace

namespace platform {
namespace {

// A stamp stays while nothing touches the file and changes with its content, its size or its
// replacement by another file of the same name.
TEST(Files, AFileStampChangesWhenTheFileDoes) {
  testing_support::TempPrefix prefix;
  const fs::path file = prefix.root() / "program";
  const fs::path other = prefix.root() / "program.new";
  // Truncates and rewrites the same file, so its inode stays. The temporary stream closes at the
  // end of the statement, so the bytes are written before a stamp is taken.
  auto write = [](const fs::path& f, const std::string& bytes) {
    std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
  };
  write(file, "version 1");
  const std::optional<FileStamp> first = fileStamp(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(fileStamp(file), first);
  EXPECT_EQ(first->size, 9u);

  // The same size, a moment later (file times are as fine as the kernel's clock tick).
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  write(file, "version 2");
  const std::optional<FileStamp> rewritten = fileStamp(file);
  ASSERT_TRUE(rewritten);
  // Both texts have 9 bytes and the inode is unchanged, so only the times can tell these stamps
  // apart.
  EXPECT_NE(rewritten, first);
  EXPECT_EQ(rewritten->inode, first->inode);

  write(other, "version 2");
  fs::rename(other, file);  // replaced, as an installer does
  const std::optional<FileStamp> replaced = fileStamp(file);
  ASSERT_TRUE(replaced);
  // Both files existed at once before the rename, so they cannot share an inode number, even with
  // equal size and content.
  EXPECT_NE(replaced->inode, rewritten->inode);

  fs::remove(file);
  EXPECT_EQ(fileStamp(file), std::nullopt);
  // Links are followed: the stamp of a running program is that of the file it runs.
  EXPECT_EQ(fileStamp("/proc/self/exe"), fileStamp(fs::read_symlink("/proc/self/exe")));
}

}  // namespace
}  // namespace platform
