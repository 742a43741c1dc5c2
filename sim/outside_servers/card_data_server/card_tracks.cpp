/*
 * Scans a raw swipe for track 1 and track 2, checks each candidate against its layout and fills
 * one ParsedCard from those that pass. ParseCardTracks cuts out one candidate at a time and hands
 * its body to ParseTrack1 or ParseTrack2, which both read the expiry through ReadExpiry. Damage is
 * only noted during the scan and judged after it, once the two accounts have been compared. A
 * result other than kCardParsed leaves the card empty.
 */
#include "sim/outside_servers/card_data_server/card_tracks.h"

#include <optional>
#include <string.h>

namespace sim {
namespace {

constexpr size_t kTrack1Max = 79;
constexpr size_t kTrack2Max = 40;
constexpr size_t kAccountMin = 12;
constexpr size_t kAccountMax = 19;

bool IsDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

bool IsSeparator(char c) { return c == '|' || c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// The parser's working copies are card data too: wiped before their memory goes back, so the
// stand-in leaves nothing of a swipe behind in the host that loads it.
void WipeWorking(std::string& s) noexcept {
  ::explicit_bzero(s.data(), s.capacity());
  s.clear();
}

void WipeCard(ParsedCard& card) noexcept {
  for (std::string* s : {&card.trackData, &card.track1, &card.track2, &card.account, &card.expMonth,
                         &card.expYear, &card.name})
    WipeWorking(*s);
}

// Declaring the copy operations suppresses the implicit moves, so passing a Track on copies its
// strings and the source keeps its own for the destructor to wipe.
struct Track {
  std::string account, expMonth, expYear, name;
  Track() = default;
  Track(const Track&) = default;
  Track& operator=(const Track&) = default;
  ~Track() {
    for (std::string* s : {&account, &expMonth, &expYear, &name}) WipeWorking(*s);
  }
};

// The expiry that follows a field separator: four digits YYMM, or none when the next field
// separator (or the end) stands in its place.
bool ReadExpiry(std::string_view rest, char separator, Track& t) {
  // A missing expiry succeeds with both fields left empty: after "^GIFT^" the rest is "^", and
  // after a final "=" it is empty.
  if (rest.empty() || rest[0] == separator) return true;
  if (rest.size() < 4 || !IsDigits(rest.substr(0, 4))) return false;
  int month = (rest[2] - '0') * 10 + (rest[3] - '0');
  if (month < 1 || month > 12) return false;
  t.expYear = std::string(rest.substr(0, 2));
  t.expMonth = std::string(rest.substr(2, 2));
  return true;
}

std::optional<Track> ParseTrack1(std::string_view body) {
  if (body.empty() || body.size() > kTrack1Max || (body[0] != 'B' && body[0] != 'b'))
    return std::nullopt;
  for (char c : body)
    if (c < 0x20 || c > 0x7E || c == '%' || c == '?') return std::nullopt;
  size_t first = body.find('^');
  if (first == std::string_view::npos) return std::nullopt;
  size_t second = body.find('^', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  Track t;
  // Position 0 holds the format code. With 16 digits the first "^" is at 17, so this takes 16
  // characters from position 1.
  t.account.assign(body.substr(1, first - 1));
  if (t.account.size() < kAccountMin || t.account.size() > kAccountMax || !IsDigits(t.account))
    return std::nullopt;
  std::string_view name = body.substr(first + 1, second - first - 1);
  // The width is checked before trimming, so padding blanks count towards the 26.
  if (name.size() > 26) return std::nullopt;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  t.name.assign(name);
  if (!ReadExpiry(body.substr(second + 1), '^', t)) return std::nullopt;
  return t;
}

std::optional<Track> ParseTrack2(std::string_view body) {
  if (body.empty() || body.size() > kTrack2Max) return std::nullopt;
  size_t eq = body.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  for (char c : body)
    if (!(c >= '0' && c <= '9') && c != '=') return std::nullopt;
  Track t;
  t.account.assign(body.substr(0, eq));
  if (t.account.size() < kAccountMin || t.account.size() > kAccountMax) return std::nullopt;
  if (!ReadExpiry(body.substr(eq + 1), '=', t)) return std::nullopt;
  return t;
}

}  // namespace

CardParseResult ParseCardTracks(std::string_view swipe, bool ignoreErrorTracks, ParsedCard& card) {
  WipeCard(card);
  std::optional<Track> t1, t2;
  std::string raw1, raw2;
  // Wipes the raw copies on every return path; declared after them, so it is destroyed while they
  // still exist.
  struct WipedAtEnd {
    std::string &a, &b;
    ~WipedAtEnd() {
      WipeWorking(a);
      WipeWorking(b);
    }
  } wipedAtEnd{raw1, raw2};
  bool anyTrack = false, damaged = false;
  size_t i = 0;
  while (i < swipe.size()) {
    if (IsSeparator(swipe[i])) {
      ++i;
      continue;
    }
    const char c = swipe[i];
    const bool track1 = c == '%' || c == 'B' || c == 'b';
    if (!track1 && c != ';') {
      // Not the start of a track: the rest of this line is noise.
      while (i < swipe.size() && swipe[i] != '|') ++i;
      continue;
    }
    anyTrack = true;
    // A bare "B" is itself the format code and stays in the body, while "%" and ";" are stepped
    // over.
    size_t start = c == 'B' || c == 'b' ? i : i + 1;
    size_t end = start;
    while (end < swipe.size() && swipe[end] != '?' && swipe[end] != '|') ++end;
    const bool closed = end < swipe.size() && swipe[end] == '?';
    std::string_view body = swipe.substr(start, end - start);
    std::optional<Track> parsed =
        closed ? (track1 ? ParseTrack1(body) : ParseTrack2(body)) : std::nullopt;
    // The first good copy of a track is kept. A good copy after a bad one is still taken, but
    // damaged stays set.
    if (!parsed || (track1 ? t1 : t2)) {
      damaged = true;  // damaged, unterminated, or a track read twice
    } else if (track1) {
      t1 = parsed;
      raw1.assign(swipe.substr(i, end + 1 - i));
      card.track1.assign(body);
    } else {
      t2 = parsed;
      raw2.assign(swipe.substr(i, end + 1 - i));
      card.track2.assign(body);
    }
    // Always moves forward, so the loop ends: an unclosed track stops at "|" or the end of the
    // swipe, past its first character.
    i = closed ? end + 1 : end;
  }
  if (t1 && t2 && t1->account != t2->account) {
    damaged = true;
    t1.reset();  // track 2 is the one the payment networks use
    WipeWorking(card.track1);
  }
  if (!anyTrack) {
    WipeCard(card);
    return kCardNoTrack;
  }
  if (damaged && !ignoreErrorTracks) {
    WipeCard(card);
    return kCardTrackError;
  }
  if (!t1 && !t2) {
    WipeCard(card);
    return kCardNoGoodTrack;
  }
  // Reserved in full so that appending never reallocates and frees a buffer still holding track
  // data.
  card.trackData.reserve((t1 ? raw1.size() : 0) + (t2 ? raw2.size() : 0));
  if (t1) card.trackData += raw1;
  if (t2) card.trackData += raw2;
  const Track& main = t2 ? *t2 : *t1;
  card.account = main.account;
  card.expMonth = main.expMonth;
  card.expYear = main.expYear;
  if (t1) card.name = t1->name;
  // Month and year move together, since ReadExpiry sets both or neither: track 2 ending in "="
  // with "3012" on track 1 gives 12 and 30.
  if (card.expMonth.empty() && t1 && t2) {
    card.expMonth = t1->expMonth;
    card.expYear = t1->expYear;
  }
  return kCardParsed;
}

}  // namespace sim
