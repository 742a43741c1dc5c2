#include "reports/printer_table.h"

#include <cmath>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace reports {
namespace {

// The terminal number of a line: a number (as VB converts text to a whole number) from 0 to 99.
std::optional<int> terminalRow(const std::string& field) {
  if (!platform::IsNumeric(field)) return std::nullopt;
  const double value = platform::CDbl(field);
  if (!std::isfinite(value) || value < -0.5 || value >= 99.5) return std::nullopt;
  const int row = platform::CLng(value);
  if (row < 0 || row >= kTerminalRows) return std::nullopt;
  return row;
}

}  // namespace

const std::string& PrinterTable::at(int row, int column) const {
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
  const auto fields = platform::Split(line, "|");
  if (fields.size() < static_cast<size_t>(kPrinterColumns)) return false;
  const auto row = terminalRow(fields[0]);
  if (!row) return false;
  for (int column = 1; column < kPrinterColumns; ++column)
    cells_[static_cast<size_t>(*row)][static_cast<size_t>(column)] = fields[static_cast<size_t>(column)];
  return true;
}

bool PrinterTableExists(const std::string& path) {
  return !platform::findFiles(path, platform::kAttrDirectory).empty();
}

std::optional<PrinterTable> ReadPrinterTable(const std::string& path) {
  auto lines = platform::readTextLines(path);
  if (!lines) return std::nullopt;
  PrinterTable table;
  for (const auto& line : *lines) table.applyLine(line);
  return table;
}

}  // namespace reports
