/*
 * Runs whole request texts through the shared reading loop with a small concrete reader, then
 * checks the flags, copy names, error texts and the list of records reached. A helper writes the
 * text to a temporary file, reads it and returns all results in one value. The last test checks
 * file opening and field splitting without a reader.
 */
#include "reports/report_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/errors.h"
#include "platform/text.h"
#include "testing/temp_prefix.h"

namespace {

using namespace reports;

// A reader of "*", "#" and "X" records ("X" needs 3 fields and reads field 3 as a number).
class TestReader : public ReportReader {
 public:
  TestReader(ReportState& state, CopySettings& copies) : ReportReader(state, copies) {
    // The loop compares each record's kind with this one, so a request without an "X" record fails
    // even when each of its records was read.
    headerKind_ = "X";
  }
  std::vector<std::string> kinds;
  bool ended = false;

 protected:
  void readRecord(const Record& r) override {
    // Noted before any check, so a failing record still counts and the length of the list tells
    // how far reading got.
    kinds.push_back(r.kind());
    if (r.kind() == "*")
      readTransactionHeader(r, kCopyNameCount);
    else if (r.kind() == "#")
      readCopyNames(r);
    else if (r.kind() == "X") {
      // Without this check a short record would fail in field(3) as a platform error and leave the
      // record error text empty.
      requireFields(r, 3, kHeaderRecord);
      (void)platform::CLng(r.field(3));
    }
  }
  void endReading() override { ended = true; }
};

struct Run {
  ReportState state;
  CopySettings copies;
  bool ok = false;
  std::vector<std::string> kinds;
  bool ended = false;
};

Run read(const std::string& body) {
  testing_support::TempPrefix prefix;
  prefix.writeFile("C:\\r.txt", body);
  // The reader works on this object's state and settings by reference; only its own list and end
  // mark need copying afterwards.
  Run run;
  ReportInput input;
  input.open("C:\\r.txt");
  TestReader reader(run.state, run.copies);
  run.ok = reader.readAll(input);
  run.kinds = reader.kinds;
  run.ended = reader.ended;
  return run;
}

TEST(ReportReader, ReadsEveryRecordInOrderAndSkipsNothingItDoesNotKnow) {
  auto run = read("*\t1\t1\t2\t1\r\nS\tx\r\n\r\n#\tCUSTOMER\tFILE\r\nX\ta\t5");
  ASSERT_TRUE(run.ok) << run.state.reportError;
  // The unknown "S" and the blank line, whose kind is empty, are handed on as well, and the last
  // record counts without a line end.
  EXPECT_EQ(run.kinds, (std::vector<std::string>{"*", "S", "", "#", "X"}));
  EXPECT_TRUE(run.ended);
  EXPECT_TRUE(run.state.pdfFlag);
  EXPECT_TRUE(run.copies.promptFlag);
  EXPECT_TRUE(run.state.signatureFlag);
  EXPECT_EQ(run.copies.copyCount, 2);
  EXPECT_EQ(run.state.copyName(1), "CUSTOMER");
  EXPECT_EQ(run.state.copyName(2), "FILE");
  EXPECT_EQ(run.state.copyName(3), "");
  EXPECT_EQ(run.state.reportError, "");
}

TEST(ReportReader, TheTransactionHeaderChecksItsCopyCountBeforeAnythingPrints) {
  // Halves round to the even number: "2.5" gives 2 and "3.5" gives 4, while "4.6" becomes 5 and
  // exceeds the limit of 4. Text that is no number reads as 0. The value marked -2 overflows in
  // the conversion, before the range check, so it is no record error.
  struct Case {
    const char* count;
    int copies;  // -1: record error
  } cases[] = {{"0", 0}, {"1", 1},  {"4", 4},  {"2.5", 2}, {"3.5", 4},  {"abc", 0},
               {"", 0},  {" 3", 3}, {"5", -1}, {"-1", -1}, {"4.6", -1}, {"99999999999", -2}};
  for (const auto& c : cases) {
    auto run = read(std::string("*\t0\t0\t") + c.count + "\t0\r\nX\ta\t1\r\n");
    if (c.copies >= 0) {
      EXPECT_TRUE(run.ok) << c.count;
      EXPECT_EQ(run.copies.copyCount, c.copies) << c.count;
    } else if (c.copies == -1) {
      EXPECT_FALSE(run.ok) << c.count;
      EXPECT_EQ(run.state.recordError, " Transaction Header Record") << c.count;
      EXPECT_EQ(run.state.reportError, " Transaction Header Record") << c.count;
      EXPECT_EQ(run.kinds.size(), 1u) << "reading stops at the failing record";
    } else {
      EXPECT_FALSE(run.ok) << c.count;
      EXPECT_EQ(run.state.recordError, "") << c.count;
      EXPECT_EQ(run.state.reportError, "Overflow") << c.count;
    }
  }
}

TEST(ReportReader, FlagsAreClearedWhenReadingBeginsAndOnlyASetFieldSetsThem) {
  testing_support::TempPrefix prefix;
  prefix.writeFile("C:\\r.txt", "*\t0\t2\t1\tY\r\nX\ta\t1\r\n");
  ReportState state;
  CopySettings copies;
  // All three start set, so one that stays set was not cleared. The fields "0", "2" and "Y" must
  // not set them again, as only "1" does.
  state.pdfFlag = state.signatureFlag = copies.promptFlag = true;
  ReportInput input;
  input.open("C:\\r.txt");
  TestReader reader(state, copies);
  ASSERT_TRUE(reader.readAll(input));
  EXPECT_FALSE(state.pdfFlag);
  EXPECT_FALSE(copies.promptFlag);
  EXPECT_FALSE(state.signatureFlag);
}

TEST(ReportReader, FailuresEndReadingWithTheirTexts) {
  struct Case {
    const char* body;
    const char* recordError;
    const char* reportErrorStart;
    // A bad record stops reading at once, but a missing header is known only at the end of the
    // input, after both records were read.
    size_t recordsRead;
  } cases[] = {
      {"*\t1\t1\t1\r\nX\ta\t1", " Transaction Header Record", " Transaction Header Record", 1},
      {"X\ta\r\n*\t1\t1\t1\t1", " Header Record", " Header Record", 1},
      {"X\ta\tnot a number\r\nX\ta\t1", "", "Type mismatch", 1},
      {"#\t1\t2\t3\t4\t5\r\nX\ta\t1", "", "Subscript out of range", 1},
      // No header record at all: bytes that are no request, or a request cut short.
      {"\x01\xfe\x7f garbage\r\n\x02\x03", " Header Record", " Header Record", 2},
      {"*\t0\t0\t1\t0\r\nS\tx\r\n", " Header Record", " Header Record", 2},
      {"", " Header Record", " Header Record", 0},
  };
  for (const auto& c : cases) {
    auto run = read(c.body);
    EXPECT_FALSE(run.ok) << c.body;
    EXPECT_FALSE(run.ended) << c.body;
    // A record error fills both texts; other failures fill only the report error, so an empty text
    // here tells the two apart.
    EXPECT_EQ(run.state.recordError, c.recordError) << c.body;
    EXPECT_EQ(run.state.reportError.rfind(c.reportErrorStart, 0), 0u)
        << c.body << ": " << run.state.reportError;
    EXPECT_EQ(run.kinds.size(), c.recordsRead) << c.body;
  }
}

TEST(ReportInput, AMissingFileIsFileNotFoundAndRecordsCountEmptyFields) {
  testing_support::TempPrefix prefix;
  ReportInput input;
  try {
    input.open("C:\\none.txt");
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 53);
  }
  EXPECT_FALSE(input.isOpen());
  Record r("D\t\t\tx\t");
  EXPECT_EQ(r.kind(), "D");
  // The kind is field 1, and the trailing tab adds an empty fifth field.
  EXPECT_EQ(r.count(), 5);
  EXPECT_EQ(r.field(4), "x");
  EXPECT_EQ(r.field(5), "");
  EXPECT_THROW(r.field(6), platform::Error);
  // An empty line has no fields at all, not one empty field, yet its kind can still be asked for.
  EXPECT_EQ(Record("").count(), 0);
  EXPECT_EQ(Record("").kind(), "");
}

}  // namespace
