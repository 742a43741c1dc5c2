#include "recordengine/logical_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "recordengine/engine_error.h"
#include "recordengine/test_support.h"

namespace recordengine {
namespace {

using fixtures::ContainerBuilder;
using fixtures::DataSet;
using fixtures::DirectoryEntry;
using fixtures::LinksEntry;
using testsupport::EngineTest;

// Record file PARTL (20-byte records, 5 records, the 4th deleted) after one unused block, so the
// logical file does not start at the container's start; OTHERL in a second data set.
DataSet partsSet() {
  DataSet set;
  set.ttymap = {"WS01 12"};
  set.links = {
      LinksEntry(":2:PARTL", "RES:PARTS.RS"),  LinksEntry(":7:PARTL", "RES:SEVEN.RS"),
      LinksEntry(":2:partl", "RES:DUP.RS"),    LinksEntry(":2:NAMEL", "RES:PARTS.RS"),
      LinksEntry(":2:PARTI", "RES:PARTS.RS"),  LinksEntry(":2:ESCAPE", "..:..:OTHER:SECRET.RS"),
      LinksEntry(":2:NORES", "RES:MISSING.RS")};
  set.resolutionFile = "RES:PARTS.RS";
  set.container.add("UNUSED", 'L', 512, 0, std::string(512, '\0'));
  std::vector<std::string> records;
  for (int i = 1; i <= 5; ++i) {
    std::string r(20, '\0');
    r[1] = 1;  // in use
    r[5] = static_cast<char>('A' + i);
    records.push_back(i == 4 ? std::string() : r);
  }
  set.container.add("PARTL", 'L', 20, 5, fixtures::RecordFileImage(20, records, 5));
  set.container.add("PARTI", 'I', 0, 1, fixtures::IndexImage(4, {{"AAAA", 1}}));
  return set;
}

class LogicalFiles : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    start(partsSet());
    ASSERT_TRUE(Module().engine);
    engine = Module().engine.get();
  }
  cBusinessBasic* engine = nullptr;
  int16_t orb = -1;
};

TEST(LinksFile, EntriesTrimmedEmptySkippedAndAShortLastOne) {
  std::string bytes = LinksEntry(":2:PARTL\t", "RES:PARTS.RS\r\n") + LinksEntry("", "RES:X.RS") +
                      LinksEntry(":2:LAST", "RES:LAST.RS").substr(0, 90);
  auto links = ParseLinksFile(bytes);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].LinkFile, ":2:PARTL");
  EXPECT_EQ(links[0].ResolutionFile, "RES:PARTS.RS");
  EXPECT_EQ(links[1].LinkFile, ":2:LAST");
  EXPECT_EQ(links[1].ResolutionFile, "RES:LAST.");
}

TEST(ResolutionDirectory, NamesCompareAfterTrailingBlanksAndFlagsShareTheirBytes) {
  std::string dir = DirectoryEntry("PARTL", 'L', 0, 3, 100, 9);
  auto e = FindDirectoryEntry(dir, "PARTL");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->FileType, "L");
  EXPECT_EQ(e->Position, 3);
  EXPECT_EQ(e->RecordLength, 100);
  EXPECT_EQ(e->LastRecord, 9);
  EXPECT_FALSE(FindDirectoryEntry(dir, "partl"));
  // Flags in bytes 7 and 8 make the name longer than six characters.
  EXPECT_FALSE(FindDirectoryEntry(DirectoryEntry("PARTL", 'L', 0x4142, 3, 100, 9), "PARTL"));
  auto flagged = FindDirectoryEntry(DirectoryEntry("PART", 'L', 0x4142, 3, 100, 9), "PART\0AB");
  EXPECT_FALSE(flagged);
  EXPECT_FALSE(FindDirectoryEntry(dir.substr(0, 31), "PARTL"));
}

TEST_F(LogicalFiles, OpensByNameInTheDataSetOrQualified) {
  auto lf = LogicalOpen("PARTL");
  ASSERT_TRUE(lf);
  EXPECT_EQ(lf->FileType, "L");
  EXPECT_EQ(lf->Position, 1);
  EXPECT_EQ(lf->RecordLength, 20);
  EXPECT_EQ(lf->LastRecord, 5);
  ASSERT_TRUE(lf->OpenFile);
  EXPECT_EQ(lf->OpenFile->Path, "\\\\DATASRV\\KELLINK\\RES\\PARTS.DB");
  EXPECT_EQ(LogicalOpen("partl"), lf);  // the table, without regard to case
  // :7:PARTL names another resolution file, which does not exist: nothing, and nothing created.
  EXPECT_FALSE(LogicalOpen(":7:PARTL"));
  EXPECT_FALSE(std::filesystem::exists(prefix.host("\\\\DATASRV\\KELLINK\\RES\\SEVEN.RS")));
  EXPECT_FALSE(std::filesystem::exists(prefix.host("\\\\DATASRV\\KELLINK\\RES\\SEVEN.DB")));
  EXPECT_FALSE(LogicalOpen("NORES"));
  EXPECT_FALSE(LogicalOpen("NOLINK"));
  EXPECT_FALSE(LogicalOpen(""));
  // The link table keeps the first of two entries with the same name.
  EXPECT_EQ(Module().links->Item(":2:PARTL")->ResolutionFile, "RES:PARTS.RS");
  // A link whose directory has no entry of that name gives nothing.
  EXPECT_FALSE(LogicalOpen("NAMEL"));
  EXPECT_ENGINE_ERROR(LreadFile(std::string("NAMEL"), 1, orb), -10, "LogicalOpen",
                      "File not Found: \"NAMEL\"");
}

