/*
 * Turns the text of the assignment file into a table of terminals by columns and back, in two
 * ways. The plain reader drops lines that do not parse, while the editor's reader keeps what it
 * cannot show as raw bytes tied to the terminal line before it, so the matching writer can put it
 * back. Both use the same line parser and apply lines in file order, so the last value given for a
 * cell wins.
 */
#include "common/printer_assignments.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/text.h"

namespace common {
namespace {

std::optional<int> terminalNumber(std::string_view field) {
  field = platform::trimmed(field, platform::Blanks::kSpacesAndTabs);
  if (field.empty()) return std::nullopt;
  int n = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    // Testing the range at each digit also prevents overflow: "100" goes 1, 10, 100 and is refused
    // there, however many digits follow. Leading zeros pass, so "07" gives 7.
    if (n >= kTerminalCount) return std::nullopt;
  }
  return n;
}

}  // namespace

std::optional<PrinterAssignmentLine> ParsePrinterAssignmentLine(std::string_view line) {
  size_t bar = line.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  auto terminal = terminalNumber(line.substr(0, bar));
  if (!terminal) return std::nullopt;
  PrinterAssignmentLine out;
  out.terminal = *terminal;
  std::string_view rest = line.substr(bar + 1);
  // Takes at most five fields. Text after the last bar counts even when empty: "7|HP1" gives one
  // field, "7|HP1|" gives two.
  while (static_cast<int>(out.fields.size()) < kAssignmentColumns - 1) {
    size_t next = rest.find('|');
    out.fields.emplace_back(rest.substr(0, next));
    // Must leave before the step below: npos + 1 wraps to 0, so the same text would be taken again
    // until five fields were filled.
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  return out;
}

const std::string& PrinterAssignmentTable::cell(int terminal, int column) const {
  // Static because the function returns a reference, which has to outlive the call.
  static const std::string kEmpty;
  if (terminal < 0 || terminal >= kTerminalCount || column < 1 || column >= kAssignmentColumns)
    return kEmpty;
  return cells_[terminal][column];
}

void PrinterAssignmentTable::setCell(int terminal, int column, std::string value) {
  if (terminal < 0 || terminal >= kTerminalCount || column < 1 || column >= kAssignmentColumns)
    return;
  cells_[terminal][column] = std::move(value);
}

void PrinterAssignmentTable::apply(const PrinterAssignmentLine& line) {
  // An empty field still overwrites: "4|X|" clears column 2, while "4|X" leaves it as it was.
  for (size_t i = 0; i < line.fields.size(); ++i)
    setCell(line.terminal, static_cast<int>(i) + 1, line.fields[i]);
}

bool PrinterAssignmentTable::hasAssignment(int terminal) const {
  for (int c = 1; c < kAssignmentColumns; ++c)
    if (!cell(terminal, c).empty()) return true;
  return false;
}

std::vector<std::string> PrinterAssignmentTable::lines() const {
  std::vector<std::string> out;
  for (int t = 0; t < kTerminalCount; ++t) {
    if (!hasAssignment(t)) continue;
    std::string line = std::to_string(t);
    // Writes all five cells, empty ones too, so reading the line back sets every column.
    for (int c = 1; c < kAssignmentColumns; ++c) line += "|" + cells_[t][c];
    out.push_back(std::move(line));
  }
  return out;
}

std::string PrinterAssignmentFilePath(std::string_view linkRoot) {
  return std::string(linkRoot) + "\\KELPRINTERS";
}

bool PrinterAssignmentFileExists(std::string_view path) {
  const uint32_t mask = platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem;
  return !platform::findFiles(path, mask).empty();
}

std::optional<PrinterAssignmentTable> ReadPrinterAssignments(std::string_view path) {
  auto lines = platform::readTextLines(path, platform::ReadLimits{kPrinterFileLimit});
  if (!lines) return std::nullopt;
  PrinterAssignmentTable table;
  for (const auto& text : *lines)
    if (auto line = ParsePrinterAssignmentLine(text)) table.apply(*line);
  return table;
}

bool WritePrinterAssignments(std::string_view path, const PrinterAssignmentTable& table) {
  return platform::writeTextLines(path, table.lines());
}

bool IsEditableAssignmentLine(std::string_view line) {
  // The parser drops fields past the fifth, so rewriting such a line would lose them; more than
  // five bars therefore makes a line uneditable even though it parses.
  return ParsePrinterAssignmentLine(line).has_value() &&
         std::count(line.begin(), line.end(), '|') < kAssignmentColumns;
}

std::optional<PrinterAssignmentFile> ReadPrinterAssignmentFile(std::string_view path) {
  auto bytes = platform::readFileBytes(path, platform::ReadLimits{kPrinterFileLimit});
  if (!bytes) return std::nullopt;
  PrinterAssignmentFile file;
  int after = -1;
  std::string_view rest = *bytes;
  while (!rest.empty()) {
    const size_t lf = rest.find('\n');
    std::string_view raw = rest.substr(0, lf);
    // A CR is part of the ending only before an LF; one at the very end of the file stays in the
    // line's bytes.
    if (lf != std::string_view::npos && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string text = platform::ansiToUtf8(raw);
    if (IsEditableAssignmentLine(text)) {
      auto line = ParsePrinterAssignmentLine(text);
      file.table.apply(*line);
      // The place is a terminal number, not a file position. With "7|A", "junk", "2|B", the junk
      // line belongs to 7 and is written after terminal 7's line, which now follows terminal 2's.
      after = line->terminal;
    } else {
      file.kept.push_back({after, std::string(raw)});
    }
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  return file;
}

bool WritePrinterAssignmentFile(std::string_view path, const PrinterAssignmentTable& table,
                                const std::vector<KeptLine>& kept) {
  std::string bytes;
  auto keptAfter = [&](int terminal) {
    for (const auto& k : kept)
      if (k.after == terminal) bytes += k.bytes + "\r\n";
  };
  keptAfter(-1);
  const std::vector<std::string> lines = table.lines();
  size_t next = 0;
  for (int t = 0; t < kTerminalCount; ++t) {
    // The table's lines exist only for assigned terminals, in ascending order, so `next` may
    // advance only under the same test that built them.
    if (table.hasAssignment(t)) bytes += platform::utf8ToAnsi(lines[next++]) + "\r\n";
    // Runs for unassigned terminals too, so a kept line survives when its terminal has been
    // cleared.
    keptAfter(t);
  }
  return platform::writeFileBytes(path, bytes);
}

}  // namespace common
