#include "pinpad/penware/commands/pw_connect.h"

#include <gtest/gtest.h>

#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"

namespace penware {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Sim = sim::PenWarePadSim;
using test_support::kPadPort;

class PwConnectTest : public test_support::PadTest {};

// What the host sent during a detection: the bytes sent at one rate and handshake run together,
// one entry per change of the line ("9600 hs 20 10 00 00"); purges are left out.
std::vector<std::string> probeSteps(const Sim& pad) {
  std::vector<std::string> steps;
  std::string line, bytes;
  auto flush = [&] {
    if (!bytes.empty()) steps.push_back(line + sim::toHex(bytes));
    bytes.clear();
  };
  for (const auto& c : pad.lineLog()) {
    if (c.purge) continue;
    const std::string here = std::to_string(c.baud) + (c.rtsCts ? " hs " : " -- ");
    if (here != line) flush();
    line = here;
    bytes += c.bytes;
  }
  flush();
  return steps;
}

TEST_F(PwConnectTest, EachModelIsFoundWithItsGeometry) {
  struct Case {
    Sim::Options options;
    int32_t detectState;
    const char* name;
    int32_t tabletResX, displayWidth, displayResY;
  };
  const Case cases[] = {
      {{.model = 100}, 0, "PENWARE100", 273, 0, 0},
      {{.model = 1500}, 0, "PENWARE1500", 419, 160, 65},
      {{.model = 1500, .answersWakePulse = false}, 1500, "PENWARE1500", 419, 160, 65},
      {{.model = 2000}, 2000, "PENWARE2000", 288, 240, 64},
      {{.model = 3000, .baud = 38400}, 3000, "SIGPAD 3100", 1024, 320, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& pad = plug(c.options);
    PwSetPort(kPadPort);
    PwSetDetectState(c.detectState);
    ASSERT_EQ(PwDetectModel(), 1);
    EXPECT_EQ(PwGetModel(), c.options.model);
    EXPECT_EQ(PwConnected(), 1);
    EXPECT_EQ(PwGetCurrentBaud(), static_cast<uint32_t>(c.options.baud));
    EXPECT_STREQ(PwModelName(), c.name);
    int32_t w = 0, h = 0, rx = 0, ry = 0;
    PwGetTabletGeometry(&w, &h, &rx, &ry);
    EXPECT_EQ(rx, c.tabletResX);
    EXPECT_EQ(detail::State().geometry.displayWidth, c.displayWidth);
    EXPECT_EQ(detail::State().geometry.displayResY, c.displayResY);
    EXPECT_EQ(PwSetDetectState(0), 0);
    pad.clearRecords();
    detail::ResetLibraryForTest();
  }
}

// Automatic detection of a model-2000 pad walks every probe in order: models 100 and 1500 at
// 9600 without handshake, the command set at the configured rate (9600, tried once), 57600,
// 38400 and 19200 with handshake, then model 2000 at 9600.
TEST_F(PwConnectTest, AutomaticDetectionProbesInOrderAtEachRateAndHandshake) {
  auto& pad = plug({.model = 2000});
  PwSetPort(kPadPort);
  ASSERT_EQ(PwDetectModel(), 1);
  EXPECT_EQ(PwGetModel(), 2000);
  std::vector<std::string> want = {
      // Models 100 and 1500: the wake-up pulse (purges only), then the model-1500 probe on a
      // fresh port: legacy handshake off, pen input off, the model number.
      "9600 -- 22 15 01 00 00 40 30 00 00 28 10 00 00"};
  for (const char* rate : {"9600", "57600", "38400", "19200"})
    want.push_back(std::string(rate) + " hs 00 00 00 00 20 10 00 00");
  // Model 2000: identification, card status; once connected, pen input off and a clear display.
  want.push_back("9600 hs E5 EB C0 E4");
  EXPECT_EQ(probeSteps(pad), want);
  int purgesBeforeFirstByte = 0;
  for (const auto& c : pad.lineLog()) {
    if (!c.purge) break;
    ++purgesBeforeFirstByte;
  }
  EXPECT_GE(purgesBeforeFirstByte, 2);  // the wake-up pulse
}

TEST_F(PwConnectTest, PortsOneToNineAreScannedAndAMissingPortIsNoPad) {
  auto& pad = plug({.model = 1500});
  test_support::mapPorts(pad.linkPath().string(), 7);
  ASSERT_EQ(PwSetPort(0), 1);
  EXPECT_EQ(PwSetPort(10), 0);  // beyond COM9
  ASSERT_EQ(PwDetectModel(), 1);
  EXPECT_EQ(PwGetPort(), 7);
  EXPECT_EQ(PwSetPort(2), 0);  // not while connected
  PwClose();
  EXPECT_EQ(PwConnected(), 0);
  EXPECT_EQ(PwGetModel(), 1500);  // the model stays known
  ASSERT_EQ(PwConnect(), 1);      // the set port, that model only
}

TEST_F(PwConnectTest, PadsThatDoNotAnswerAreNoPadWithinTheProbesLimits) {
  for (auto behaviour :
       {Sim::Behaviour::Silent, Sim::Behaviour::Garbage, Sim::Behaviour::StopsMidReply}) {
    for (int model : {1500, 3000}) {
      SCOPED_TRACE(model);
      auto& pad = plug({.model = model});
      pad.setBehaviour(behaviour);
      PwSetPort(kPadPort);
      PwSetDetectState(model);
      const auto start = Clock::now();
      EXPECT_EQ(PwDetectModel(), 0);
      EXPECT_LT(Clock::now() - start, 20s);
      EXPECT_EQ(PwHasError(), 1);
      EXPECT_EQ(PwTakeError(), 1);
      EXPECT_EQ(PwTakeError(), 0);
      EXPECT_EQ(PwConnected(), 0);
      EXPECT_EQ(PwPortIsOpen(), 0);
      detail::ResetLibraryForTest();
    }
  }
}

TEST_F(PwConnectTest, Settings) {
  EXPECT_EQ(PwSetConfiguredBaud(115200), 0u);
  EXPECT_EQ(PwGetConfiguredBaud(), 9600u);
  EXPECT_EQ(PwSetConfiguredBaud(38400), 9600u);
  EXPECT_EQ(PwSetDetectState(42), 0);
  EXPECT_EQ(PwSetDetectState(2000), 2000);
  EXPECT_EQ(PwSetMaxPort(4), 9);
  EXPECT_EQ(PwSetPort(5), 0);
  EXPECT_EQ(PwSetClearOnConnect(0), 1);
  EXPECT_STREQ(PwModelName(), "UNKNOWN");
  uint16_t n = 7;
  EXPECT_EQ(PwQueryModelNumber(&n), 0);
}

TEST_F(PwConnectTest, Model3000ChangesItsRateAndCloseTakesItBack) {
  connect({.model = 3000, .bauds = {9600, 19200, 57600}});
  EXPECT_EQ(PwSetBaud(57600), 1);
  EXPECT_EQ(pad().baud(), 57600);
  EXPECT_EQ(PwGetCurrentBaud(), 57600u);
  EXPECT_STREQ(PwModelName(), "SIGPAD 3100");  // talking at the new rate
  EXPECT_EQ(PwSetBaud(38400), 0);              // refused by the pad: the rate stays
  EXPECT_EQ(PwGetCurrentBaud(), 57600u);
  EXPECT_STREQ(PwModelName(), "SIGPAD 3100");
  EXPECT_EQ(PwNegotiateBaud(0), 57600u);
  pad().clearRecords();
  PwClose();
  EXPECT_EQ(pad().baud(), 9600);
  std::vector<uint16_t> codes;
  for (const auto& c : pad().commands()) codes.push_back(c.code);
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x1220, 0x1221, 0x1001, 0x1000}));
}

