/*
 * Runs the card-reader calls against a simulated pad and checks the text stored and the bytes
 * sent; the first test also checks that no card data reaches the trace. The wire log gathers
 * across calls until clearWire, so some expected strings cover several reads.
 */
#include "pinpad/penware/capture/pw_card_reader.h"

#include <gtest/gtest.h>

#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"
#include "pinpad/penware/test_helpers/trace_recorder.h"

namespace penware {
namespace {

const std::string kTrack1 = "%B4111111111111111^PUBLIC/JOHN^3012101000000000000?";
const std::string kTrack2 = ";4111111111111111=30121010000000000000?";

class PwCardReaderTest : public test_support::PadTest {
 protected:
  test_support::TraceRecorder trace;
};

TEST_F(PwCardReaderTest, TracksOfACommandSetPad) {
  connect({.model = 3000});
  EXPECT_EQ(PwCheckCard(), 0);
  // Command low byte first, then a zero length; with no card waiting, no 0xE001 reset follows.
  EXPECT_EQ(wire(), "00 E0 00 00");
  pad().swipeCard(kTrack1, kTrack2, "");
  clearWire();
  pinpad::SecureText t1, t2, t3;
  EXPECT_EQ(PwReadCardTrack(1, &t1, 128), static_cast<int>(kTrack1.size()));
  EXPECT_EQ(PwReadCardTrack(2, &t2, 128), static_cast<int>(kTrack2.size()));
  EXPECT_EQ(PwReadCardTrack(3, &t3, 128), 0);
  EXPECT_EQ(t1, kTrack1);
  EXPECT_EQ(t2, kTrack2);
  EXPECT_TRUE(t3.empty());
  // Tracks 1 and 2 take two packets each, the second with capacity 128 as 80 00; track 3 is empty,
  // so only 0xE040 goes out.
  EXPECT_EQ(wire(),
            "40 E0 01 00 01 41 E0 05 00 01 00 00 80 00 "
            "40 E0 01 00 02 41 E0 05 00 02 00 00 80 00 40 E0 01 00 03");
  // A short buffer keeps its capacity's worth; the rest is read away.
  EXPECT_EQ(PwReadCardTrack(2, &t2, 10), 10);
  EXPECT_EQ(t2, kTrack2.substr(0, 10));
  EXPECT_EQ(PwCheckCard(), 1);  // card data waits: the reader is reset
  EXPECT_EQ(PwCheckCard(), 0);
  // No buffer: nothing sent, pen input left as it was.
  PwStartPenInput(1, 1044, 0, 0);
  clearWire();
  EXPECT_EQ(PwReadCardTrack(2, nullptr, 128), 0);
  EXPECT_EQ(PwReadCardTrack(2, &t2, 0), 0);
  EXPECT_EQ(wire(), "");
  EXPECT_EQ(PwPenInputOn(), 1);

  const auto traceLines = trace.all();
  // With no trace lines at all, the loop below would pass without checking anything.
  ASSERT_FALSE(traceLines.empty());
  for (const auto& line : traceLines) {
    EXPECT_EQ(line.find("4111"), std::string::npos) << line;
    EXPECT_EQ(line.find("PUBLIC"), std::string::npos) << line;
  }
}

TEST_F(PwCardReaderTest, APenInputIsHeldAroundTheRead) {
  connect({.model = 3000});
  PwStartPenInput(1, 1044, 0, 0);
  pad().swipeCard("", kTrack2, "");
  clearWire();
  pinpad::SecureText t2;
  EXPECT_EQ(PwReadCardTrack(2, &t2, 128), static_cast<int>(kTrack2.size()));
  // 0x3040 holds the pen input before the read and 0x3041 resumes it after.
  EXPECT_EQ(wire(), "40 30 00 00 40 E0 01 00 02 41 E0 05 00 02 00 00 80 00 41 30 00 00");
}

TEST_F(PwCardReaderTest, TracksOfModel2000) {
  connect({.model = 2000});
  EXPECT_EQ(PwCheckCard(), 0);
  pad().swipeCard("", kTrack2, "");
  EXPECT_EQ(PwCheckCard(), 1);
  pinpad::SecureText t2;
  EXPECT_EQ(PwReadCardTrack(2, &t2, 128), static_cast<int>(kTrack2.size()));
  EXPECT_EQ(t2, kTrack2);
  // One EB for each of the two status checks, then E6 with the track number.
  EXPECT_EQ(wire(), "EB EB E6 02");
}

TEST_F(PwCardReaderTest, BlocksAndBuffersCheckTheCountsThePadGives) {
  connect({.model = 3000});
  pad().swipeCard(kTrack1, kTrack2, "");
  pinpad::SecureText blocks[3];
  // The empty third track still counts as a block.
  EXPECT_EQ(PwReadCardBlocks(blocks, 128), 3);
  EXPECT_EQ(blocks[0], kTrack1);
  EXPECT_EQ(blocks[1], kTrack2);
  pad().scriptAnswer(0xE060, std::string("\x09\x00", 2));  // nine blocks announced
  EXPECT_EQ(PwReadCardBlocks(blocks, 128), 0);
  EXPECT_TRUE(blocks[0].empty());
  pinpad::SecureText buffer;
  // The literal is split because a, b and c are hex digits and would extend the \x00 escape; the
  // length 5 keeps the zero byte from ending the string.
  pad().scriptAnswer(0xE128, std::string("\x03\x00"
                                         "abc",
                                         5));
  EXPECT_EQ(PwReadCardBuffer(2, buffer), 2);
  EXPECT_EQ(buffer, "ab");
  detail::ResetLibraryForTest();
  // Model 100 fits neither protocol, so both calls give 0 before anything is sent.
  connect({.model = 100});
  EXPECT_EQ(PwCheckCard(), 0);
  EXPECT_EQ(PwReadCardTrack(1, &buffer, 128), 0);
  EXPECT_EQ(wire(), "");
}

}  // namespace
}  // namespace penware
