// Fuzz target: a printer assignment file (KELPRINTERS) as every program reads it. Bytes become
// the file in a prefix of its own; the table read from it, written back and read again, must be
// the same table, and every line parses without fault on its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/printer_assignments.h"
#include "testing/temp_prefix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::TempPrefix prefix;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    if (auto line = common::ParsePrinterAssignmentLine(bytes.substr(start, end - start))) {
      if (line->terminal < 0 || line->terminal >= common::kTerminalCount) std::abort();
      if (line->fields.empty() || line->fields.size() >= common::kAssignmentColumns) std::abort();
    }
    start = end + 1;
  }

  const std::string path = common::PrinterAssignmentFilePath("\\\\SRV\\KELLINK\\KEL2");
  prefix.writeFile(path, bytes);
  auto table = common::ReadPrinterAssignments(path);
  if (!table) std::abort();  // the file is there and readable
  if (!common::WritePrinterAssignments(path, *table)) std::abort();
  auto again = common::ReadPrinterAssignments(path);
  if (!again || !(*again == *table)) std::abort();  // written and read back, the table changed
  return 0;
}
