/*
 * Drives pen input with strokes and raw bytes from a test pad, then compares the touches read, the
 * notices posted and the bytes the pad received. Most of the stroke checks go through nextBurst,
 * which waits for a numbered notice, lets the bytes arrive and reads packets until none is left,
 * as a window's handler does. Reading to the end matters because it arms the next notice. Notice
 * numbers run on through a test, so a later burst needs a higher number.
 */
#include "pinpad/penware/commands/pw_pen_input.h"

#include <gtest/gtest.h>

#include "pinpad/penware/commands/pw_command_table.h"
#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"

namespace penware {
namespace {

using namespace std::chrono_literals;
using test_support::RecordingNotifier;

// What PwGetPenPoint gave after one packet, with its result first. {1, 400, 800, 0} is a pen-down
// that opens a new touch.
struct Touch {
  int down;
  int32_t x, y;
  int notNew;
  bool operator==(const Touch&) const = default;
};

// Lets gtest print touches in readable form when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Touch& t) {
  return os << "{" << t.down << ", " << t.x << ", " << t.y << ", " << t.notNew << "}";
}

// What the window's handler does on its notice: reads packets until none is left.
std::vector<Touch> readPackets() {
  std::vector<Touch> out;
  while (PwReadPenPacket()) {
    Touch t{};
    t.down = PwGetPenPoint(&t.x, &t.y, &t.notNew);
    out.push_back(t);
  }
  return out;
}

// One pen packet as a model-3000 pad sends it (tablet coordinates); `spoiled` breaks its check.
std::string penPacket(bool down, int32_t x, int32_t y, bool spoiled = false) {
  // The pad works in units of four, so a coordinate that is not a multiple of 4 loses its
  // remainder.
  x /= 4;
  y /= 4;
  // The second byte holds the bits of x and y above the low seven, and just the first byte has its
  // top bit set. Pen down at 412, 816 is 103, 204 in pad units and becomes 90 01 67 4C with the
  // check 3A.
  uint8_t b[5] = {static_cast<uint8_t>(down ? 0x90 : 0x80),
                  static_cast<uint8_t>(((x >> 7) & 7) << 3 | ((y >> 7) & 7)),
                  static_cast<uint8_t>(x & 0x7F), static_cast<uint8_t>(y & 0x7F), 0};
  b[4] = static_cast<uint8_t>(((b[0] ^ b[1] ^ b[2] ^ b[3]) & 0x7F) ^ (spoiled ? 1 : 0));
  return std::string(reinterpret_cast<char*>(b), 5);
}

class PwPenInputTest : public test_support::PadTest {
 protected:
  void SetUp() override { PwSetNotifier(notifier); }
  // Waits for the next notice and reads what it announced.
  std::vector<Touch> nextBurst(size_t notice) {
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(notifier->waitFor(notice));
    EXPECT_TRUE(pad().waitUntil([] { return PwInputWaiting() > 0; }, 2000ms));
    std::this_thread::sleep_for(20ms);  // the whole burst is in
    return readPackets();
  }
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
};

TEST_F(PwPenInputTest, ScriptedStrokesBecomePenDownPointsWithOneNoticePerBurst) {
  connect({.model = 3000});
  EXPECT_EQ(PwStartPenInput(0x77, 1044, 1, 2), 1);
  EXPECT_EQ(wire(), "41 30 00 00");
  EXPECT_EQ(PwPenInputOn(), 1);
  pad().penStrokes({{{400, 800}, {404, 808}, {412, 816}}, {{2000, 2000}}});
  // The lift of a stroke comes as a packet of its own and keeps the last point. The final member
  // is 0 just where a stroke begins.
  const std::vector<Touch> expected = {{1, 400, 800, 0}, {1, 404, 808, 1},   {1, 412, 816, 1},
                                       {0, 412, 816, 1}, {1, 2000, 2000, 0}, {0, 2000, 2000, 1}};
  EXPECT_EQ(nextBurst(1), expected);
  EXPECT_FALSE(notifier->waitFor(2, 200ms));  // read out: armed again, nothing waits
  EXPECT_EQ(notifier->notices()[0], (PwNotice{0x77, 1044, 1, 2}));
  // The notice must come from the reader thread, not from the thread running the test.
  EXPECT_NE(notifier->threads()[0], std::this_thread::get_id());

  pad().penStrokes({{{8, 12}}});
  EXPECT_EQ(nextBurst(2), (std::vector<Touch>{{1, 8, 12, 0}, {0, 8, 12, 1}}));
  EXPECT_EQ(notifier->count(), 2u);

  clearWire();
  PwStopPenInput();
  EXPECT_EQ(PwPenInputOn(), 0);
  EXPECT_EQ(wire(), "40 30 00 00");
  pad().penStrokes({{{1, 1}}});  // pen input is off: the pad keeps them
  EXPECT_FALSE(notifier->waitFor(3, 200ms));
}

TEST_F(PwPenInputTest, TheCaptureWindowFiltersInTheLibraryOrInThePad) {
  connect({.model = 3000});
  // An edge on the tablet's edge: the library lifts the pen outside.
  EXPECT_EQ(PwSetCaptureWindow(1000, 0, 0, 1000), 1);
  // The corners were given as 1000, 0 and 0, 1000; sorted, they make left 0, top 0, width 1000 (E8
  // 03) and height 1000.
  EXPECT_EQ(wire(), "33 30 09 00 00 00 00 00 E8 03 E8 03 00");
  int32_t l, t, r, b;
  EXPECT_EQ(PwGetCaptureWindow(&l, &t, &r, &b), 1);
  EXPECT_EQ(std::vector<int32_t>({l, t, r, b}), std::vector<int32_t>({0, 0, 1000, 1000}));
  PwStartPenInput(1, 1044, 0, 0);
  pad().penStrokes({{{500, 500}, {2000, 2000}}});
  // The point at 2000, 2000 loses its pen-down bit and reads as a lift at 500, 500; the real lift
  // behind it gives the same touch once more.
  EXPECT_EQ(nextBurst(1),
            (std::vector<Touch>{{1, 500, 500, 0}, {0, 500, 500, 1}, {0, 500, 500, 1}}));

  // Away from every edge the pad filters, so the library takes every point.
  clearWire();
  EXPECT_EQ(PwSetCaptureWindow(1500, 3000, 2500, 3500), 1);
  EXPECT_EQ(PwGetCaptureWindow(nullptr, nullptr, nullptr, nullptr), 0);
  // This point lies outside the window and the test pad sends it regardless, which shows that the
  // library no longer filters.
  pad().penStrokes({{{100, 100}}});
  EXPECT_EQ(nextBurst(2), (std::vector<Touch>{{1, 100, 100, 0}, {0, 100, 100, 1}}));
  clearWire();
  EXPECT_EQ(PwResetCaptureWindow(), 1);
  EXPECT_EQ(wire(), "33 30 08 00 00 00 00 00 00 00 00 00");
  PwGetCaptureWindow(&l, &t, &r, &b);
  EXPECT_EQ(std::vector<int32_t>({l, t, r, b}), std::vector<int32_t>({0, 0, 4095, 4095}));
}

TEST_F(PwPenInputTest, PointsOnTheCaptureWindowsRightAndBottomEdgesAreInside) {
  connect({.model = 3000});
  ASSERT_EQ(PwSetCaptureWindow(0, 0, 1000, 1000), 1);  // the library filters
  PwStartPenInput(1, 1044, 0, 0);
  // 1004 is the first x beyond the edge that a model-3000 pad can send, as its coordinates move in
  // steps of four.
  pad().penStrokes({{{1000, 500}, {500, 1000}, {1000, 1000}, {1004, 1000}}});
  EXPECT_EQ(nextBurst(1), (std::vector<Touch>{{1, 1000, 500, 0},
                                              {1, 500, 1000, 1},
                                              {1, 1000, 1000, 1},
                                              {0, 1000, 1000, 1},
                                              {0, 1000, 1000, 1}}));
}

TEST_F(PwPenInputTest, CommandsHoldPenInputSuspendedOnceEvenWhenNested) {
  connect({.model = 3000});
  PwStartPenInput(1, 1044, 0, 0);
  clearWire();
  uint8_t answer = 0;
  EXPECT_EQ(PwRunCommand(0x1000, {}, {&answer, 1}), 1);
  // Pen off (0x3040), the command itself (0x1000), then pen on (0x3041), each with a length of 0.
  EXPECT_EQ(wire(), "40 30 00 00 00 10 00 00 41 30 00 00");
  clearWire();
  {
    // The outer bracket sends pen on when it is destroyed, so the bytes are compared after the
    // block.
    detail::PenInputBracket outer;
    EXPECT_EQ(PwRunCommand(0x1000, {}, {&answer, 1}), 1);  // a cancel from another window
  }
  EXPECT_EQ(wire(), "40 30 00 00 00 10 00 00 41 30 00 00");
  clearWire();
  PwStopPenInput();
  EXPECT_EQ(PwRunCommand(0x1000, {}, {&answer, 1}), 1);  // pen input off: no bracket
  // The leading 40 30 comes from PwStopPenInput; the command then goes out alone.
  EXPECT_EQ(wire(), "40 30 00 00 00 10 00 00");
}

TEST_F(PwPenInputTest, BadPacketsAndPartialPackets) {
  connect({.model = 3000});
  PwStartPenInput(1, 1044, 0, 0);
  pad().device().send(std::string("\x90\x09\x05", 3));
  ASSERT_TRUE(notifier->waitFor(1));
  ASSERT_TRUE(pad().waitUntil([] { return PwInputWaiting() == 3; }, 2000ms));
  // Running out of bytes also arms the notice again, without which the wait for notice 2 below
  // would fail.
  EXPECT_EQ(PwReadPenPacket(), 0);  // the rest is still to come
  pad().device().send(std::string("\x06\x1A", 2));
  ASSERT_TRUE(notifier->waitFor(2));
  ASSERT_TRUE(pad().waitUntil([] { return PwInputWaiting() == 2; }, 2000ms));
  EXPECT_EQ(PwReadPenPacket(), 1);
  int32_t x, y;
  EXPECT_EQ(PwGetPenPoint(&x, &y, nullptr), 1);
  // The second byte 0x09 adds 128 to both coordinates: (128 + 5) * 4 = 532 and (128 + 6) * 4 =
  // 536.
  EXPECT_EQ(x, 532);
  EXPECT_EQ(y, 536);
  EXPECT_EQ(PwReadPenPacket(), 0);

  // The same packet with 1B where the check should be 1A.
  pad().device().send(std::string("\x90\x09\x05\x06\x1B", 5));
  ASSERT_TRUE(notifier->waitFor(3));
  ASSERT_TRUE(pad().waitUntil([] { return PwInputWaiting() == 5; }, 2000ms));
  EXPECT_EQ(PwReadPenPacket(), 0);
  EXPECT_EQ(PwTakeError(), 2);
}

TEST_F(PwPenInputTest, PacketsBehindABadOneAreReportedAndTheNoticesGoOn) {
  connect({.model = 3000});
  PwStartPenInput(1, 1044, 0, 0);
  pad().device().send(penPacket(true, 400, 800) + penPacket(true, 404, 808, true) +
                      penPacket(true, 412, 816) + penPacket(false, 412, 816));
  // The spoiled packet at 404, 808 vanishes without ending the touch, so 412, 816 still counts as
  // its continuation.
  EXPECT_EQ(nextBurst(1),
            (std::vector<Touch>{{1, 400, 800, 0}, {1, 412, 816, 1}, {0, 412, 816, 1}}));
  EXPECT_EQ(PwTakeError(), 2);
  // The next touch is announced as ever.
  pad().penStrokes({{{8, 12}}});
  EXPECT_EQ(nextBurst(2), (std::vector<Touch>{{1, 8, 12, 0}, {0, 8, 12, 1}}));
}

TEST_F(PwPenInputTest, OlderPadsSwitchPenInputWithByteCommands) {
  EXPECT_EQ(PwStartPenInput(1, 1073, 0, 0), 0);  // not connected
  connect({.model = 2000});
  EXPECT_EQ(PwSetCaptureWindow(512, 256, 768, 512), 1);  // the pad filters: sent with pen on
  EXPECT_EQ(wire(), "");
  PwStartPenInput(1, 1073, 0, 0);
  // 0xED with the window scaled to 240 x 128: 120, 32, 180 - 120, 64 - 32; then pen on.
  EXPECT_EQ(wire(), "ED 78 20 3C 20 C1");
  clearWire();
  EXPECT_EQ(PwSetPenOption(1), 1);  // restarts pen input, which now sends the option
  // C0 is the suspend; the resume then repeats the window before pen on, and the option CC follows
  // last.
  EXPECT_EQ(wire(), "C0 ED 78 20 3C 20 C1 CC");
  pad().penStrokes({{{100, 200}}});
  EXPECT_EQ(nextBurst(1), (std::vector<Touch>{{1, 100, 200, 0}, {0, 100, 200, 1}}));
  detail::ResetLibraryForTest();

  connect({.model = 1500});
  EXPECT_EQ(PwOptionC3On(), 1);
  EXPECT_EQ(PwOptionC3Off(), 1);
  // With pen input off this changes just the flag and sends nothing, so the single D6 below
  // belongs to the next call.
  EXPECT_EQ(PwSetLegacyOption(0), 1);
  EXPECT_EQ(PwSetLegacyOption(1), 1);
  EXPECT_EQ(wire(), "C3 C4 D6");
}

}  // namespace
}  // namespace penware
