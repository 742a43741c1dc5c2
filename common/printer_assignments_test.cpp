/*
 * Checks which lines the assignment parser accepts, how their fields land in the table, and which
 * bytes a table writes. The parser and table tests work on text in memory. The last test reads and
 * writes a real file inside a temporary prefix, which also brings in the conversion between the
 * file's character set and UTF-8.
 */
#include "common/printer_assignments.h"

#include <gtest/gtest.h>

#include "testing/temp_prefix.h"

namespace {

using common::ParsePrinterAssignmentLine;
using common::PrinterAssignmentTable;
using testing_support::TempPrefix;

// The lines fail for different reasons: "7" has no bar, " |HP1" has only a blank before it, "100"
// is out of range, and "-1", "7a" and "1e1" hold a character that is no digit.
TEST(PrinterAssignmentLine, SkipsBlankShortAndOutOfRangeLines) {
  for (const char* line : {"", "   ", "7", "HP1", "|HP1", "100|HP1", "-1|HP1", "7a|HP1", "x|HP1",
                           "1e1|HP1", " |HP1"}) {
    EXPECT_FALSE(ParsePrinterAssignmentLine(line)) << '"' << line << '"';
  }
}

// The number of fields matters as well as their text: "99||||" has four bars and gives four
// fields, while "7|HP1||||" has five and gives five.
TEST(PrinterAssignmentLine, TakesTheFieldsThatArePresent) {
  struct Case {
    const char* line;
    int terminal;
    std::vector<std::string> fields;
  } cases[] = {
      {"7|HP1||||", 7, {"HP1", "", "", "", ""}},
      {"7|HP1", 7, {"HP1"}},
      {"0|A|B|C|D|TOPAZ", 0, {"A", "B", "C", "D", "TOPAZ"}},
      {"99||||", 99, {"", "", "", ""}},
      {" 07 |A", 7, {"A"}},
      {"3|A|B|C|D|E|extra|more", 3, {"A", "B", "C", "D", "E"}},
      {"5|Printer on \\\\srv\\q 2|", 5, {"Printer on \\\\srv\\q 2", ""}},
  };
  for (const auto& c : cases) {
    auto line = ParsePrinterAssignmentLine(c.line);
    ASSERT_TRUE(line) << c.line;
    EXPECT_EQ(line->terminal, c.terminal) << c.line;
    EXPECT_EQ(line->fields, c.fields) << c.line;
  }
}

TEST(PrinterAssignmentTable, LaterLinesOverrideOnlyWhatTheyName) {
  PrinterAssignmentTable t;
  t.apply(*ParsePrinterAssignmentLine("4|A|B|C|D|TOPAZ"));
  t.apply(*ParsePrinterAssignmentLine("4|X"));
  EXPECT_EQ(t.cell(4, common::kInvoicePrinter), "X");
  EXPECT_EQ(t.cell(4, common::kCashReceiptPrinter), "B");
  EXPECT_EQ(t.cell(4, common::kSignatureDevice), "TOPAZ");
  // Out of range reads are empty and writes are dropped.
  t.setCell(100, 1, "no");
  // Column 6 is one past the signature device; column 0, read below, is the terminal number and
  // holds no cell.
  t.setCell(4, 6, "no");
  EXPECT_EQ(t.cell(100, 1), "");
  EXPECT_EQ(t.cell(4, 0), "");
  EXPECT_EQ(t.cell(-1, 1), "");
}

TEST(PrinterAssignmentTable, WritesOneLinePerAssignedTerminalInOrder) {
  PrinterAssignmentTable t;
  t.setCell(12, common::kSignatureDevice, "TOPAZ");
  t.setCell(3, common::kPicTicketPrinter, "Tickets");
  t.setCell(7, common::kInvoicePrinter, "HP1");
  // An empty value is no assignment, so terminal 8 gets no line.
  t.setCell(8, common::kInvoicePrinter, "");
  // The order is numeric, not that of setting or of text, which would put "12" before "3".
  EXPECT_EQ(t.lines(), (std::vector<std::string>{"3||||Tickets|", "7|HP1||||", "12|||||TOPAZ"}));
}

TEST(PrinterAssignmentFile, ReadsUsableLinesAndWritesWithCrLf) {
  TempPrefix p;
  const std::string path = common::PrinterAssignmentFilePath("\\\\S1\\KELLINK\\KEL2");
  EXPECT_EQ(path, "\\\\S1\\KELLINK\\KEL2\\KELPRINTERS");
  EXPECT_FALSE(common::PrinterAssignmentFileExists(path));
  EXPECT_FALSE(common::ReadPrinterAssignments(path));

  // The empty line, terminal 150 and the line without a bar are skipped; the last line counts
  // although it has no line ending.
  p.writeFile(path, "7|HP1||||\r\n\r\n150|Far||||\r\nnonsense\r\n2|Caf\xe9|\n9||||||VERIFONE");
  EXPECT_TRUE(common::PrinterAssignmentFileExists(path));
  auto t = common::ReadPrinterAssignments(path);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cell(7, 1), "HP1");
  EXPECT_EQ(t->cell(2, 1), "Caf\xc3\xa9");
  EXPECT_EQ(t->cell(9, 5), "");  // the sixth bar pushes VERIFONE past the signature device
  EXPECT_FALSE(t->hasAssignment(9));

  ASSERT_TRUE(common::WritePrinterAssignments(path, *t));
  // Terminal 2 moves ahead of 7 and gains its missing bars. Terminal 9 has only empty cells, so it
  // is not written.
  EXPECT_EQ(p.readFile(path), "2|Caf\xe9||||\r\n7|HP1||||\r\n");
}

}  // namespace
