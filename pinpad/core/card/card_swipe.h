#pragma once
// A card swipe's parsed fields, for every device that reads tracks: the swipe goes through the
// card-data parser (TProcessCC, over the payment product's card-data object) and its account,
// expiry month and year and name reach the swipe's outputs. The holder of the swipe (a device
// object, a family window) keeps the ignore-error-tracks flag: false at first, set for good once
// the parser answered 1 (tracks with errors).
#include <cstdint>
#include <string>
#include <string_view>

namespace pinpad {

// The outputs a parse fills; the tracks only when given.
struct SwipeFields {
  std::string* ccNum = nullptr;
  std::string* expMonth = nullptr;
  std::string* expYear = nullptr;
  std::string* name = nullptr;
  std::string* track1 = nullptr;  // the parser's track 1 and track 2, when wanted
  std::string* track2 = nullptr;
};

// Parses `swipe` ("%" track 1 "?" and ";" track 2 "?") with a new TProcessCC and the holder's
// flag. Result 0 fills the fields with the parser's values; any other result empties them: the
// parser's own failure code (1 also sets `ignoreErrorTracks`), or -1 when the parser could not
// be made or failed. Nothing of the card reaches the trace.
int32_t ParseCardSwipe(std::string_view swipe, bool& ignoreErrorTracks, const SwipeFields& out);

}  // namespace pinpad
