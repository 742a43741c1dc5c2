#pragma once
// The printer assignment file KELPRINTERS in the link root: one line per terminal, six fields
// split by "|": the terminal's name, its printers for invoices, cash receipts, shop receipts and
// PIC tickets, and its signature device. Every program reads it through this one reader, so they
// agree on which lines count.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr int kTerminalCount = 100;  // terminal numbers 0 to 99
inline constexpr int kAssignmentColumns = 6;

// Columns of a line and of the table; column 0 is the terminal number itself.
enum AssignmentColumn : int {
  kTerminalColumn = 0,
  kInvoicePrinter = 1,
  kCashReceiptPrinter = 2,
  kShopReceiptPrinter = 3,
  kPicTicketPrinter = 4,
  kSignatureDevice = 5,
};

// One usable line: its terminal number and the value fields it holds (fields[0] is column 1);
// fields beyond the signature device are dropped.
struct PrinterAssignmentLine {
  int terminal = 0;
  std::vector<std::string> fields;
};

// A line counts when it holds a terminal number of decimal digits (blanks around it allowed)
// from 0 to 99 and at least one "|". Blank lines, lines without any value field and lines
// with another terminal give nothing.
std::optional<PrinterAssignmentLine> ParsePrinterAssignmentLine(std::string_view line);

// 100 rows (terminals 0 to 99) by columns 1 to 5; every cell starts empty.
class PrinterAssignmentTable {
 public:
  // Empty text for a terminal or column out of range.
  const std::string& cell(int terminal, int column) const;
  void setCell(int terminal, int column, std::string value);
  // Sets the cells that the line holds and leaves the others, so a later line for the same
  // terminal overrides only what it names.
  void apply(const PrinterAssignmentLine& line);
  // True when any of columns 1 to 5 holds text.
  bool hasAssignment(int terminal) const;
  // The file's lines: one per terminal with an assignment, in terminal order, each the terminal
  // number followed by "|" + cell for columns 1 to 5.
  std::vector<std::string> lines() const;

  bool operator==(const PrinterAssignmentTable&) const = default;

 private:
  // Strings start empty without an initialiser; "{}" here crashes clang 14.
  std::array<std::array<std::string, kAssignmentColumns>, kTerminalCount> cells_;
};

// Link root + "\KELPRINTERS".
std::string PrinterAssignmentFilePath(std::string_view linkRoot);
// A directory search (normal, hidden, system and read-only files) finds the file.
bool PrinterAssignmentFileExists(std::string_view path);
// The file is read as a regular file of at most this size (a hundred lines of printer names
// are a few kilobytes).
inline constexpr uint64_t kPrinterFileLimit = 1u << 20;
// The table from the file's usable lines; nothing when the file cannot be read.
std::optional<PrinterAssignmentTable> ReadPrinterAssignments(std::string_view path);
// Writes the table's lines whole (a temporary file renamed over the old one).
bool WritePrinterAssignments(std::string_view path, const PrinterAssignmentTable& table);

// The file as the editor sees it: the table of the lines it can show, and every other line
// (no "|", a terminal that is no number from 0 to 99, more than six fields) kept byte for byte
// with its place: after the line of terminal `after`, or before every line (-1).
struct KeptLine {
  int after = -1;
  std::string bytes;  // the line without its ending, as it stood in the file

  bool operator==(const KeptLine&) const = default;
};
struct PrinterAssignmentFile {
  PrinterAssignmentTable table;
  std::vector<KeptLine> kept;
};
// True when the editor can show the line (and so rewrite it from its grid).
bool IsEditableAssignmentLine(std::string_view line);
std::optional<PrinterAssignmentFile> ReadPrinterAssignmentFile(std::string_view path);
// The table's lines in terminal order, each kept line after the place it had, all ending in
// CR LF, written whole.
bool WritePrinterAssignmentFile(std::string_view path, const PrinterAssignmentTable& table,
                                const std::vector<KeptLine>& kept);

}  // namespace common
