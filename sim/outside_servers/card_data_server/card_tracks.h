#pragma once
// Magnetic-stripe tracks 1 and 2 (ISO/IEC 7813) as a keyboard-wedge reader types them: track 1
// "%B<account>^<name>^<YYMM><service code><discretionary>?", track 2
// ";<account>=<YYMM><service code><discretionary>?", in any order, with "|" (the reader's Enter as
// the card dialog keeps it), CR, LF or blanks between them. Track 1 may come without its "%"
// (some readers drop it), and an expiry may be left out (a field separator in its place).
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

enum CardParseResult : int32_t {
  kCardParsed = 0,
  kCardTrackError = 1,   // a track is damaged (or the tracks disagree); not ignoring errors
  kCardNoTrack = 2,      // nothing that starts a track
  kCardNoGoodTrack = 3,  // ignoring errors, but no track was whole
};

struct ParsedCard {
  std::string trackData;  // the whole tracks read, sentinels included, in the order read
  std::string track1;     // without sentinels, from the format code on
  std::string track2;     // without sentinels
  std::string account;
  std::string expMonth;
  std::string expYear;
  std::string name;  // track 1's name field, trailing blanks removed
};

CardParseResult ParseCardTracks(std::string_view swipe, bool ignoreErrorTracks, ParsedCard& card);

}  // namespace sim
