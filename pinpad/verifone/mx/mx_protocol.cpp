/*
 * Builds the commands sent to the pad and reads its replies, working on strings alone. Builders
 * join a command code with fields led by an FS, and display text passes through wire() to become
 * ANSI. Parsers whose reply has a kind leave it at its default until the frame's shape fits, so a
 * malformed reply comes back with that default. A screen goes from BuildScreenCommands through
 * ConvertMarkupToFormText and BuildTextCommands to DrawTextCommand; a file goes from
 * PlanFileChunks to FileChunkCommand. ReceiveFilter alone keeps state between calls, as it watches
 * the incoming characters for signature payloads.
 */
#include "pinpad/verifone/mx/mx_protocol.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "pinpad/core/base/utilities.h"
#include "pinpad/core/card/secure_text.h"
#include "platform/text.h"

namespace pinpad::mx {
namespace {

// Leads a field in a command, but ends a track in the card reply.
constexpr char kFS = '\x1C';
constexpr char kSTX = '\x02';

constexpr std::string_view kOpenColour = "<FONT COLOR=";  // then a double quote
constexpr std::string_view kCloseColour = "</FONT>";
// 12 characters of kOpenColour plus the quote; it must change together with that text.
constexpr std::size_t kOpenColourLength = 13;  // the tag's text and its double quote

// Upper case of the ASCII letters only, so byte positions stay as they are.
std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// substr clamps the count, so a text shorter than the prefix compares unequal instead of throwing.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}
bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A plain substr throws when the start lies past the end; this gives an empty view, so short
// replies can be cut without a length check first.
std::string_view safeSub(std::string_view s, std::size_t from,
                         std::size_t count = std::string_view::npos) {
  if (from >= s.size()) return {};
  return s.substr(from, count);
}

// Pads with zeros to at least the width, so 300 in width 4 becomes "0300". A value with more
// digits is not cut, so callers must keep it within the width.
std::string digits(std::size_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*zu", width, value);
  return buffer;
}

// Takes digits only, with no sign or blank. The limit of nine digits keeps the value at or below
// 999999999, so it cannot overflow and also fits an int, which ReceiveFilter relies on.
std::optional<std::size_t> decimal(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

std::string wire(std::string_view utf8) { return platform::utf8ToAnsi(utf8); }

// Goes on after the inserted text, so a replacement that contains the searched text is not
// replaced again. The searched text must not be empty, or the loop would never end.
std::string replaceAll(std::string text, std::string_view find, std::string_view with) {
  for (std::size_t at = text.find(find); at != std::string::npos;
       at = text.find(find, at + with.size()))
    text.replace(at, find.size(), with);
  return text;
}

// The FS comes before the value, so an empty value still holds its place and later fields do not
// shift.
std::string field(std::string_view value) {
  std::string out(1, kFS);
  out += value;
  return out;
}

// The colour of a colour tag's text after "<FONT COLOR=" and its quote: the name up to `">`
// gives the colour and the text after the pair is the run; without the pair the run stays and
// the colour is black.
void takeColour(std::string& run, std::string& colour) {
  // For example `RED">5.00` has the pair at 3, so the colour becomes FF0000 and the run "5.00".
  const auto pair = run.find("\">");
  if (pair == std::string::npos) {
    colour = "000000";
    return;
  }
  colour = ColorNameToHex(asciiUpper(run.substr(0, pair)));
  run = run.substr(pair + 2);
}

}  // namespace

// --- Commands ----------------------------------------------------------------------------------

std::string InitFormCommand(std::string_view form, FormMode mode) {
  // A mode that is neither Plain nor Input sends the form name with no mode field at all.
  std::string out = "XIFM" + field(form);
  if (mode == FormMode::Plain) out += field("0");
  if (mode == FormMode::Input) out += field("1");
  return out;
}

std::string ClearTextCommand() { return "XCTT" + field("3"); }

std::string AddTextCommand(std::string_view text) {
  // Line ends are reduced to a single LF before the conversion to ANSI; a lone LF passes
  // unchanged.
  return "XATT" + field("3") + field(wire(replaceAll(std::string(text), "\r\n", "\n")));
}

// Only the value is converted to ANSI; name and type go out byte for byte, so they should be plain
// ASCII.
std::string SetPropertyCommand(std::string_view name, std::string_view type,
                               std::string_view value) {
  return "XSPV" + field("1") + field(name) + field(type) + field(wire(value));
}

// The fields are told apart by position alone, so their order must stay. The position is in pixels
// and already includes the screen's origin, which BuildTextCommands adds. The colour is six hex
// digits, as ColorNameToHex returns them.
std::string DrawTextCommand(int x, int y, const Screen& screen, std::string_view text,
                            std::string_view colour) {
  std::string out = "XDTX";
  out += field(std::to_string(x));
  out += field(std::to_string(y));
  out += field(std::to_string(screen.LineHeight));
  out += field(std::to_string(screen.ScreenWidth));
  out += field("0");
  out += field(kTextFonts);
  out += field(std::to_string(screen.FontSize));
  out += field(wire(text));
  out += field("FFFFFF|" + std::string(colour) + "|");
  return out;
}

std::string PinEntryCommand(std::string_view account, std::string_view line1,
                            std::string_view line2) {
  // The account follows the command code directly, without an FS, and the first prompt line shares
  // its field with the text before it. The two lines come from PinPromptLines.
  return "Z62." + wire(account) + field("0412N" + wire(line1)) + field(wire(line2)) + field(" ");
}

std::string AnnounceFileCommand(std::string_view fileName, std::size_t size) {
  // The size is written without padding, unlike the four-digit numbers in FileChunkCommand.
  return "SFL" + field(wire(fileName)) + field(std::to_string(size)) + field("0450") + field("1");
}

// --- File transfer -----------------------------------------------------------------------------

std::vector<FileChunk> PlanFileChunks(std::size_t size) {
  std::vector<FileChunk> chunks;
  // An empty plan means that the file is too large to send. An empty file is different: it gets
  // one final chunk with a count of 0.
  if (size / kChunkSize + 1 > kMaxChunks) return chunks;
  for (std::size_t i = 0; i <= size / kChunkSize; ++i) {
    const std::size_t rest = size - kChunkSize * i;
    const int number = static_cast<int>(i + 1);
    // Strictly greater, so a file of exactly two chunk sizes gives one chunk marked as having more
    // and one full final chunk, with no empty chunk after it.
    if (rest > kChunkSize) {
      chunks.push_back({true, kChunkSize * i, kChunkSize, number});
    } else {
      chunks.push_back({false, kChunkSize * i, rest, number});
      break;
    }
  }
  return chunks;
}

// After the one FS come fixed-width parts without separators: a final chunk of 300 bytes with
// number 2 starts "N03000002". The file's bytes follow unconverted, because a change of character
// set would damage binary data. The bytes passed in must be the whole file that was planned, since
// the offset counts from its start and the count is written as planned.
std::string FileChunkCommand(const FileChunk& chunk, std::string_view fileBytes) {
  std::string out = "XDAT";
  out += kFS;
  out += chunk.more ? 'Y' : 'N';
  out += digits(chunk.count, 4);
  out += digits(static_cast<std::size_t>(chunk.number), 4);
  out += safeSub(fileBytes, chunk.offset, chunk.count);
  return out;
}

// Accepts a bare name only: path separators, a drive colon, control characters and the two dot
// names are refused. The cast to unsigned keeps bytes from 0x80 up from looking negative, and so
// below 0x20, where char is signed.
bool IsPadFileName(std::string_view fileName) {
  if (fileName.empty() || fileName == "." || fileName == "..") return false;
  return std::none_of(fileName.begin(), fileName.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7F' || c == '\\' || c == '/' || c == ':';
  });
}

// --- Replies -----------------------------------------------------------------------------------

CardSwipeReply ParseCardData(std::string_view raw) {
  CardSwipeReply reply;
  // An event in place of card data means that the swipe was ended on the pad.
  if (startsWith(raw, "XEVT")) {
    reply.kind = CardSwipeReply::Kind::Cancelled;
    return reply;
  }
  if (!startsWith(raw, "81.") || !endsWith(raw, "M") || raw.size() < 4) return reply;
  reply.kind = CardSwipeReply::Kind::Tracks;
  // Drops the three characters of "81." and the closing "M", four in all.
  std::string_view body = raw.substr(3, raw.size() - 4);
  std::string* tracks[] = {&reply.track1, &reply.track2, &reply.track3};
  // Each track is taken up to its FS, so "A", FS, FS, "C", FS gives track 1 "A", an empty track 2
  // and track 3 "C".
  for (std::string* track : tracks) {
    const auto fs = body.find(kFS);
    if (fs == std::string_view::npos) break;  // a field without an FS after it is empty
    track->assign(body.substr(0, fs));
    body.remove_prefix(fs + 1);
  }
  return reply;
}

// The tracks are card data: every text below is built in a buffer reserved whole beforehand, so
// no growing leaves a partial copy behind in freed memory.
std::string CardParserInput(std::string_view track1, std::string_view track2) {
  std::string input;
  // Four extra characters cover a start mark and a question mark for each of the two tracks.
  input.reserve(track1.size() + track2.size() + 4);
  if (!track1.empty()) input.append("%").append(track1).append("?");
  if (!track2.empty()) input.append(";").append(track2).append("?");
  return input;
}

// Adds the start mark and the closing question mark only where they are missing: with start ';'
// both "123" and ";123?" give ";123?". An empty track and "0" stand for no data and come back as
// they are.
std::string WrapTrack(std::string_view track, char start) {
  std::string out;
  // Room for both marks, so neither the insert nor the append below makes the buffer grow.
  out.reserve(track.size() + 2);
  out.assign(track);
  if (out.empty() || out == "0") return out;
  if (out.front() != start) out.insert(out.begin(), start);
  const auto question = out.find('?');
  if (question == std::string::npos || question != out.size() - 1) out += '?';
  return out;
}

std::string TrackDataOf(std::string_view track1, std::string_view track2) {
  std::string out;
  out.reserve(track1.size() + track2.size() + 4);
  for (const auto& [track, start] : {std::pair{track1, '%'}, std::pair{track2, ';'}}) {
    // Skipped here because WrapTrack would hand back the "0", which would then land in the joined
    // text.
    if (track.empty() || track == "0") continue;
    std::string wrapped = WrapTrack(track, start);
    out += wrapped;
    // The wrapped copy holds card data too, so it is wiped before its memory is released.
    pinpad::WipeText(wrapped);
  }
  return out;
}

// The length alone decides the kind: 1 is no keys, 2 to 4 is cancelled, 27 and more is an entered
// PIN. An empty reply and lengths from 5 to 26 keep the default kind.
PinReply ParsePinReply(std::string_view printable) {
  PinReply reply;
  const std::size_t n = printable.size();
  if (n == 1) {
    reply.kind = PinReply::Kind::NoKeys;
  } else if (n >= 2 && n <= 4) {
    reply.kind = PinReply::Kind::Cancelled;
  } else if (n >= 27) {
    reply.kind = PinReply::Kind::Entered;
    // The block is the last 16 characters and the key is all that lies between the first 8 and the
    // block. With 27 characters the key is positions 8 to 10 and the block 11 to 26.
    reply.pinBlock = std::string(printable.substr(n - 16));
    reply.pinKey = std::string(printable.substr(8, n - 24));
  }
  return reply;
}

void PinPromptLines(std::string_view title, int screenWidth, std::string& line1,
                    std::string& line2) {
  // One character for each 20 pixels: 16 on a 320 pixel screen, 24 on a 480 pixel one. The lower
  // bound of 1 keeps a tiny width from giving empty lines.
  const std::size_t w = static_cast<std::size_t>(std::max(screenWidth / 20, 1));
  // Cutting by code points rather than bytes keeps a multi-byte character whole.
  const std::u32string chars = platform::utf8ToCodePoints(title);
  std::u32string first = chars.substr(0, w);
  std::u32string second;
  // Breaks after the last blank within the first line, even if the whole title would fit: "Enter
  // PIN" becomes "Enter " and "PIN". Without a blank the cut falls at the width. What does not fit
  // the second line is dropped.
  const auto blank = first.rfind(U' ');
  if (blank != std::u32string::npos) {
    first.resize(blank + 1);
    second = chars.substr(std::min(chars.size(), blank + 1), w);
  } else {
    second = chars.substr(std::min(chars.size(), w), w);
  }
  line1 = platform::codePointsToUtf8(first);
  line2 = platform::codePointsToUtf8(second);
}

TipReply ParseTipReply(std::string_view printable) {
  TipReply reply;
  if (startsWith(printable, "XEVT013")) {
    reply.kind = TipReply::Kind::Cancelled;
    return reply;
  }
  if (!startsWith(printable, "XEVT012")) return reply;
  // The amount is the six characters from position 8; a shorter reply gives what is there.
  std::string amount(safeSub(printable, 8, 6));
  amount.erase(0, amount.find_first_not_of(' ') == std::string::npos
                      ? amount.size()
                      : amount.find_first_not_of(' '));
  // Leading blanks are gone by now, so only inner and trailing ones become zeros: "  1 50" turns
  // into "1050".
  std::replace(amount.begin(), amount.end(), ' ', '0');
  const auto cents = ParseAmountCents(amount);
  // The upper limit guards the narrowing to 32 bits below. An amount that fails here leaves the
  // default kind, not Cancelled.
  if (!cents || *cents < 0 || *cents > INT32_MAX) return reply;
  reply.kind = TipReply::Kind::Entered;
  reply.cents = static_cast<int32_t>(*cents);
  return reply;
}

// All that follows the first four characters must be exactly "1"; a longer answer counts as
// refused.
bool ImagePropertyAccepted(std::string_view printable) { return safeSub(printable, 4) == "1"; }

bool TransferReady(std::string_view printable) {
  return printable.size() >= 4 && printable[3] == '1';
}

// Needs exactly two frames, and the flag sits one place later in the first (index 6) than in the
// second (index 5).
bool TransferDone(const std::vector<std::string>& frames) {
  return frames.size() == 2 && frames[0].size() >= 7 && frames[0][6] == '1' &&
         frames[1].size() >= 6 && frames[1][5] == '1';
}

// The size is five digits at positions 4 to 8. No value means an unreadable header, while 0 is a
// valid size that AssembleSignature reports as Empty.
std::optional<std::size_t> SignatureSize(std::string_view headerFrame) {
  const std::string_view size = safeSub(headerFrame, 4, 5);
  if (size.size() != 5) return std::nullopt;
  return decimal(size);
}

// The layout is STX, "S02", one character that is not checked, four length digits, then the
// payload from position 9. The view points into the frame passed in, so that frame must outlive
// it.
std::optional<std::string_view> SignaturePayload(std::string_view dataFrame) {
  // 11 is the size of a frame with an empty payload: 9 before it and 2 after it. The check also
  // makes the fixed positions below readable.
  if (dataFrame.size() < 11 || dataFrame[0] != kSTX || dataFrame.substr(1, 3) != "S02")
    return std::nullopt;
  const auto n = decimal(dataFrame.substr(5, 4));
  // The payload, then its ETX and LRC.
  if (!n || dataFrame.size() != 9 + *n + 2 || dataFrame[9 + *n] != '\x03') return std::nullopt;
  return dataFrame.substr(9, *n);
}

// The first frame is the header with the total size, the others carry the data in order. The
// result is Complete only if the payloads add up to exactly that size; otherwise the data is
// cleared, so no partial signature gets out.
SignatureUpload AssembleSignature(const std::vector<std::string>& frames) {
  SignatureUpload upload;
  if (frames.empty()) return upload;
  const auto size = SignatureSize(frames[0]);
  if (!size) return upload;
  if (*size == 0) {
    upload.kind = SignatureUpload::Kind::Empty;
    return upload;
  }
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const auto payload = SignaturePayload(frames[i]);
    // Checked before appending, so the data never grows past the announced size.
    if (!payload || upload.data.size() + payload->size() > *size) {
      upload.data.clear();
      return upload;
    }
    upload.data += *payload;
  }
  if (upload.data.size() != *size) {
    upload.data.clear();
    return upload;
  }
  upload.kind = SignatureUpload::Kind::Complete;
  return upload;
}

