/*
 * Turns tagged text into display lines and hands each line out as runs of evenly formatted text;
 * it also lays out plain text for fixed character grids. Parse splits at block tags, wraps,
 * carries open tags onward and drops empty lines, in that order, because each step works on the
 * lines the step before it left. NextTextRun stores nothing in the parser: it reads the line's
 * tags again from the start on each call, so the caller's position is all that links one call to
 * the next. The work is done on UTF-32 so that widths and positions count code points, while Lines
 * holds UTF-8.
 */
#include "pinpad/core/base/html_parser.h"

#include <algorithm>
#include <optional>

#include "pinpad/core/base/utilities.h"
#include "platform/text.h"

namespace pinpad {
namespace {

using U = std::u32string;
using UV = std::u32string_view;

U toU(std::string_view s) { return platform::utf8ToCodePoints(s); }
std::string toUtf8(UV s) { return platform::codePointsToUtf8(s); }

// Only a to z change, so length and positions stay those of the input and accented letters keep
// their case.
U upper(UV s) {
  U out(s);
  for (char32_t& c : out)
    if (c >= U'a' && c <= U'z') c -= 32;
  return out;
}

bool contains(UV text, UV part) { return text.find(part) != UV::npos; }

// Matches do not overlap, as the search goes on behind each one. The part must not be empty, or
// the search would stay in place.
size_t countOf(UV text, UV part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != UV::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

bool isBlankOrControl(char32_t c) { return c <= U' '; }

// Position (from 1) of the last ">" of the text, 0 when there is none. A "<" opens a tag only
// before it: a "<" that no ">" follows is plain text.
size_t lastClose(UV text) {
  size_t at = text.rfind(U'>');
  return at == UV::npos ? 0 : at + 1;
}

struct FoundTag {
  size_t start;  // position of "<", from 1
  size_t end;    // position of ">"
  U text;        // between them, in upper case
};

// The first tag of the text from position `from` on.
std::optional<FoundTag> findTag(UV text, size_t from) {
  const size_t closeLimit = lastClose(text);
  bool inTag = false;
  FoundTag tag{0, 0, {}};
  for (size_t i = from; i <= text.size(); ++i) {
    char32_t c = text[i - 1];
    // A second "<" starts the tag over: in "<a<B>" the tag found is B and its start is 3.
    if (c == U'<' && i < closeLimit) {
      tag.start = i;
      tag.text.clear();
      inTag = true;
    } else if (c == U'>') {
      // A ">" right at the search start is stepped over; further on, one with no tag text before
      // it ends the search.
      if (i == from) continue;
      tag.end = i;
      tag.text = upper(tag.text);
      if (tag.text.empty()) return std::nullopt;
      return tag;
    } else if (inTag) {
      tag.text += c;
    }
  }
  return std::nullopt;
}

// Characters outside tags; "<" and ">" are not counted (a "<" that no ">" follows is).
int visibleLength(UV line) {
  const size_t closeLimit = lastClose(line);
  int count = 0;
  bool inTag = false;
  for (size_t i = 1; i <= line.size(); ++i) {
    char32_t c = line[i - 1];
    if (c == U'<' && i < closeLimit)
      inTag = true;
    else if (c == U'>')
      inTag = false;
    else if (!inTag)
      ++count;
  }
  return count;
}

// The index of a name is the number stored in TextProperties::Color, so the order here must match
// the list in the header.
constexpr UV kColorNames[] = {U"BLACK", U"BLUE",   U"GRAY",   U"GREEN", U"RED",   U"SILVER",
                              U"NAVY",  U"YELLOW", U"MAROON", U"TEAL",  U"PURPLE"};

U colorTag(size_t index) { return U(U"FONT COLOR=\"") + U(kColorNames[index]) + U(U"\""); }

// Splits a rule tag into words at blanks and commas. A quoted word may hold either; its quotes
// are dropped.
std::vector<U> ruleWords(UV tag) {
  std::vector<U> words;
  size_t i = 0;
  while (i < tag.size()) {
    if (isBlankOrControl(tag[i]) || tag[i] == U',') {
      ++i;
      continue;
    }
    U word;
    // Quotes are looked at only where a word begins. WIDTH="50%" is therefore one word that still
    // holds its quotes, which is why applyTag strips them from values.
    if (tag[i] == U'"') {
      size_t close = tag.find(U'"', i + 1);
      size_t stop = close == UV::npos ? tag.size() : close;
      word = U(tag.substr(i + 1, stop - i - 1));
      i = close == UV::npos ? tag.size() : close + 1;
    } else {
      while (i < tag.size() && !isBlankOrControl(tag[i]) && tag[i] != U',') word += tag[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

// The value of the first NAME=value word, "" when there is none.
U ruleValue(const std::vector<U>& words, UV name) {
  // The name must match exactly. A blank after the "=" ends the word, so "WIDTH= 50" gives an
  // empty value and the caller's default applies.
  for (const U& w : words) {
    size_t eq = w.find(U'=');
    if (eq != U::npos && UV(w).substr(0, eq) == name) return w.substr(eq + 1);
  }
  return {};
}

U without(U s, std::initializer_list<char32_t> chars) {
  for (char32_t c : chars) std::erase(s, c);
  return s;
}

// Expects the tag in upper case and without its brackets, and changes only what that tag governs,
// so properties add up over a line. Apart from the HR test, tags must match whole: an extra blank
// or attribute makes them unknown.
void applyTag(UV tag, TextProperties& p) {
  if (tag == U"B") {
    p.Bold = 1;
    return;
  }
  if (tag == U"/B") {
    p.Bold = 0;
    return;
  }
  if (tag == U"U") {
    p.Underline = 1;
    return;
  }
  if (tag == U"/U") {
    p.Underline = 0;
    return;
  }
  if (tag == U"STRIKE") {
    p.Strike = 1;
    return;
  }
  if (tag == U"/STRIKE") {
    p.Strike = 0;
    return;
  }
  for (size_t i = 0; i < std::size(kColorNames); ++i)
    if (tag == colorTag(i)) {
      p.Color = static_cast<uint8_t>(i);
      return;
    }
  if (tag == U"FONT") {
    p.Color = 0;
    return;
  }
  if (tag == U"CENTER" || tag == U"DIV ALIGN=\"CENTER\"") {
    p.Alignment = 2;
    return;
  }
  if (tag == U"DIV ALIGN=\"RIGHT\"") {
    p.Alignment = 1;
    return;
  }
  if (tag == U"/CENTER" || tag == U"DIV ALIGN=\"LEFT\"" || tag == U"/DIV") {
    p.Alignment = 0;
    return;
  }
  if (!contains(tag, U"HR")) return;
  p.IsRule = 1;
  std::vector<U> words = ruleWords(tag);
  if (contains(tag, U"ALIGN=")) {
    U align = upper(without(ruleValue(words, U"ALIGN"), {U'"'}));
    if (align == U"LEFT")
      p.Alignment = 0;
    else if (align == U"RIGHT")
      p.Alignment = 1;
    else if (align == U"CENTER")
      p.Alignment = 2;
  }
  // A value that is no whole number falls back to the default: "50%" in quotes gives 50, ABC gives
  // 100.
  if (contains(tag, U"WIDTH="))
    p.RuleWidth = StrToIntDef(toUtf8(without(ruleValue(words, U"WIDTH"), {U'"', U'%'})), 100);
  if (contains(tag, U"SIZE="))
    p.RuleSize = StrToIntDef(toUtf8(without(ruleValue(words, U"SIZE"), {U'"'})), 1);
}

// The tags carried into the next line when a line leaves them open, in the order they are
// looked at.
struct TagPair {
  U open, close;
};
// Tags are kept with their brackets so that they can be counted in a line and inserted as they
// stand. Several openers share one closer, so a </DIV> counts against each of the three DIV forms
// and a </FONT> against each colour.
const std::vector<TagPair>& carriedPairs() {
  static const std::vector<TagPair> pairs = [] {
    std::vector<TagPair> p = {
        {U"<CENTER>", U"</CENTER>"},
        {U"<DIV ALIGN=\"LEFT\">", U"</DIV>"},
        {U"<DIV ALIGN=\"CENTER\">", U"</DIV>"},
        {U"<DIV ALIGN=\"RIGHT\">", U"</DIV>"},
        {U"<B>", U"</B>"},
        {U"<U>", U"</U>"},
        {U"<STRIKE>", U"</STRIKE>"},
    };
    for (size_t i = 0; i < std::size(kColorNames); ++i)
      p.push_back({U"<" + colorTag(i) + U">", U"</FONT>"});
    return p;
  }();
  return pairs;
}

// Cuts a line of more than `width` visible characters at blanks outside tags.
std::vector<U> wrapLine(UV line, int width) {
  std::vector<U> pieces;
  const size_t closeLimit = lastClose(line);
  size_t pieceStart = 1, lastSpace = 1;
  int count = 0;
  bool inTag = false;
  for (size_t i = 1; i <= line.size(); ++i) {
    // The test comes before character i is counted, so a blank in position 40 can still end a line
    // of 39: with a blank at every fifth position, count is 40 when i is 41, and the cut leaves 39
    // characters. Without a blank behind the piece's start nothing is cut, so a long word stays
    // whole.
    if (count > width && lastSpace > pieceStart) {
      pieces.emplace_back(line.substr(pieceStart - 1, lastSpace - pieceStart));
      pieceStart = lastSpace + 1;
      lastSpace = pieceStart;
      count = 0;
    }
    char32_t c = line[i - 1];
    if (c == U'<' && i < closeLimit) {
      inTag = true;
    } else if (c == U'>') {
      inTag = false;
    } else if (!inTag) {
      ++count;
      if (c == U' ') lastSpace = i;
    }
  }
  pieces.emplace_back(pieceStart <= line.size() ? line.substr(pieceStart - 1) : UV());
  return pieces;
}

}  // namespace

bool HTMLParser::Parse(std::string_view text) {
  U source = toU(text);
  std::erase(source, U'\n');
  std::erase(source, U'\r');
  // Must be saved here, because the split below eats `source` from the front.
  SourceText = toUtf8(source);

  // 1. Split at block tags.
  std::vector<U> lines;
  auto add = [&](UV piece) {
    lines.push_back(U(platform::trimmedRight(piece, platform::Blanks::kControls)));
  };
  size_t from = 1;
  // Each round either erases text up to and including the tag or moves `from` past it, so no tag
  // is found twice and the loop ends.
  while (auto tag = findTag(source, from)) {
    const size_t s = tag->start, e = tag->end;
    const U& t = tag->text;
    if (contains(t, U"HR")) {
      add(UV(source).substr(0, s - 1));
      add(UV(source).substr(s - 1, e - s + 1));
      source.erase(0, e);
      from = 1;
    } else if (t == U"CENTER" || contains(t, U"DIV ALIGN")) {
      // The opening tag stays at the front of the new line because it governs the text behind it,
      // while the closing tags below end the line they stand on. In "ab<CENTER>x" s is 3 and e is
      // 10; two characters go, and `from` becomes 9, just behind the tag.
      add(UV(source).substr(0, s - 1));
      source.erase(0, s - 1);
      from = e - s + 2;
    } else if (t == U"/CENTER" || t == U"/DIV" || t == U"BR") {
      add(UV(source).substr(0, e));
      source.erase(0, e);
      from = 1;
    } else {
      from = e + 1;
      if (contains(t, U"CUSTOMOPTION LINE=")) {
        size_t eq = t.find(U'=');
        // At most three characters behind the "=" are read, and together they must form a whole
        // number: LINE=2 gives 2, but a quoted number gives 0.
        CustomOptionLine = StrToIntDef(toUtf8(UV(t).substr(eq + 1, 3)), 0);
        CustomOptionSeen = true;
      }
    }
  }
  add(source);

  // 2. Wrap lines wider than the pad.
  std::vector<U> wrapped;
  for (const U& line : lines) {
    if (visibleLength(line) > LineWidth) {
      for (U& piece : wrapLine(line, LineWidth)) wrapped.push_back(std::move(piece));
    } else {
      wrapped.push_back(line);
    }
  }

  // 3. A tag left open at the end of a line opens the next line too (rule lines are skipped).
  for (size_t i = 0; i < wrapped.size(); ++i) {
    for (const TagPair& pair : carriedPairs()) {
      // An opener put into a later line is counted again when the loop gets there, so one open <B>
      // travels from line to line until a line closes it.
      U up = upper(wrapped[i]);
      if (countOf(up, pair.close) >= countOf(up, pair.open)) continue;
      size_t target = i + 1;
      // The second condition stops the skipping at the last line, which takes the tag even if it
      // is a rule.
      while (target < wrapped.size() && target + 1 < wrapped.size() &&
             contains(upper(wrapped[target]), U"<HR"))
        ++target;
      if (target < wrapped.size()) wrapped[target].insert(0, pair.open);
    }
  }

  // 4. Drop empty lines, then lines without a run that are neither a rule nor a break.
  std::erase_if(wrapped, [](const U& line) {
    return platform::trimmed(line, platform::Blanks::kControls).empty();
  });
  Lines.clear();
  for (const U& line : wrapped) Lines.push_back(toUtf8(line));
  // Lines must be filled before this pass, since NextTextRun reads them. Going from the end keeps
  // the indexes of the lines still to be checked unchanged when one is erased.
  for (size_t i = Lines.size(); i-- > 0;) {
    int position = 1;
    TextProperties p;
    U up = upper(toU(Lines[i]));
    if (NextTextRun(static_cast<int>(i), position, p) == 0 && !contains(up, U"<HR") &&
        !contains(up, U"<BR>"))
      Lines.erase(Lines.begin() + static_cast<long>(i));
  }
  return true;
}

int HTMLParser::NextTextRun(int lineIndex, int& position, TextProperties& props) const {
  props = TextProperties{};
  if (lineIndex < 0 || lineIndex >= static_cast<int>(Lines.size())) {
    position = 0;
    return 0;
  }
  U line = toU(Lines[static_cast<size_t>(lineIndex)]);
  // After the last run the position is one past the line, so the next call ends here and leaves
  // the position alone; the exit at the bottom sets it to 0.
  if (position > static_cast<int>(line.size())) return 0;
  const size_t closeLimit = lastClose(line);
  bool inTag = false;
  U tag, run;
  size_t stop = line.size() + 1;
  for (size_t i = 1; i <= line.size(); ++i) {
    char32_t c = line[i - 1];
    bool opens = c == U'<' && i < closeLimit;
    if (opens) {
      // Tags in front of the run are applied, and the first one behind it ends it. For
      // "ab<B>cd</B>ef" the calls return 3, 8 and 14.
      if (!run.empty()) {
        stop = i;
        break;
      }
      inTag = true;
      tag.clear();
    } else if (c == U'>') {
      inTag = false;
      applyTag(upper(tag), props);
      // A proper tag gets here with no text gathered, since its "<" would have ended the run. Only
      // a stray ">" drops text: "abc>def" gives "def".
      run.clear();
    } else if (inTag) {
      tag += c;
    } else if (static_cast<int>(i) >= position) {
      run += c;
    }
  }
  props.Text = toUtf8(run);
  // A rule has no text, so IsRule keeps it from being taken for the end of the line. The position
  // then lies past the line, and the rule is not handed out twice.
  if (!run.empty() || props.IsRule) {
    position = static_cast<int>(stop);
    return position;
  }
  position = 0;
  return 0;
}

void HTMLParser::GetLineLayout(int lineIndex, int& visibleLengthOut, int& alignment) const {
  visibleLengthOut = 0;
  alignment = 0;
  if (lineIndex < 0 || lineIndex >= static_cast<int>(Lines.size())) return;
  visibleLengthOut = visibleLength(toU(Lines[static_cast<size_t>(lineIndex)]));
  int position = 1;
  TextProperties p;
  // A line without a run reports alignment 0, whatever its tags say.
  if (NextTextRun(lineIndex, position, p) != 0) alignment = p.Alignment;
}

bool HTMLParser::GetCustomOptionLine(int& line) const {
  line = CustomOptionSeen ? CustomOptionLine : 0;
  return CustomOptionSeen;
}

std::vector<std::string> CreateWrappedLines(std::string_view text, int width) {
  std::vector<std::string> list;
  WrapTextToList(list, text, width);
  return list;
}

void WrapTextToList(std::vector<std::string>& list, std::string_view text, int width) {
  list.clear();
  // Pairs go first, in either order of CR and LF; replacing the lone CR first would turn one line
  // end into two.
  std::string normalised = ReplaceAllText(text, "\r\n", "\n");
  normalised = ReplaceAllText(normalised, "\n\r", "\n");
  normalised = ReplaceAllText(normalised, "\r", "\n");
  U t = toU(normalised);
  auto addPiece = [&](UV piece) {
    if (width >= 0 && piece.size() > static_cast<size_t>(width))
      piece = piece.substr(0, static_cast<size_t>(width));
    list.push_back(CenterText(toUtf8(piece), width));
  };
  size_t lineStart = 1, lastBreak = 0;
  for (size_t i = 1; i <= t.size(); ++i) {
    char32_t c = t[i - 1];
    if (c == U' ' || c == U'\n') lastBreak = i;
    // The cut waits until i is `width` past the line's start, then falls at the last break. With
    // width 10, "abcd efgh ijkl" is cut when i is 11, at the blank in position 10. A line end cuts
    // at once, as lastBreak has just been set to it.
    if ((static_cast<long>(i - lineStart) >= width && lastBreak != 0) || c == U'\n') {
      addPiece(UV(t).substr(lineStart - 1, lastBreak - lineStart));
      lineStart = lastBreak + 1;
      lastBreak = 0;
    }
  }
  // Text that finishes with a line end gives no extra empty line.
  if (lineStart <= t.size()) addPiece(UV(t).substr(lineStart - 1));
}

std::string CenterText(std::string_view text, int width) {
  int length = static_cast<int>(toU(text).size());
  if (length >= width) return std::string(text);
  // The division rounds down: 3 characters in a width of 10 get 3 blanks.
  return std::string(static_cast<size_t>((width - length) / 2), ' ') + std::string(text);
}

std::string JoinedListText(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& line : list) text += line + "\r\n";
  // Takes off no more than the last line's own CR LF, so an empty last line still shows: "a" and
  // "" give "a" with one CR LF.
  for (int i = 0; i < 2 && !text.empty() && (text.back() == '\n' || text.back() == '\r'); ++i)
    text.pop_back();
  return text;
}

}  // namespace pinpad
