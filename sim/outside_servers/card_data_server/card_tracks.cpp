#include "sim/outside_servers/card_data_server/card_tracks.h"

#include <optional>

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

struct Track {
  std::string account, expMonth, expYear, name;
};

// The expiry that follows a field separator: four digits YYMM, or none when the next field
// separator (or the end) stands in its place.
bool ReadExpiry(std::string_view rest, char separator, Track& t) {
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
  t.account = std::string(body.substr(1, first - 1));
  if (t.account.size() < kAccountMin || t.account.size() > kAccountMax || !IsDigits(t.account))
    return std::nullopt;
  std::string_view name = body.substr(first + 1, second - first - 1);
  if (name.size() > 26) return std::nullopt;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  t.name = std::string(name);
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
  t.account = std::string(body.substr(0, eq));
  if (t.account.size() < kAccountMin || t.account.size() > kAccountMax) return std::nullopt;
  if (!ReadExpiry(body.substr(eq + 1), '=', t)) return std::nullopt;
  return t;
}

}  // namespace

CardParseResult ParseCardTracks(std::string_view swipe, bool ignoreErrorTracks, ParsedCard& card) {
  card = ParsedCard{};
  std::optional<Track> t1, t2;
  std::string raw1, raw2;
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
    size_t start = c == 'B' || c == 'b' ? i : i + 1;
    size_t end = start;
    while (end < swipe.size() && swipe[end] != '?' && swipe[end] != '|') ++end;
    const bool closed = end < swipe.size() && swipe[end] == '?';
    std::string_view body = swipe.substr(start, end - start);
    std::optional<Track> parsed =
        closed ? (track1 ? ParseTrack1(body) : ParseTrack2(body)) : std::nullopt;
    if (!parsed || (track1 ? t1 : t2)) {
      damaged = true;  // damaged, unterminated, or a track read twice
    } else if (track1) {
      t1 = parsed;
      raw1 = std::string(swipe.substr(i, end + 1 - i));
      card.track1 = std::string(body);
    } else {
      t2 = parsed;
      raw2 = std::string(swipe.substr(i, end + 1 - i));
      card.track2 = std::string(body);
    }
    i = closed ? end + 1 : end;
  }
  if (t1 && t2 && t1->account != t2->account) {
    damaged = true;
    t1.reset();  // track 2 is the one the payment networks use
    card.track1.clear();
  }
  if (!anyTrack) {
    card = ParsedCard{};
    return kCardNoTrack;
  }
  if (damaged && !ignoreErrorTracks) {
    card = ParsedCard{};
    return kCardTrackError;
  }
  if (!t1 && !t2) {
    card = ParsedCard{};
    return kCardNoGoodTrack;
  }
  card.trackData = (t1 ? raw1 : std::string()) + (t2 ? raw2 : std::string());
  const Track& main = t2 ? *t2 : *t1;
  card.account = main.account;
  card.expMonth = main.expMonth;
  card.expYear = main.expYear;
  if (t1) card.name = t1->name;
  if (card.expMonth.empty() && t1 && t2) {
    card.expMonth = t1->expMonth;
    card.expYear = t1->expYear;
  }
  return kCardParsed;
}

}  // namespace sim
