/*
 * Drives the simulated pad through scripts written to a temporary file and checks its answers and
 * its log. Each test makes a pad of its own instead of using Pad(), so no queue, card or image
 * carries over. A script written halfway through a test takes effect at the pad's next call.
 */
#include "sim/hhp/tt8810_pad_sim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "pinpad/penware/ink/ink_blob.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/temp_prefix.h"

namespace {

class PadSim : public ::testing::Test {
 protected:
  void Script(const std::string& text) { files_.script({text}); }
  std::string Log() { return files_.logText(); }
  // The echo exchange as the driver starts it; the bytes the pad then sends.
  std::vector<uint8_t> Echo(sim::TT8810PadSim& pad) {
    // The op code has to come before the variable, since it is what arms the echo; the loop then
    // ends at the first ReadByte that answers 0.
    const uint8_t ff[4] = {0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(pad.SendWordOpCode(0x1240, 6), 1);
    EXPECT_EQ(pad.SendVar(4, ff), 1);
    std::vector<uint8_t> got;
    for (uint8_t b = 0; pad.ReadByte(&b);) got.push_back(b);
    return got;
  }

  // Declared before files_, which is built from its root; members are initialised in this order.
  testing_support::TempPrefix prefix_;
  sim::ScriptedLog files_{prefix_.root(), "KEL_SIM_PADCOM"};
};

TEST_F(PadSim, EchoesTheVariableBehindItsNoise) {
  // The noise has a 04 of its own, followed by 07, so only 04 and 00 together mark the reply.
  // Expected are 3 noise bytes, the 2 marker bytes and the 4 bytes sent.
  Script("echo-noise\t33 04 07\n");
  sim::TT8810PadSim pad;
  ASSERT_EQ(pad.Connect(), 1);
  EXPECT_EQ(Echo(pad),
            (std::vector<uint8_t>{0x33, 0x04, 0x07, 0x04, 0x00, 0xff, 0xff, 0xff, 0xff}));
  // A silent pad sends nothing and takes nothing.
  Script("silent\n");
  EXPECT_EQ(pad.SendWordOpCode(0x1240, 6), 0);
  uint8_t b = 0;
  EXPECT_EQ(pad.ReadByte(&b), 0);
  EXPECT_EQ(pad.Connect(), 0);
}

TEST_F(PadSim, ACardArrivesAfterItsPollsAndStaysUntilTheReaderIsReset) {
  // The third track is left empty, which is why its read below gives 0 while the card is present.
  Script("swipe-polls\t2\ncard\t%B4111^X^30?\t;4111=30?\t\n");
  sim::TT8810PadSim pad;
  pad.ResetMagCard();
  char buf[128];
  EXPECT_EQ(pad.GetMagTrack(1, buf, 128), 0);
  EXPECT_EQ(pad.GetMagTrack(1, buf, 128), 0);
  EXPECT_EQ(pad.GetMagTrack(1, buf, 128), 12);
  EXPECT_STREQ(buf, "%B4111^X^30?");
  EXPECT_EQ(pad.GetMagTrack(2, buf, 128), 9);
  EXPECT_EQ(pad.GetMagTrack(3, buf, 128), 0);
  // A short buffer gets what fits, zero-terminated.
  EXPECT_EQ(pad.GetMagTrack(1, buf, 5), 4);
  EXPECT_STREQ(buf, "%B41");
  // The only card was used up, so after the reset nothing is left to arrive.
  pad.ResetMagCard();
  EXPECT_EQ(pad.GetMagTrack(1, buf, 128), 0);
  // Track data never reaches the log.
  EXPECT_EQ(Log().find("4111"), std::string::npos);
}

TEST_F(PadSim, TouchesArriveWhenAScreenSetsItsAreaAndAStopDropsThem) {
  Script("touches\t100,200 150,210,1\ntouches\t5,5\n");
  sim::TT8810PadSim pad;
  // The touches are still in the script here: no area has been set, so there is nothing to read.
  EXPECT_EQ(pad.Update(), 0);
  pad.SetArea(1, 1, 4000, 4000);
  int32_t x = 0, y = 0, flag = 0;
  ASSERT_EQ(pad.Update(), 1);
  ASSERT_EQ(pad.Get(&x, &y, &flag), 1);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(pad.Get(&x, &y, &flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(pad.Update(), 0);
  // Brings the second group, a single sample, which Stop then drops unread.
  pad.SetArea(1, 1, 4000, 4000);
  EXPECT_EQ(pad.Update(), 1);
  pad.Stop();
  EXPECT_EQ(pad.Update(), 0);
}

TEST_F(PadSim, ASignatureIsAnInkBlobOfItsStrokes) {
  // Two strokes with five points make 2 * 4 + 5 * 4 = 28 bytes behind the 16-byte header, so the
  // first blob is 44 bytes long. The third signature is 28 bytes, whatever length it reports.
  Script("signature\t10,10 20,20 30,10;40,40 50,50\nsignature\nsignature\t1,1 2,2\t60000\n");
  sim::TT8810PadSim pad;
  uint8_t blob[4000];
  uint16_t length = 0;
  ASSERT_EQ(pad.PromptSignature("Sign", 4000, blob, 4000, &length), 1);
  // Loading the blob with the ink code checks its format independently of the code that wrote it.
  penware::PwInkPtr ink(penware::PwCreateInk(320, 240, 512, 512));
  ASSERT_EQ(penware::PwLoadInk(ink.get(), blob, length), 1);
  EXPECT_EQ(penware::PwGetInkPointCount(ink.get()), 5u);
  EXPECT_EQ(penware::PwCountInkStrokes(ink.get()), 2u);
  // Not signed.
  EXPECT_EQ(pad.PromptSignature("Sign", 4000, blob, 4000, &length), 0);
  // A length beyond the blob it wrote.
  ASSERT_EQ(pad.PromptSignature("Sign", 4000, blob, 4000, &length), 1);
  EXPECT_EQ(length, 60000);
}

TEST_F(PadSim, PromptsAnswerInOrderAndPinsAreLoggedByLengthOnly) {
  // The bare "text" and "pin-fail" stand for a prompt left without an entry; the two queues
  // advance separately.
  Script("text\tHELLO WORLD\ntext\npin\t12398765432100000FEDCBA9876543210\npin-fail\n");
  sim::TT8810PadSim pad;
  char reply[64];
  ASSERT_EQ(pad.PromptString("Enter", 20, reply), 1);
  EXPECT_STREQ(reply, "HELLO WORLD");
  EXPECT_EQ(pad.PromptString("Enter", 20, reply), 0);
  ASSERT_EQ(pad.GetDUKPTtextPIN("Enter PIN", "4111111111111111", reply, 60), 0);
  EXPECT_STREQ(reply, "12398765432100000FEDCBA9876543210");
  // For a PIN, 1 is the failure and 0 the success, unlike the text prompt above.
  EXPECT_EQ(pad.GetDUKPTtextPIN("Enter PIN", "4111111111111111", reply, 60), 1);
  const std::string log = Log();
  EXPECT_EQ(log.find("FEDCBA"), std::string::npos);
  EXPECT_EQ(log.find("4111111111111111"), std::string::npos);
}

// A prompt's delay and a hung screen end when the test writes a new script, which then answers.
TEST_F(PadSim, AHeldCallComesBackWhenTheScriptIsWrittenAnew) {
  // The delay is ten minutes, so the test can finish quickly only if the new script really ends
  // the wait.
  Script("delay\t600000\ntext\tEARLY\nhang-screens\n");
  sim::TT8810PadSim pad;
  std::thread prompt([&] {
    char reply[64] = {};
    EXPECT_EQ(pad.PromptString("Enter", 20, reply), 1);
    EXPECT_STREQ(reply, "LATE");
  });
  // 3 is the font a pad starts with, as no SetFont was made.
  std::thread screen([&] { EXPECT_EQ(pad.GetFont(), 3); });
  // The threads may get going before or after this write: a call already held sees the text
  // change, and one not yet begun reads the new script from the start.
  Script("text\tLATE\n");
  prompt.join();
  screen.join();
}

TEST_F(PadSim, ImagesStoredKeepAcrossNewScripts) {
  prefix_.writeFile("C:\\Slides\\one.bmp", "BM");
  Script("object\t3\n");
  sim::TT8810PadSim pad;
  uint8_t found = 0;
  ASSERT_EQ(pad.MemFind(3, &found), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(pad.MemLoadBitmapFile(4, "C:\\Slides\\one.bmp"), 1);
  EXPECT_EQ(pad.MemLoadBitmapFile(5, "C:\\Slides\\missing.bmp"), 0);
  // This script names no image, so finding 4 and deleting 3 below shows that both outlived the
  // script they came under.
  Script("memfree\t100\n");
  pad.MemFind(4, &found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(pad.MemDelete(3), 1);
  pad.MemFind(3, &found);
  EXPECT_EQ(found, 0);
  int32_t kb = 0;
  ASSERT_EQ(pad.MemGetFree(&kb), 1);
  EXPECT_EQ(kb, 100);
}

}  // namespace
