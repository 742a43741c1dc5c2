#pragma once
// The report programs' printer assignment table, read from KELPRINTERS in the link root (one
// line per terminal; see common/printer_assignments.h). The report programs keep the terminal's
// name and its four printers, and leave the signature device.
// Lines are parsed by the shared reader of common/printer_assignments.h.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/printer_assignments.h"
#include "platform/files.h"

namespace reports {

inline constexpr int kTerminalRows = common::kTerminalCount;  // terminal numbers 0 to 99
inline constexpr int kPrinterColumns = 5;                     // column 0 unused

enum PrinterColumn : int {
  kInvoicePrinterColumn = 1,
  kCashReceiptPrinterColumn = 2,
  kShopReceiptPrinterColumn = 3,
  kPicTicketPrinterColumn = 4,
};

class PrinterTable {
 public:
  // The entry at a terminal row and column; platform::Error 9 outside 0-99 by 0-4.
  const std::string& at(int row, int column) const;
  void set(int row, int column, std::string printer);

  // Takes one line of the file: a line with at least five fields whose first field is a terminal
  // number from 0 to 99 (decimal digits) fills columns 1 to 4 of that row from fields 2 to 5; any
  // other line (blank, short, a terminal that is not such a number) is skipped. True when the line
  // was taken.
  bool applyLine(std::string_view line);

 private:
  // Strings start empty without an initialiser; "{}" here crashes clang 14.
  std::array<std::array<std::string, kPrinterColumns>, kTerminalRows> cells_;
};

// A directory search (directories included, as the start looks it up) finds the file.
bool PrinterTableExists(const std::string& path);
// The table from every usable line of the file; nothing when the file cannot be read, with why
// in `status` when given.
std::optional<PrinterTable> ReadPrinterTable(const std::string& path,
                                             platform::ReadStatus* status = nullptr);
// The message for a file that stands there but cannot be read: what it is, or why not.
std::string UnreadablePrinterTableText(const std::string& path, platform::ReadStatus status);

}  // namespace reports
