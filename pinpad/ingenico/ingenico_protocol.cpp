/*
 * Turns values into what the pad and its services expect, and pad answers into checked data,
 * without keeping state between calls. Markup is laid out line by line into padded text, split
 * again into screen lines, and then cut to one custom line or to the last rows that fit. Swipe
 * tracks are checked before they are copied, and the resulting strings are wiped when their owner
 * goes.
 */
#include "pinpad/ingenico/ingenico_protocol.h"

#include <algorithm>
#include <vector>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/html_parser.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/card/secure_text.h"
#include "platform/text.h"

namespace pinpad {
namespace {

// Indexed by colour number, so the order of the entries matters: colour 4 gives pad code 12.
constexpr int32_t kColorCodes[] = {0, 9, 8, 2, 12, 7, 1, 14, 13, 11, 5, 15};

// The lines of a text broken at CR, LF or CR LF, a last line break ending the last line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      // A moved-from string has an unspecified value, so it is emptied before the next line is
      // collected.
      line.clear();
      // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Counts code points rather than bytes, so a two-byte UTF-8 letter advances the column by one.
int32_t Length(std::string_view text) {
  return static_cast<int32_t>(platform::utf8ToCodePoints(text).size());
}

// Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they exceed
// 0x7E).
bool TrackCharactersFit(std::string_view track) {
  return std::all_of(track.begin(), track.end(), [](char c) {
    return c >= 0x20 && c <= 0x7E && c != '%' && c != ';' && c != '?';
  });
}

}  // namespace

std::string IngenicoFormPath(std::string_view folder, int32_t index) {
  const std::string file = IngenicoFormFile(index);
  if (file.empty()) return {};
  return std::string(folder) + "\\" + file;
}

int32_t IngenicoColorCode(int32_t color) {
  return color >= 0 && color < static_cast<int32_t>(std::size(kColorCodes)) ? kColorCodes[color]
                                                                            : 0;
}

IngenicoPadText LayoutIngenicoText(std::string_view markup, int32_t columns, int32_t rows) {
  HTMLParser parser;
  parser.Parse(markup);
  std::string layout;
  for (int line = 0; line < static_cast<int>(parser.Lines.size()); ++line) {
    int visible = 0, alignment = 0;
    parser.GetLineLayout(line, visible, alignment);
    int32_t start = 0;
    // Each half is rounded down by itself: 2 characters on 40 columns start at 20 - 1 = 19. Text
    // wider than the screen starts at 0.
    if (alignment == 2) start = std::max(0, columns / 2 - visible / 2);
    if (alignment == 1) start = std::max(0, columns - visible);
    std::string text;
    int position = 1;
    TextProperties run;
    while (parser.NextTextRun(line, position, run) != 0) {
      if (run.IsRule) {
        // A rule replaces what the line held so far and leaves `start` alone, so a later run on
        // the same line is laid over the dashes.
        text = std::string(static_cast<size_t>(std::max(0, columns)), '-');
        continue;
      }
      const int32_t length = Length(run.Text);
      // `start` counts columns from 0, whereas OverlayTextAt is given a position counted from 1.
      text = OverlayTextAt(text, start + 1, length, run.Text);
      start += length;
    }
    layout += PadRight(text, U' ', columns) + "\r";
  }
  std::vector<std::string> lines = SplitLines(layout);
  IngenicoPadText result;
  int customLine = 0;
  // Returns before the row limit is applied, so a custom line is the first line of the markup even
  // when the text is longer than the screen.
  if (parser.GetCustomOptionLine(customLine)) {
    result.customLine = customLine;
    if (!lines.empty()) result.text = lines.front();
    return result;
  }
  const size_t keep = static_cast<size_t>(std::max(0, rows));
  // The size test keeps the iterator arithmetic in range. Sixteen lines on 14 rows lose the first
  // two; with 0 rows all are dropped.
  if (lines.size() > keep) lines.erase(lines.begin(), lines.end() - static_cast<long>(keep));
  result.text = JoinedListText(lines);
  return result;
}

IngenicoSwipe::~IngenicoSwipe() {
  for (std::string* text : {&track1, &track2, &trackData}) WipeText(*text);
}

std::optional<IngenicoSwipe> ReadIngenicoSwipe(std::string_view track1, std::string_view track2) {
  if (track1.empty() && track2.empty()) return std::nullopt;
  if (track1.size() > kMaxTrack1Length || track2.size() > kMaxTrack2Length) return std::nullopt;
  if (!TrackCharactersFit(track1) || !TrackCharactersFit(track2)) return std::nullopt;
  // Card data: each text is built in a buffer reserved whole, never in a temporary or by growing,
  // so nothing of the tracks is left behind in freed memory.
  IngenicoSwipe swipe;
  const auto wrap = [](std::string& out, char start, std::string_view track) {
    // A missing track stays empty instead of becoming a bare pair of sentinels.
    if (track.empty()) return;
    // Room for the two sentinels, so the appends below never reallocate.
    out.reserve(track.size() + 2);
    out.append(1, start).append(track).append(1, '?');
  };
  wrap(swipe.track1, '%', track1);
  wrap(swipe.track2, ';', track2);
  swipe.trackData.reserve(swipe.track1.size() + swipe.track2.size());
  swipe.trackData.append(swipe.track1).append(swipe.track2);
  return swipe;
}

std::string IngenicoPINKey(std::string_view additionalSecurityInformation) {
  const std::string_view& info = additionalSecurityInformation;
  // Exactly 16 characters are returned whole; 20 characters are cut from offset 4.
  return std::string(info.size() > 16 ? info.substr(info.size() - 16) : info);
}

std::string IngenicoConnectType(std::string_view connectionType) {
  if (connectionType == "USB") return "USB Device";
  if (connectionType == "TCP/IP") return "TCP/IP Port";
  // The fallback for everything else, the empty string included; the matches above are exact and
  // case-sensitive.
  return "Serial Port";
}

std::string IngenicoPortText(int32_t comPort) { return "\\\\.\\COM" + std::to_string(comPort); }

}  // namespace pinpad
