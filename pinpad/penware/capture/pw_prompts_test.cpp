/*
 * Drives the prompts against the simulated pad, from the request bytes to the text, number or ink
 * the caller gets. A captured signature is followed through the ink code up to a rendered picture,
 * which shows that the blob can be used and not just that it has the right length. Other tests
 * cover empty answers, buffers without room, a cancel from a second thread and a model without
 * prompts. The pad's command list shows that failed prompts are cancelled.
 */
#include "pinpad/penware/capture/pw_prompts.h"

#include <gtest/gtest.h>
#include <thread>

#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/ink/ink_blob.h"
#include "pinpad/penware/ink/ink_drawing.h"
#include "pinpad/penware/ink/ink_geometry.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"

namespace penware {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Sim = sim::PenWarePadSim;

class PwPromptsTest : public test_support::PadTest {};

// Two strokes of 20 and 10 points. The first is a zigzag that starts at (400, 2000), the point
// looked up in the ink later.
std::vector<Sim::Stroke> signature() {
  Sim::Stroke a, b;
  for (int i = 0; i < 20; ++i) a.push_back({400 + 40 * i, 2000 + 20 * (i % 5)});
  for (int i = 0; i < 10; ++i) b.push_back({800 + 8 * i, 1200 + 80 * i});
  return {a, b};
}

TEST_F(PwPromptsTest, ACapturedSignatureIsAnMpBlobTheInkReadsAndRenders) {
  connect({.model = 3000});
  pad().setSignature(signature(), 100);
  // Filled with 0xEE, so zeros in the header must have been written by the call.
  std::vector<uint8_t> blob(4000, 0xEE);
  uint16_t length = 0;
  ASSERT_EQ(PwCaptureSignature("Enter Signature", 4000, blob, &length), 1);
  // 30 points, a marker after each stroke's pen-up packet.
  EXPECT_EQ(length, (30 + 2) * 4);
  // After "MP" come the header size 16, the point data length 0x80 = 128, the byte 2, a tablet of
  // 4096 by 4096, and the resolutions 0x0400 and 0x0555.
  EXPECT_EQ(sim::toHex({reinterpret_cast<const char*>(blob.data()), 16}),
            "4D 50 10 00 80 00 02 00 00 10 00 10 00 04 55 05");
  // The length 0x13 is 2 + 15 + 2 = 19, and A0 0F at the end is the value 4000.
  EXPECT_EQ(wire(), "70 60 13 00 0F 00 45 6E 74 65 72 20 53 69 67 6E 61 74 75 72 65 A0 0F");

  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  // The ink takes header and points together, here 16 + 128 = 144 bytes, while `length` counts
  // only the points.
  ASSERT_EQ(PwLoadInk(ink.get(), blob.data(), static_cast<uint16_t>(16 + length)), 1);
  EXPECT_EQ(PwGetInkPointCount(ink.get()), 30u);
  EXPECT_EQ(PwCountInkStrokes(ink.get()), 2u);
  int32_t x, y;
  int connected;
  ASSERT_EQ(PwGetInkPoint(ink.get(), 0, &x, &y, &connected), 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(400, 2000));
  PwCropInk(ink.get());
  PwSmoothInk(ink.get());
  std::unique_ptr<PwRaster, void (*)(PwRaster*)> raster(PwRenderInkFit(ink.get()), PwFreeRaster);
  ASSERT_TRUE(raster);
  int inked = 0;
  for (int32_t ry = 0; ry < raster->height; ++ry)
    for (int32_t rx = 0; rx < raster->width; ++rx) inked += PwGetRasterPixel(raster.get(), rx, ry);
  // A loose bound: it shows that strokes were drawn without fixing the exact picture.
  EXPECT_GT(inked, 50);
}

TEST_F(PwPromptsTest, EmptyOrRefusedCaptures) {
  connect({.model = 3000});
  pad().setSignature({});
  std::vector<uint8_t> blob(4000);
  uint16_t length = 99;
  EXPECT_EQ(PwCaptureSignature("Sign", 4000, blob, &length), 0);
  EXPECT_EQ(length, 0);
  settle();
  EXPECT_EQ(pad().commandsWith(0x6001).size(), 1u);  // the pad leaves its prompt

  clearWire();
  // Exactly the header's size, so no byte is left for points and the call is refused.
  std::vector<uint8_t> small(16);
  EXPECT_EQ(PwCaptureSignature("Sign", 4000, small, &length), 0);
  EXPECT_EQ(PwCaptureSignature("Sign", 4000, blob, nullptr), 0);
  EXPECT_EQ(wire(), "");
}

// The operator's cancel from the window's thread ends the capture the worker waits for.
TEST_F(PwPromptsTest, ACancelFromAnotherThreadEndsTheWait) {
  connect({.model = 3000});
  // Pen input has to be on, or there would be nothing to hold and resume in the command list
  // below.
  PwStartPenInput(1, 1044, 0, 0);
  clearWire();
  // The answer is delayed far beyond the 5 seconds allowed below, so only the cancel can end the
  // wait in time.
  pad().setSignature(signature(), 60000);
  std::thread window([] {
    // Gives the capture time to send its request and start waiting.
    std::this_thread::sleep_for(300ms);
    PwCancelPrompt();
  });
  std::vector<uint8_t> blob(4000);
  uint16_t length = 0;
  const auto start = Clock::now();
  EXPECT_EQ(PwCaptureSignature("Sign", 4000, blob, &length), 0);
  EXPECT_LT(Clock::now() - start, 5s);
  window.join();
  settle();
  // Pen input was held once for the capture; the cancel inside it did not resume it.
  std::vector<uint16_t> codes;
  for (const auto& c : pad().commands()) codes.push_back(c.code);
  // Pen input is held, the capture starts, and two cancels follow: one from the window's thread
  // and one from the capture itself when it finds no points. Then pen input resumes.
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x3040, 0x6070, 0x6001, 0x6001, 0x3041}));
  EXPECT_EQ(PwPenInputOn(), 1);
}