// Returns true for characters that belong to a signature payload, which may hold any byte value.
// Characters must be passed one by one in the order received, because the header and the count
// carry over between calls.
bool ReceiveFilter::FilterReceivedChar(char c) {
  // While a payload is being counted off, an STX byte inside it is not taken for the start of a
  // packet.
  if (PayloadBytesLeft <= 0) {
    if (c == kSTX) {
      PacketHeader.clear();
    } else if (PacketHeader.size() < 8) {
      // Only the first 8 characters after the STX decide; the rest is never looked at.
      PacketHeader += c;
    }
    if (PacketHeader.size() > 7 && startsWith(PacketHeader, "S02")) {
      if (const auto n = decimal(std::string_view(PacketHeader).substr(4, 4))) {
        // The extra one is for the current character, the last length digit, which is counted off
        // below and also returns true. With a length of 5 the count is set to 6 and leaves this
        // call at 5.
        PayloadBytesLeft = static_cast<int>(*n) + 1;
        PacketHeader.clear();
      }
    }
  }
  const bool payload = PayloadBytesLeft > 0;
  if (payload) --PayloadBytesLeft;
  return payload;
}

// --- Tip questions -----------------------------------------------------------------------------

std::string TipQuestion(std::string_view total) {
  // The total is inserted as given, so the caller formats it, without the dollar sign.
  return "Your current total is $" + std::string(total) + ".  Would you like to add a tip?";
}