TEST_F(LogicalFiles, PathsFromLinksStayInsideTheLinkShare) {
  // ..\..\OTHER\SECRET.RS would climb out of the link share into the share OTHER.
  prefix.writeFile("\\\\DATASRV\\OTHER\\SECRET.RS", DirectoryEntry("ESCAPE", 'L', 0, 0, 10, 1));
  EXPECT_FALSE(LogicalOpen("ESCAPE"));
  // Climbing stops at the link share's root: the name means the file inside the share.
  prefix.writeFile("\\\\DATASRV\\KELLINK\\OTHER\\SECRET.RS",
                   DirectoryEntry("ESCAPE", 'L', 0, 0, 10, 1));
  auto lf = LogicalOpen("ESCAPE");
  ASSERT_TRUE(lf);
  EXPECT_FALSE(lf->OpenFile);  // no container beside it
  int16_t orb = 0;
  EXPECT_ENGINE_ERROR(LreadFile(lf, 1, orb), 91);
}

TEST_F(LogicalFiles, ReadsAndWritesRecordsByNumber) {
  auto lf = LogicalOpen("PARTL");
  std::string last = LreadFile(lf, 5, orb);
  EXPECT_EQ(orb, 0);
  EXPECT_EQ(last.size(), 20u);
  EXPECT_EQ(last[5], 'A' + 5);
  EXPECT_ENGINE_ERROR(LreadFile(lf, 0, orb), 81, "iLreadFile",
                      "Illegal Record Number for File: PARTL and Record:  0");
  EXPECT_ENGINE_ERROR(LreadFile(std::string("PARTL"), 6, orb), 81, "iLreadFile",
                      "Illegal Record Number for File: PARTL and Record:  6");
  EXPECT_ENGINE_ERROR(LreadFile(std::shared_ptr<cLogicalFile>(), 1, orb), -10, "iLreadFile",
                      "LogicalFile parameter is undefined");
  EXPECT_ENGINE_ERROR(LwriteFile(lf, 1, std::string(19, 'x'), orb), 36, "iLwriteFile",
                      "Illegal Data length for this record.  Size is:  19 and should be  20");
  EXPECT_ENGINE_ERROR(LwriteFile(lf, -1, std::string(20, 'x'), orb), 81, "iLwriteFile",
                      "Illegal Record Number for File: PARTL and Record: -1");
  std::string record(20, 'r');
  LwriteFile(lf, 2, record, orb);
  EXPECT_EQ(LreadFile(lf, 2, orb), record);
  // Record 2 lies at byte 2 x 20 + 1 x 512 of the container.
  EXPECT_EQ(prefix.readFile("\\\\DATASRV\\KELLINK\\RES\\PARTS.DB").substr(552, 20), record);
  EXPECT_EQ(lf->ActiveCount(orb), 4);
  EXPECT_EQ(lf->HighUsedRecord(orb), 5);
  EXPECT_EQ(LogicalOpen("PARTI")->HighUsedRecord(orb), 0);
  EXPECT_EQ(LogicalOpen("PARTI")->ActiveCount(orb), 0);
}

TEST_F(LogicalFiles, DeleteChainsTheRecordIntoTheFreeList) {
  auto lf = LogicalOpen("PARTL");
  DelRec(lf, 2, orb);
  std::string header = ReadFile(lf->OpenFile, 16, lf->StartOffset(), orb);
  EXPECT_EQ(Unpack("L", header, 3), 2);   // free-list head
  EXPECT_EQ(Unpack("L", header, 11), 3);  // active count
  std::string deleted = LreadFile(lf, 2, orb);
  EXPECT_EQ(Unpack("J", deleted, 1), 0);
  EXPECT_EQ(Unpack("L", deleted, 3), 4);  // the old head: record 4, deleted in the fixture
  EXPECT_EQ(deleted.substr(6), std::string(14, '\0'));

  const std::string before = prefix.readFile("\\\\DATASRV\\KELLINK\\RES\\PARTS.DB");
  EXPECT_ENGINE_ERROR(DelRec(lf, 2, orb), 81, "DelRec", "Attempt to delete a deleted record");
  EXPECT_ENGINE_ERROR(DelRec(lf, 6, orb), 81);
  EXPECT_EQ(prefix.readFile("\\\\DATASRV\\KELLINK\\RES\\PARTS.DB"), before);

  EXPECT_ENGINE_ERROR(GetRec(lf, 1, orb), 57, "iGetRec",
                      "Could not obtain a Lock on Record Zero of PARTL");
  EXPECT_EQ(PhysicalLock("x", 0, 10), 0);
  EXPECT_EQ(LogicalLock(lf, 1), 0);
  EXPECT_EQ(ReleaseLock(0), 0);
}