TEST_F(PwConnectTest, Model1500CloseTakesTheHandshakeAnswerBeforeTheNextCommand) {
  connect({.model = 1500});
  pad().scriptAnswer(0x1522, std::string("\x01", 1), 300);  // the pad takes a moment
  pad().device().clearLog();
  PwClose();
  settle();
  // The pen-off command leaves only once the answer has come (were it sent at once, its echo
  // would come back first), so the echo the close reads is its own.
  std::string toHost;
  for (const auto& chunk : pad().device().log())
    if (chunk.direction == sim::PtyDevice::Direction::ToHost) toHost += chunk.bytes;
  EXPECT_EQ(sim::toHex(toHost), "01 C0");
}

TEST_F(PwConnectTest, ClosingOlderPadsAndAnUnpluggedPad) {
  connect({.model = 1500});
  PwClose();
  std::vector<uint16_t> codes;
  for (const auto& c : pad().commands()) codes.push_back(c.code);
  // Display cleared, legacy handshake off, pen input off.
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x3240, 0x1522, 0xC0}));
  detail::ResetLibraryForTest();

  connect({.model = 3000});
  PwSetReadTimeout(20000);
  pad().unplug();
  const auto start = Clock::now();
  PwClose();
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_EQ(PwConnected(), 0);
  pad().plugIn();
  EXPECT_EQ(PwConnect(), 1);  // the same model on the same port
}

}  // namespace
}  // namespace penware