std::string TipConfirmation(std::string_view totalWithTip) {
  return "Your total with tip is $" + std::string(totalWithTip) + ".  Is this correct?";
}

// --- Display text ------------------------------------------------------------------------------

std::string ColorNameToHex(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kColours[] = {
      {"BLUE", "0000FF"},   {"NAVY", "33339F"},   {"GREEN", "33C033"},  {"RED", "FF0000"},
      {"PURPLE", "900090"}, {"YELLOW", "FFFF00"}, {"MAROON", "900000"}, {"TEAL", "33339F"},
      {"GRAY", "808080"},   {"SILVER", "C0C0C0"},
  };
  // Names match in either case. Anything outside the table gives black, including a colour already
  // written as hex.
  const std::string upper = asciiUpper(name);
  for (const auto& [colour, hex] : kColours)
    if (upper == colour) return std::string(hex);
  return "000000";
}

// Strips an alignment tag from the line and turns it into a pixel offset in xOffset. An enclosing
// colour tag is taken off first, since the alignment tag is looked for only at the very start of
// the text, and is put back around the result.
std::string ConvertMarkupToFormText(std::string_view line, const Screen& screen, int& xOffset) {
  std::string text(line);
  std::string openTag, closing;
  const std::string upperLine = asciiUpper(line);
  // A line of blanks only finds no such position; the min then turns npos into the line's size,
  // which gives an empty view instead of a throw.
  if (startsWith(std::string_view(upperLine).substr(
                     std::min(upperLine.size(), upperLine.find_first_not_of(' '))),
                 std::string(kOpenColour) + "\"")) {
    text = platform::trim(line);
    const auto gt = text.find('>');
    if (gt != std::string::npos && text.size() > 10) {
      openTag = text.substr(0, gt + 1);
      if (endsWith(text, kCloseColour) && text.size() >= gt + 1 + kCloseColour.size()) {
        text = text.substr(gt + 1, text.size() - kCloseColour.size() - (gt + 1));
        closing = std::string(kCloseColour);
      } else {
        text = text.substr(gt + 1);
      }
    }
  }

  const int visible = VisibleTextLength(text);
  // Multiplying before halving keeps half a character: 4 visible of 39 gives 8 * 35 / 2 = 140,
  // where halving first would give 136.
  const int centred = screen.CharWidth * (screen.CharsPerLine - visible) / 2;
  struct Alignment {
    std::string_view tag;
    std::string_view end;
    int x;
  };
  const Alignment alignments[] = {
      {"<CENTER>", "</CENTER>", centred},
      {"<DIV ALIGN=\"RIGHT\">", "</DIV>", (screen.CharsPerLine - visible) * screen.CharWidth},
      {"<DIV ALIGN=\"LEFT\">", "</DIV>", 0},
      {"<DIV ALIGN=\"CENTER\">", "</DIV>", centred},
  };
  xOffset = 0;
  // Tags are matched on the upper-case copy but cut from the original, so the text shown keeps its
  // case.
  const std::string upper = asciiUpper(text);
  for (const Alignment& a : alignments) {
    if (!startsWith(upper, a.tag)) continue;
    text = text.substr(a.tag.size());
    if (endsWith(asciiUpper(text), a.end)) text.resize(text.size() - a.end.size());
    xOffset = a.x;
    if (visible == 0) {
      // "0" marks an aligned line with nothing to show. BuildScreenCommands turns it into blanks,
      // and BuildTextCommands skips it when it stands inside a colour tag.
      text = "0";
      xOffset = 0;
    }
    break;
  }
  if (!openTag.empty()) return openTag + text + std::string(kCloseColour) + closing;
  return text;
}

