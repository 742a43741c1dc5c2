// The simulated card-data object's track parser: real track 1 and track 2 layouts as a
// keyboard-wedge reader types them.
#include "sim/outside_servers/card_data_server/card_tracks.h"

#include <gtest/gtest.h>

namespace {

using namespace sim;

// The name is padded with blanks, so rows using this track also check that "DOE/JOHN" comes back
// trimmed.
const std::string kT1 = "%B4111111111111111^DOE/JOHN                  ^30121010000000000000?";
const std::string kT2 = ";4111111111111111=30121010000000000?";

// Runs each swipe with its own ignore flag and compares the result and four card fields. Rows that
// fail expect empty strings, because a refused swipe must leave nothing in the card.
TEST(CardTracks, ParsesTheTracksOfASwipe) {
  struct Row {
    std::string swipe;
    bool ignore;
    CardParseResult result;
    std::string account, month, year, name;
  } rows[] = {
      {kT1 + "|" + kT2 + "|", false, kCardParsed, "4111111111111111", "12", "30", "DOE/JOHN"},
      {kT2 + kT1, false, kCardParsed, "4111111111111111", "12", "30", "DOE/JOHN"},
      {kT2, false, kCardParsed, "4111111111111111", "12", "30", ""},
      {"B4111111111111111^DOE/JOHN^3012101?", false, kCardParsed, "4111111111111111", "12", "30",
       "DOE/JOHN"},
      {"b4111111111111111^DOE/JOHN^3012101?", false, kCardParsed, "4111111111111111", "12", "30",
       "DOE/JOHN"},
      {"%B4999990000000000^GIFT^^?|;4999990000000000=?", false, kCardParsed, "4999990000000000", "",
       "", "GIFT"},
      {"%E?|" + kT2, false, kCardTrackError, "", "", "", ""},
      {"%E?|" + kT2, true, kCardParsed, "4111111111111111", "12", "30", ""},
      {"%E?;E?", true, kCardNoGoodTrack, "", "", "", ""},
      {kT1 + ";5454545454545454=30121010000000000?", false, kCardTrackError, "", "", "", ""},
      {kT1 + ";5454545454545454=30121010000000000?", true, kCardParsed, "5454545454545454", "12",
       "30", ""},
      {";4111111111111111=3012", false, kCardTrackError, "", "", "", ""},      // no end sentinel
      {";4111111111111111=3013101?", false, kCardTrackError, "", "", "", ""},  // month 13
      {";41111=3012101?", false, kCardTrackError, "", "", "", ""},             // account too short
      {";4111111111111111A=3012101?", false, kCardTrackError, "", "", "", ""},
      {"4111111111111111", false, kCardNoTrack, "", "", "", ""},
      {"", false, kCardNoTrack, "", "", "", ""},
      {"-- Swipe Credit Card --", false, kCardNoTrack, "", "", "", ""},
  };
  for (const Row& r : rows) {
    // Names the swipe in a failure message, since the EXPECT checks carry on through the remaining
    // rows.
    SCOPED_TRACE(r.swipe);
    ParsedCard card;
    // Preset so that a row expecting an empty account fails if the parser leaves earlier contents
    // in place.
    card.account = "stale";
    EXPECT_EQ(ParseCardTracks(r.swipe, r.ignore, card), r.result);
    EXPECT_EQ(card.account, r.account);
    EXPECT_EQ(card.expMonth, r.month);
    EXPECT_EQ(card.expYear, r.year);
    EXPECT_EQ(card.name, r.name);
  }
}

// Feeds track 2 first to pin the joining order: trackData still has track 1 in front, and the "|"
// between the tracks is gone.
TEST(CardTracks, GivesTheTracksWithoutAndTheTrackDataWithSentinels) {
  ParsedCard card;
  ASSERT_EQ(ParseCardTracks(kT2 + "|" + kT1 + "|", false, card), kCardParsed);
  // Drops one character at each end, the "%" and the "?", hence the size minus 2.
  EXPECT_EQ(card.track1, kT1.substr(1, kT1.size() - 2));
  EXPECT_EQ(card.track2, "4111111111111111=30121010000000000");
  EXPECT_EQ(card.trackData, kT1 + kT2);
}

}  // namespace
