/*
 * Reads the printer assignment file into a fixed grid of terminals by printer columns and answers
 * lookups from it. ReadPrinterTable feeds the file line by line to applyLine, which writes a whole
 * row or nothing, so rows without a usable line stay blank.
 */
#include "reports/printer_table.h"

#include "common/printer_assignments.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace reports {

const std::string& PrinterTable::at(int row, int column) const {
  // Checked before the casts, because a negative index would become a huge unsigned one.
  if (row < 0 || row >= kTerminalRows || column < 0 || column >= kPrinterColumns)
    throw platform::Error::runtime(9, "PrinterTable");
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void PrinterTable::set(int row, int column, std::string printer) {
  if (row < 0 || row >= kTerminalRows || column < 0 || column >= kPrinterColumns)
    throw platform::Error::runtime(9, "PrinterTable");
  cells_[static_cast<size_t>(row)][static_cast<size_t>(column)] = std::move(printer);
}

bool PrinterTable::applyLine(std::string_view line) {
  // The report programs read the four printer fields, so a line needs all five leading fields.
  const auto parsed = common::ParsePrinterAssignmentLine(line);
  // The parsed fields leave out the terminal number, so four are enough: "3|Inv3|||" gives Inv3
  // and three blanks and is taken, while "2|OnlyTwo" gives one and is skipped.
  if (!parsed || parsed->fields.size() < static_cast<size_t>(kPrinterColumns - 1)) return false;
  for (int column = 1; column < kPrinterColumns; ++column)
    cells_[static_cast<size_t>(parsed->terminal)][static_cast<size_t>(column)] =
        parsed->fields[static_cast<size_t>(column - 1)];
  return true;
}

bool PrinterTableExists(const std::string& path) {
  return !platform::findFiles(path, platform::kAttrDirectory).empty();
}

std::optional<PrinterTable> ReadPrinterTable(const std::string& path,
                                             platform::ReadStatus* status) {
  const platform::ReadResult read =
      platform::readFile(path, platform::ReadLimits{common::kPrinterFileLimit});
  // Set before the early return, so that the caller learns why a read failed.
  if (status) *status = read.status;
  if (!read.ok()) return std::nullopt;
  PrinterTable table;
  for (const auto& line : platform::splitTextLines(read.bytes)) table.applyLine(line);
  return table;
}

std::string UnreadablePrinterTableText(const std::string& path, platform::ReadStatus status) {
  return "Printer Assignment File Cannot Be Read!  " + path + " " +
         platform::readFailureText(path, status, platform::ReadLimits{common::kPrinterFileLimit});
}

}  // namespace reports