// Splits one line at its colour tags and makes a draw command for each run of text. `Total <FONT
// COLOR="RED">5.00</FONT>` first draws "Total ", then "5.00" in FF0000, and then drops the closing
// tag. Each pass removes something from the rest, which is what ends the loop.
std::vector<std::string> BuildTextCommands(int x, int row, std::string_view line,
                                           const Screen& screen) {
  std::vector<std::string> commands;
  std::string colour = "000000";
  std::string rest(line);
  int previousLength = 0;
  while (!rest.empty()) {
    // Moves past the run drawn in the pass before. The length is reset at once, so a pass that
    // only drops a tag does not move x again.
    x += screen.CharWidth * previousLength;
    previousLength = 0;
    const std::string upper = asciiUpper(rest);
    const auto open = upper.find(kOpenColour);
    const auto close = upper.find(kCloseColour);
    std::string run;
    bool hasRun = true;
    if (open == std::string::npos && close == std::string::npos) {
      run = rest;
      rest.clear();
    } else if (close != std::string::npos && (open == std::string::npos || close < open)) {
      if (close == 0) {
        rest.erase(0, kCloseColour.size());
        hasRun = false;
      } else {
        run = rest.substr(0, close);
        // The tag itself stays at the front of the rest, for the next pass to handle.
        rest.erase(0, close);
      }
    } else if (close != std::string::npos) {  // an opening tag, and a closing one after it
      if (open != 0) {
        run = rest.substr(0, open);
        rest.erase(0, open);
      } else {
        // A closing tag directly after `<FONT COLOR=` stands at 12, before the end of the 13
        // characters; the count is then 0, as an unsigned subtraction would wrap to a huge number.
        run = std::string(safeSub(rest, kOpenColourLength,
                                  close > kOpenColourLength ? close - kOpenColourLength : 0));
        takeColour(run, colour);
        rest.erase(0, close);
      }
    } else {  // only an opening tag
      if (open != 0) {
        run = rest.substr(0, open);
        rest.erase(0, open);
      } else {
        run = std::string(safeSub(rest, kOpenColourLength));
        takeColour(run, colour);
        rest.clear();
      }
    }
    if (!hasRun) continue;
    if (!run.empty() && run != "0")
      commands.push_back(DrawTextCommand(
          x + screen.OriginX, row * screen.LineHeight + screen.OriginY, screen, run, colour));
    previousLength = VisibleTextLength(run);
  }
  return commands;
}

