// Fuzz target of the text and directory readers: the input read as LINKSFILE, as a resolution
// directory and as a terminal map.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "recordengine/business_basic.h"
#include "recordengine/engine_startup.h"
#include "recordengine/logical_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace recordengine;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto links = ParseLinksFile(bytes);
  try {
    cLinks table(links);
    for (const auto& l : links) (void)table.Item(l.LinkFile);
  } catch (const platform::Error&) {
  }
  for (const auto& l : links) (void)FindDirectoryEntry(bytes, l.LinkFile.substr(0, 10));
  (void)FindDirectoryEntry(bytes, "PARTL");
  auto lines = SplitLines(bytes);
  for (const auto& line : lines) {
    (void)Split(line, " ");
    (void)Split(line, ",", 2, 1);
  }
  try {
    (void)TerminalFromMap(lines, "WS01", "10.1.2.3");
  } catch (const platform::Error&) {
  }
  return 0;
}