TEST_F(PwPromptsTest, EntryTextAndNumbers) {
  connect({.model = 3000});
  std::string text;
  pad().setEntry("12345");
  EXPECT_EQ(PwPromptEntry("Enter ZIP", 20, &text), 1);
  EXPECT_EQ(text, "12345");
  EXPECT_EQ(wire(), "80 60 0D 00 09 00 45 6E 74 65 72 20 5A 49 50 14 00");
  // An answer longer than the maximum keeps the maximum; the rest is read away.
  pad().scriptAnswer(0x6051, "\x1E" + std::string(1, '\0') + std::string(30, '9'));
  EXPECT_EQ(PwPromptInput("Phone", 20, &text), 1);
  EXPECT_EQ(text, std::string(20, '9'));
  pad().setEntry("Fred");
  EXPECT_EQ(PwPromptText("Name", 20, 1, &text), 1);
  EXPECT_EQ(text, "Fred");
  pad().setNumber(42);
  uint16_t number = 0;
  EXPECT_EQ(PwPromptNumber("How many", &number), 1);
  EXPECT_EQ(number, 42);

  clearWire();
  pad().setEntry(std::nullopt);  // the customer cancels on the pad
  EXPECT_EQ(PwPromptEntry("Enter ZIP", 20, &text), 0);
  EXPECT_EQ(text, "");
  settle();
  // The cancel on the pad arrives as an answer without text, and the library still sends its own.
  EXPECT_EQ(pad().commandsWith(0x6001).size(), 1u);
  EXPECT_EQ(PwSetPromptTries(5), 5);
}

// PwCancelPrompt has no model check of its own and returns what SendPacket gives, so the refusal
// happens there, before anything reaches the wire.
TEST_F(PwPromptsTest, OlderPadsHaveNoPrompts) {
  connect({.model = 2000});
  std::string text;
  std::vector<uint8_t> blob(4000);
  uint16_t length = 0;
  EXPECT_EQ(PwPromptEntry("x", 20, &text), 0);
  EXPECT_EQ(PwCaptureSignature("x", 4000, blob, &length), 0);
  EXPECT_EQ(PwCancelPrompt(), 0);
  EXPECT_EQ(wire(), "");
}

}  // namespace
}  // namespace penware