// Makes the commands for a whole screen, row by row. Rows with no line left are filled with blanks
// as wide as the screen.
std::vector<std::string> BuildScreenCommands(const std::vector<std::string>& lines,
                                             const Screen& screen) {
  std::vector<std::string> commands;
  const int count = static_cast<int>(lines.size());
  // Only the last lines fit: with 20 lines and 16 rows the first one shown is index 4.
  const int first = std::max(0, count - screen.LinesPerScreen);
  // The max keeps a negative count from turning into a huge size in the cast.
  const std::string blanks(static_cast<std::size_t>(std::max(screen.CharsPerLine, 0)), ' ');
  for (int row = 0; row < screen.LinesPerScreen; ++row) {
    const int index = first + row;
    std::string text = blanks;
    int x = 0;
    if (index < count) {
      std::string line =
          replaceAll(replaceAll(lines[static_cast<std::size_t>(index)], "<br>", ""), "<BR>", "");
      text = ConvertMarkupToFormText(line, screen, x);
    }
    if (text.empty() || text == "0") text = blanks;
    // A rule becomes a row of dashes over the full width, 39 on the narrow screens.
    if (asciiUpper(text) == "<HR>") text = std::string(blanks.size(), '-');
    for (std::string& command : BuildTextCommands(x, row, text, screen))
      commands.push_back(std::move(command));
  }
  return commands;
}

}  // namespace pinpad::mx
