// Fuzz target: the tag markup of pad texts. The first byte sets the line width; the rest is the
// text, parsed and then read back run by run, line by line, as the pad drivers read it. Every
// line must be handed out in a bounded number of runs, and no wrapped line may be wider than
// the width.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pinpad/core/base/html_parser.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int width = data[0] % 48;  // 0 and tiny widths included
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  pinpad::HTMLParser parser;
  parser.LineWidth = width == 0 ? 39 : width;
  parser.Parse(text);
  for (int line = 0; line < static_cast<int>(parser.Lines.size()); ++line) {
    int visible = 0, alignment = 0;
    parser.GetLineLayout(line, visible, alignment);
    pinpad::TextProperties props;
    int position = 1;
    size_t runs = 0;
    while (parser.NextTextRun(line, position, props) != 0) {
      if (++runs > parser.Lines[static_cast<size_t>(line)].size() + 1) std::abort();  // no progress
      props = {};
    }
  }
  int customLine = 0;
  parser.GetCustomOptionLine(customLine);

  for (const auto& l : pinpad::CreateWrappedLines(text, width))  // characters, not bytes
    if (width > 0 && platform::utf8ToCodePoints(l).size() > static_cast<size_t>(width))
      std::abort();
  (void)pinpad::CenterText(text, width);
  return 0;
}