TEST_F(LogicalFiles, AWriteWaitsForAnotherProcessesLockWithALimit) {
  auto lf = LogicalOpen("PARTL");
  const std::string host = prefix.host("\\\\DATASRV\\KELLINK\\RES\\PARTS.DB").string();
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  if (child == 0) {
    int fd = open(host.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 512 + 3 * 20;  // record 3 only
    fl.l_len = 20;
    fcntl(fd, F_SETLK, &fl);
    char c = 1;
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  SetLockWaitMilliseconds(200);
  EXPECT_ENGINE_ERROR(LwriteFile(lf, 3, std::string(20, 'x'), orb), 70);
  EXPECT_ENGINE_ERROR(DelRec(lf, 3, orb), 70);
  LwriteFile(lf, 2, std::string(20, 'y'), orb);  // other records are free
  ASSERT_EQ(write(release[1], &c, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  LwriteFile(lf, 3, std::string(20, 'x'), orb);
  EXPECT_EQ(LreadFile(lf, 3, orb), std::string(20, 'x'));
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST_F(LogicalFiles, WholePhysicalFileAsALogicalFile) {
  prefix.writeFile("\\\\DATASRV\\KELLINK\\2\\FLAT.DAT", std::string(105, 'f'));
  std::string name = "FLAT.DAT";
  int32_t last = 0;
  auto lf = PhysLogicalOpen(name, "L", 10, last);
  ASSERT_TRUE(lf);
  EXPECT_EQ(name, "\\\\DATASRV\\KELLINK\\2\\FLAT.DAT");
  EXPECT_EQ(last, 9);
  EXPECT_EQ(lf->Position, 0);
  EXPECT_EQ(LreadFile(lf, 9, orb), std::string(10, 'f'));
  EXPECT_FALSE(LogicalOpen(name));
  int32_t zero = 0;
  EXPECT_ENGINE_ERROR(PhysLogicalOpen(name, "L", 0, zero), 11);
  std::string missing = "NOPE.DAT";
  EXPECT_FALSE(PhysLogicalOpen(missing, "L", 10, zero));
}

// A directory entry that names records or a start outside its container is a damaged file, so
// that no reader walks records that are not there (a loop over 2^31 records, say).
TEST_F(LogicalFiles, DirectoryEntriesMustFitTheirContainer) {
  struct Case {
    const char* name;
    char type;
    int32_t start, length, last;
    bool damaged;
  } cases[] = {
      {"FITL", 'L', 0, 20, 101, false},         // records 0 to 101 end at byte 2040
      {"LONGL", 'L', 0, 20, 102, true},         // record 102 ends at 2060
      {"HUGEL", 'L', 0, 20, 2147483647, true},  // the last record number of a damaged entry
      {"NEGL", 'L', 0, 20, -1, true},
      {"PASTL", 'L', 5, 20, 0, true},     // starts past the end
      {"ENDL", 'L', 4, 20, 0, false},     // no records, starting at the end
      {"GROWI", 'I', 0, 0, 1000, false},  // an index may name blocks it has not grown into
      {"PASTI", 'I', 9, 0, 1, true},
  };
  DataSet set;
  set.ttymap = {"WS01 12"};
  std::string directory;
  for (const Case& c : cases) {
    set.links.push_back(LinksEntry(std::string(":2:") + c.name, "RES:FIT.RS"));
    directory += DirectoryEntry(c.name, c.type, 0, c.start, c.length, c.last);
  }
  fixtures::WriteDataSet(set);
  prefix.writeFile("\\\\DATASRV\\KELLINK\\RES\\FIT.RS", directory);
  prefix.writeFile("\\\\DATASRV\\KELLINK\\RES\\FIT.DB", std::string(4 * 512, '\0'));
  StartEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.damaged) {
      EXPECT_ENGINE_ERROR(LogicalOpen(c.name), kDamagedFile, "LogicalOpen");
      EXPECT_ENGINE_ERROR(LreadFile(std::string(c.name), 1, orb), kDamagedFile);
    } else {
      EXPECT_TRUE(LogicalOpen(c.name));
    }
  }
}

TEST_F(LogicalFiles, ALinksFileOverItsBoundIsDamagedAndNamed) {
  const std::string path = "\\\\DATASRV\\KELLINK\\LINKSFILE";
  std::filesystem::resize_file(prefix.host(path), (16u << 20) + 1);
  EXPECT_ENGINE_ERROR(cLinks(), kDamagedFile, "cLinks",
                      "Damaged file: larger than 16 MiB in File: " + path);
  // The engine started before stays; no engine is made from the file.
  auto engine = Module().engine;
  StartEngine();
  EXPECT_EQ(Module().engine, engine);
}

}  // namespace
}  // namespace recordengine
