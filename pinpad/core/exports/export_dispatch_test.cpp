// The export template over recording drivers: which path each export takes for each device
// type, the slide-show stop and restart, initialisation on demand, the device following the
// configuration, failures into 4, and the window rule.
#include "pinpad/core/exports/export_dispatch.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/core/card/secrets.h"
#include "pinpad/core/test_helpers/recording_drivers.h"
#include "platform/registry.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

namespace ex = pinpad::exports;
using pinpad::DriverFamily;
using pinpad::Library;
using pinpad::test_support::RecordingLibrary;
using testing_support::RecordingUi;
using testing_support::TempPrefix;

// Room for every output of every export.
struct Outputs {
  char text[8][KEYSTREL_TRACK_DATA_SIZE] = {};
  uint8_t flags[17] = {};
  int32_t number = 0, number2 = 0;
};

using ExportCall = std::function<int32_t(Outputs&)>;

// One row per export: how to call it, the calls each device type leads to ("=N": no call and
// result N; "PC.Question": a message box on the PC), and its slide-show steps.
struct Route {
  const char* name;
  ExportCall call;
  std::map<int32_t, std::string> expected;
  std::vector<std::string> slides;
};

constexpr int32_t kRoutedTypes[] = {1, 17, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Types 2 to 10 calling their family's operation; `unsupported` types answer 1 without a call.
std::map<int32_t, std::string> FamilyCalls(const std::string& op, std::initializer_list<int32_t> unsupported = {}) {
  std::map<int32_t, std::string> m = {{2, "HHP3100." + op}, {3, "HHP1500." + op}, {4, "HHP8810." + op},
                                      {5, "SC5000." + op},  {6, "HHP8500." + op}, {7, "HHP8501." + op},
                                      {8, "OPOS." + op},    {9, "OPOS." + op},    {10, "OPOS." + op}};
  for (int32_t t : unsupported) m[t] = "=1";
  return m;
}

std::map<int32_t, std::string> With(std::map<int32_t, std::string> m, const std::string& secondGeneration,
                                    const std::string& statusWindow) {
  m[1] = secondGeneration;
  m[17] = statusWindow;
  return m;
}

// The Canadian-debit shape: the device, the generic entry, the SC 5000; 1 for everything else.
std::map<int32_t, std::string> CanadianCalls(const std::string& deviceOp, const std::string& op) {
  auto m = FamilyCalls(op, {2, 3, 4, 6, 7, 8, 9, 10});
  return With(m, "device." + deviceOp, "Generic." + op);
}

const std::vector<std::string> kStopStart = {"stop", "start -1 -1"};
const std::vector<std::string> kStopStartNow = {"stop", "start 0 -1"};

std::vector<Route> Routes() {
  const std::string card = pinpad::test_support::kTestCardNumber;
  auto pinCalls = [&](const std::string& title, bool exTitle) {
    std::string fam = " [" + (exTitle ? title : std::string("Enter PIN")) + "] " + card + " 12.34";
    std::map<int32_t, std::string> m;
    for (auto& [t, label] : FamilyCalls("PromptDebitPIN", {3, 5})) m[t] = label == "=1" ? label : label + fam;
    return With(
        m, "device.PromptDebitPIN [" + (exTitle ? title : std::string()) + "] " + card + " 12.34",
        "Generic.PromptDebitPIN [" + (exTitle ? title : std::string("Please enter your PIN")) + "] " + card + " 12.34");
  };
  auto yesNo = FamilyCalls("PromptYesNo");
  yesNo[5] = yesNo[10] = "PC.Question";
  auto signature = FamilyCalls("PromptSignature shown", {5, 10});
  auto display = FamilyCalls("DisplayText Hello", {3, 5, 10});
  return {
      {"PINDevice_Close",
       [](Outputs&) { return ex::PINDevice_Close(0); },
       With(FamilyCalls("Close"), "device.ClosePINPad", "Generic.Close"),
       {"stop"}},
      {"PINDevice_GetConfiguredDeviceCapsEx2",
       [](Outputs& o) {
         return ex::PINDevice_GetConfiguredDeviceCapsEx2(&o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2],
                                                         &o.flags[3], &o.flags[4], &o.flags[5], &o.flags[6],
                                                         &o.flags[7], &o.flags[8], &o.flags[9], &o.flags[10],
                                                         &o.flags[11], &o.flags[12], &o.flags[13], &o.flags[14]);
       },
       With({{2, ""},
             {3, ""},
             {4, ""},
             {5, ""},
             {6, ""},
             {7, ""},
             {8, "OPOS.GetConfiguredDeviceCaps"},
             {9, "OPOS.GetConfiguredDeviceCaps"},
             {10, "OPOS.GetConfiguredDeviceCaps"}},
            "device.GetConfiguredDeviceCapsEx2", "Generic.GetConfiguredDeviceCaps"),
       {}},
      {"PINDevice_GetConfiguredDeviceCaps",
       [](Outputs& o) {
         return ex::PINDevice_GetConfiguredDeviceCaps(&o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2],
                                                      &o.flags[3]);
       },
       With({{2, ""},
             {3, ""},
             {4, ""},
             {5, ""},
             {6, ""},
             {7, ""},
             {8, "OPOS.GetConfiguredDeviceCaps"},
             {9, "OPOS.GetConfiguredDeviceCaps"},
             {10, "OPOS.GetConfiguredDeviceCaps"}},
            "device.GetConfiguredDeviceCapsEx2", "Generic.GetConfiguredDeviceCaps"),
       {}},
      {"PINDevice_GetCanadianDebitDeviceCaps",
       [](Outputs& o) {
         return ex::PINDevice_GetCanadianDebitDeviceCaps(
             &o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3], &o.flags[4], &o.flags[5],
             &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9], &o.flags[10], &o.flags[11]);
       },
       CanadianCalls("GetCanadianDebitDeviceCaps", "GetCanadianDebitDeviceCaps"),
       {}},
      {"PINDevice_PromptCardSwipe",
       [](Outputs& o) {
         return ex::PINDevice_PromptCardSwipe(0, o.text[0], o.text[1], o.text[2], o.text[3], o.text[4], o.text[5],
                                              o.text[6], o.text[7]);
       },
       With(FamilyCalls("CardSwipe"), "device.PromptCardSwipe", "Generic.CardSwipe"), kStopStart},
      {"PINDevice_PromptManualCardData",
       [](Outputs& o) {
         return ex::PINDevice_PromptManualCardData(0, 2, o.text[0], o.text[1], o.text[2], o.text[3], o.text[4],
                                                   o.text[5], o.text[6], o.text[7]);
       },
       With(FamilyCalls("x", {2, 3, 4, 5, 6, 7, 8, 9, 10}), "device.PromptManualCardData 2",
            "Generic.PromptManualCardData 2"),
       kStopStart},
      {"PINDevice_PromptDebitOrCredit", [](Outputs& o) { return ex::PINDevice_PromptDebitOrCredit(0, &o.number); },
       With(FamilyCalls("PromptDebitOrCredit"), "device.PromptDebitOrCredit", "Generic.PromptDebitOrCredit"),
       kStopStart},
      {"PINDevice_PromptYesNo", [](Outputs& o) { return ex::PINDevice_PromptYesNo(0, "Proceed?", &o.flags[0]); },
       With(yesNo, "device.GetConfiguredDeviceCapsEx2 device.PromptYesNo Proceed?", "Generic.PromptYesNo"), kStopStart},
      {"PINDevice_PromptPIN",
       [card](Outputs& o) { return ex::PINDevice_PromptPIN(0, card.c_str(), "12.34", o.text[0], o.text[1]); },
       pinCalls("", false), kStopStart},
      {"PINDevice_PromptPINEx",
       [card](Outputs& o) {
         return ex::PINDevice_PromptPINEx(0, "Your PIN", card.c_str(), "12.34", o.text[0], o.text[1]);
       },
       pinCalls("Your PIN", true), kStopStart},
      {"PINDevice_PromptSignature", [](Outputs& o) { return ex::PINDevice_PromptSignature(0, "Sign", o.text[0], 1); },
       With(signature, "device.PromptSignature Sign shown", "Generic.PromptSignature shown"), kStopStart},
      {"PINDevice_PromptTip", [](Outputs& o) { return ex::PINDevice_PromptTip(0, &o.number); },
       With(FamilyCalls("x", {2, 3, 4, 5, 6, 7, 8, 9, 10}), "device.PromptTip", "Generic.PromptTip"), kStopStartNow},
      {"PINDevice_PromptTipEx", [](Outputs& o) { return ex::PINDevice_PromptTipEx(0, 1, "5.00", &o.number); },
       With(FamilyCalls("x", {2, 3, 4, 5, 6, 7, 8, 9, 10}), "device.PromptTipEx 1 5.00", "Generic.PromptTipEx"),
       kStopStartNow},
      {"PINDevice_PromptFleet", [](Outputs& o) { return ex::PINDevice_PromptFleet(0, 2, o.text[0]); },
       With(FamilyCalls("x", {2, 3, 4, 5, 6, 7, 8, 9, 10}), "device.PromptFleet Vehicle Id", "Generic.PromptFleet 2"),
       kStopStartNow},
      {"PINDevice_DisplayText",
       [](Outputs&) { return ex::PINDevice_DisplayText(0, "Hello"); },
       With(display, "Generic.DisplayText Hello", "Generic.DisplayText Hello"),
       {"stop"}},
      {"PINDevice_ShowLogo", [](Outputs&) { return ex::PINDevice_ShowLogo(0); },
       With(FamilyCalls("ShowLogo", {3, 5}), "Generic.ShowLogo", "Generic.ShowLogo"), kStopStart},
      {"PINDevice_GetDeviceMID",
       [](Outputs& o) { return ex::PINDevice_GetDeviceMID(0, o.text[0]); },
       CanadianCalls("GetDeviceMID", "GetDeviceMID"),
       {}},
      {"PINDevice_CanadianDebitOperation",
       [](Outputs&) { return ex::PINDevice_CanadianDebitOperation(0, 1, 1, "a", "b"); },
       CanadianCalls("CanadianDebitOperation 1 1", "CanadianDebitOperation"),
       {}},
      {"PINDevice_PromptCanadianDebitPIN",
       [](Outputs& o) {
         return ex::PINDevice_PromptCanadianDebitPIN(0, pinpad::test_support::kTestTrack2, "1.00", 2, 0, 0, o.text[0],
                                                     o.text[1], o.text[2], o.text[3], &o.number);
       },
       CanadianCalls("PromptCanadianDebitPIN", "PromptCanadianDebitPIN"),
       {}},
      {"PINDevice_GetCanadianDebitResponeValidation",
       [](Outputs& o) {
         return ex::PINDevice_GetCanadianDebitResponeValidation(0, 1, "M", "K", "P", "C", "00", "001", "10.00", "MID",
                                                                "0101", "1200", 0, "A1", "7", o.text[0]);
       },
       CanadianCalls("GetCanadianDebitResponseValidation", "GetCanadianDebitResponseValidation"),
       {}},
      {"PINDevice_GetCanadianDebitMACData",
       [](Outputs& o) {
         return ex::PINDevice_GetCanadianDebitMACData(0, "MID", 0, "1.00", "1", "7", pinpad::test_support::kTestTrack2,
                                                      o.text[0]);
       },
       CanadianCalls("GetCanadianDebitMACData", "GetCanadianDebitMACData"),
       {}},
      {"PINDevice_GetCanadianDebitSerialNo",
       [](Outputs& o) { return ex::PINDevice_GetCanadianDebitSerialNo(0, o.text[0]); },
       CanadianCalls("GetCanadianDebitSerialNo", "GetCanadianDebitSerialNo"),
       {}},
  };
}

class ExportTest : public ::testing::Test {
 protected:
  // Configures the type and opens its device through PINDevice_Init, then forgets the log.
  void OpenDevice(int32_t type) {
    lib.Configure(type);
    ASSERT_EQ(ex::PINDevice_Init(0), 0) << "type " << type;
    lib.log.Clear();
  }

  TempPrefix prefix;
  RecordingLibrary lib;
  RecordingUi ui;
};

TEST_F(ExportTest, EveryExportTakesThePathOfEveryDeviceType) {
  for (const Route& route : Routes()) {
    for (int32_t type : kRoutedTypes) {
      SCOPED_TRACE(std::string(route.name) + " on type " + std::to_string(type));
      pinpad::test_support::ForgetLibraryState();
      OpenDevice(type);
      ui.messages.clear();
      Outputs outputs;
      int32_t result = route.call(outputs);

      std::string calls = lib.log.Joined();
      if (!ui.messages.empty()) calls += (calls.empty() ? "" : " ") + std::string("PC.Question");
      const std::string& want = route.expected.at(type);
      if (want.rfind("=", 0) == 0) {
        EXPECT_EQ(calls, "");
        EXPECT_EQ(result, std::stoi(want.substr(1)));
      } else {
        EXPECT_EQ(calls, want);
        EXPECT_EQ(result, 0);
      }
      EXPECT_EQ(lib.log.slides, route.slides);
    }
  }
}

TEST_F(ExportTest, WithNoDeviceConfiguredEveryDeviceExportGives5AndCallsNoDriver) {
  for (const char* name : {"", "verifone mx 860", "Something Else"}) {
    pinpad::WriteConfiguredDeviceName(name);
    for (const Route& route : Routes()) {
      SCOPED_TRACE(std::string(route.name) + " with \"" + name + "\"");
      lib.log.Clear();
      Outputs outputs;
      int32_t result = route.call(outputs);
      EXPECT_EQ(result, std::string(route.name) == "PINDevice_Close" ? 0 : 5);
      EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
    }
  }
  EXPECT_EQ(ex::PINDevice_GetConfiguredDevice(), 0);
  Outputs o;
  ex::PINDevice_GetCanadianDebitDeviceCaps(&o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3],
                                           &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9],
                                           &o.flags[10], &o.flags[11]);
  EXPECT_STREQ(o.text[0], "Something Else");  // the configured name as stored
}

TEST_F(ExportTest, TheFixedCapabilitiesOfTheFamiliesNeedNoDevice) {
  struct Row {
    int32_t type;
    const char* name;
    uint8_t flags[8];  // DebitPIN, CardSwipe, Signature, PromptDebitCredit, PromptYesNo, DisplayText, ShowLogo,
                       // CanadianDebit
    int32_t result;
  } rows[] = {
      {2, "WelchAllyn HHP 3100", {1, 1, 1, 1, 1, 1, 1, 0}, 0},
      {3, "WelchAllyn HHP 1500", {0, 0, 1, 0, 0, 0, 0, 0}, 0},
      {5, "VeriFone SC 5000 (Canadian Debit)", {1, 1, 0, 0, 0, 0, 0, 1}, 0},
      {7, "HHP TT8501", {1, 1, 1, 1, 1, 1, 1, 0}, 0},
      {0, "No Device Configured", {0, 0, 0, 0, 0, 0, 0, 0}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    lib.Configure(row.type);
    Outputs o;
    std::fill(std::begin(o.flags), std::end(o.flags), 9);
    EXPECT_EQ(ex::PINDevice_GetConfiguredDeviceCapsEx2(&o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2],
                                                       &o.flags[3], &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7],
                                                       &o.flags[8], &o.flags[9], &o.flags[10], &o.flags[11],
                                                       &o.flags[12], &o.flags[13], &o.flags[14]),
              row.result);
    EXPECT_EQ(o.number, row.type);
    EXPECT_STREQ(o.text[0], row.name);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(o.flags[i], row.flags[i]) << "flag " << i;
    for (int i = 8; i < 15; ++i) EXPECT_EQ(o.flags[i], 0) << "flag " << i;
  }
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
}

TEST_F(ExportTest, StatusWindowCapabilitiesNeverReportTheFutureFlags) {
  lib.Configure(17);
  Outputs o;
  EXPECT_EQ(ex::PINDevice_GetConfiguredDeviceCapsEx2(&o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2],
                                                     &o.flags[3], &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7],
                                                     &o.flags[8], &o.flags[9], &o.flags[10], &o.flags[11], &o.flags[12],
                                                     &o.flags[13], &o.flags[14]),
            0);
  EXPECT_EQ(o.number, 66);
  EXPECT_EQ(o.flags[0], 1);   // DebitPIN as the driver said
  EXPECT_EQ(o.flags[11], 0);  // Future2, although the driver set it
  EXPECT_EQ(o.flags[14], 0);  // Future5
  // The query made the device object without opening the device.
  EXPECT_NE(Library().CurrentPINPad, nullptr);
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(ExportTest, TheDeviceIsInitialisedOnDemandOnceAndAFailedInitialisationIsTheResult) {
  lib.Configure(2);
  lib.log.results["HHP3100.Init"] = 7;
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 7);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.Init");
  EXPECT_EQ(lib.log.slides, kStopStart);  // the initialisation's own stop and restart only
  EXPECT_FALSE(Library().DeviceInitialized);

  lib.log.Clear();
  lib.log.results.erase("HHP3100.Init");
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 0);
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 0);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.Init HHP3100.ShowLogo HHP3100.ShowLogo");
  EXPECT_TRUE(Library().DeviceInitialized);

  // Init on an initialised device: 0 at once, no driver and no slide show.
  lib.log.Clear();
  EXPECT_EQ(ex::PINDevice_Init(0), 0);
  EXPECT_TRUE(lib.log.events.empty());
}

TEST_F(ExportTest, AFailedStatusWindowInitialisationDropsTheDeviceObject) {
  lib.Configure(13);
  lib.log.results["Generic.Init"] = 7;
  EXPECT_EQ(ex::PINDevice_Init(0), 7);
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
  lib.log.results.erase("Generic.Init");
  EXPECT_EQ(ex::PINDevice_Init(0), 0);
  EXPECT_EQ(lib.devicesMade, 2);  // a new object for the second attempt
  EXPECT_NE(Library().CurrentPINPad, nullptr);

  // A failed second-generation initialisation keeps its object.
  pinpad::test_support::ForgetLibraryState();
  lib.Configure(24);
  lib.log.results["device.InitPINPad"] = 7;
  EXPECT_EQ(ex::PINDevice_Init(0), 7);
  EXPECT_NE(Library().CurrentPINPad, nullptr);
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(ExportTest, NoOperationRunsWithoutADeviceObject) {
  // Types whose device class is not built: no object, so 7 and no driver call.
  for (int32_t type : {1, 17}) {
    SCOPED_TRACE(type);
    pinpad::RegisterDeviceClass(type, {});
    lib.Configure(type);
    Outputs o;
    EXPECT_EQ(ex::PINDevice_Init(0), 7);
    EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Sign", o.text[0], 1), 7);
    EXPECT_EQ(ex::PINDevice_GetDeviceMID(0, o.text[0]), 7);
    EXPECT_EQ(
        ex::PINDevice_GetConfiguredDeviceCaps(&o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3]),
        7);
    EXPECT_EQ(ex::PINDevice_Close(0), 0);
    EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
  }
  // Initialised outside the exports (a driver's own initialisation) with no object: 7.
  pinpad::test_support::ForgetLibraryState();
  lib.Configure(19);
  Library().DeviceInitialized = true;
  Outputs o;
  EXPECT_EQ(ex::PINDevice_PromptTip(0, &o.number), 7);
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
}

TEST_F(ExportTest, AFailureInsideAnExportGives4AndSkipsTheRestart) {
  OpenDevice(2);
  lib.log.actions["HHP3100.CardSwipe"] = [] { throw std::runtime_error("port gone"); };
  Outputs o;
  EXPECT_EQ(ex::PINDevice_PromptCardSwipe(0, o.text[0], o.text[1], o.text[2], o.text[3], o.text[4], o.text[5],
                                          o.text[6], o.text[7]),
            4);
  EXPECT_EQ(lib.log.slides, std::vector<std::string>{"stop"});

  // The capability query answers 4 for a failure too, not 5.
  lib.Configure(9);
  lib.log.actions["OPOS.GetConfiguredDeviceCaps"] = [] { throw std::runtime_error("model record"); };
  EXPECT_EQ(ex::PINDevice_GetConfiguredDeviceCapsEx2(&o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2],
                                                     &o.flags[3], &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7],
                                                     &o.flags[8], &o.flags[9], &o.flags[10], &o.flags[11], &o.flags[12],
                                                     &o.flags[13], &o.flags[14]),
            4);
  lib.Configure(5);
  lib.log.actions["SC5000.GetCanadianDebitDeviceCaps"] = [] { throw std::runtime_error("gone"); };
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitDeviceCaps(&o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2],
                                                     &o.flags[3], &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7],
                                                     &o.flags[8], &o.flags[9], &o.flags[10], &o.flags[11]),
            4);
}

TEST_F(ExportTest, ArgumentChecksGive4) {
  OpenDevice(1);
  Outputs o;
  EXPECT_EQ(ex::PINDevice_PromptTipEx(0, 3, "5.00", &o.number), 4);
  EXPECT_EQ(ex::PINDevice_PromptFleet(0, 4, o.text[0]), 4);
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 1, 0, "", ""), 4);
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
  EXPECT_EQ(lib.log.slides, std::vector<std::string>{});

  // PromptOption above 3 is refused before the device is initialised.
  pinpad::test_support::ForgetLibraryState();
  EXPECT_EQ(ex::PINDevice_PromptManualCardData(0, 4, o.text[0], o.text[1], o.text[2], o.text[3], o.text[4], o.text[5],
                                               o.text[6], o.text[7]),
            4);
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
}

TEST_F(ExportTest, CloseStopsTheSlideShowBeforeItClosesAndForgetsTheDevice) {
  for (int32_t type : {1, 17, 6}) {
    SCOPED_TRACE(type);
    pinpad::test_support::ForgetLibraryState();
    OpenDevice(type);
    EXPECT_EQ(ex::PINDevice_Close(0), 0);
    ASSERT_EQ(lib.log.events.size(), 2u);
    EXPECT_EQ(lib.log.events[0], "slide.stop");
    EXPECT_FALSE(pinpad::DeviceLives());
  }
  // A family that was never initialised is not called.
  lib.log.Clear();
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});

  // A second-generation close that fails keeps the device.
  OpenDevice(23);
  lib.log.results["device.ClosePINPad"] = 2;
  EXPECT_EQ(ex::PINDevice_Close(0), 2);
  EXPECT_TRUE(Library().DeviceInitialized);
  EXPECT_NE(Library().CurrentPINPad, nullptr);
  // A status-window device goes whatever its close answered.
  pinpad::test_support::ForgetLibraryState();
  OpenDevice(15);
  lib.log.results["Generic.Close"] = 4;
  EXPECT_EQ(ex::PINDevice_Close(0), 4);
  EXPECT_FALSE(pinpad::DeviceLives());
}

TEST_F(ExportTest, ResetClosesAndReopensAGenericDeviceAndLeavesItToBeInitialisedAgain) {
  OpenDevice(18);
  EXPECT_EQ(ex::PINDevice_Reset(0), 0);
  EXPECT_EQ(lib.log.Joined(), "device.ClosePINPad device.InitPINPad");
  EXPECT_EQ(lib.log.slides, (std::vector<std::string>{"stop+logo", "stop", "stop", "start -1 -1", "start -1 -1"}));
  EXPECT_FALSE(Library().DeviceInitialized);
  lib.log.Clear();
  Outputs o;
  EXPECT_EQ(ex::PINDevice_PromptTip(0, &o.number), 0);
  EXPECT_EQ(lib.log.Joined(), "device.InitPINPad device.PromptTip");

  // A family resets itself; not initialised, a generic device is only initialised.
  pinpad::test_support::ForgetLibraryState();
  OpenDevice(4);
  EXPECT_EQ(ex::PINDevice_Reset(0), 0);
  EXPECT_EQ(lib.log.Joined(), "HHP8810.Reset");
  EXPECT_FALSE(Library().DeviceInitialized);
  pinpad::test_support::ForgetLibraryState();
  lib.Configure(16);
  lib.log.Clear();
  EXPECT_EQ(ex::PINDevice_Reset(0), 0);
  EXPECT_EQ(lib.log.Joined(), "Generic.Init");
  EXPECT_TRUE(Library().DeviceInitialized);
}

TEST_F(ExportTest, AChangedConfigurationClosesTheOldDeviceOnItsOwnPathFirst) {
  struct Row {
    int32_t from, to;
    const char* calls;
  } rows[] = {
      {17, 2, "Generic.Close HHP3100.Init HHP3100.ShowLogo"},
      {1, 14, "device.ClosePINPad Generic.Init Generic.ShowLogo"},
      {8, 25, "OPOS.Close device.InitPINPad Generic.ShowLogo"},
      {6, 7, "HHP8500.Close HHP8501.Init HHP8501.ShowLogo"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
    pinpad::test_support::ForgetLibraryState();
    OpenDevice(row.from);
    lib.Configure(row.to);
    EXPECT_EQ(ex::PINDevice_ShowLogo(0), 0);
    EXPECT_EQ(lib.log.Joined(), row.calls);
    EXPECT_EQ(Library().ActiveDeviceType, row.to);
  }

  // A failing close of the old device does not keep it: the new type gets its own object.
  pinpad::test_support::ForgetLibraryState();
  OpenDevice(1);
  lib.log.results["device.ClosePINPad"] = 2;
  int made = lib.devicesMade;
  lib.Configure(18);
  Outputs o;
  EXPECT_EQ(ex::PINDevice_GetDeviceMID(0, o.text[0]), 0);
  EXPECT_EQ(lib.log.Joined(), "device.ClosePINPad device.InitPINPad device.GetDeviceMID");
  EXPECT_EQ(lib.devicesMade, made + 1);

  // PINDevice_Close after a change closes the device that is open, on its own path.
  pinpad::test_support::ForgetLibraryState();
  OpenDevice(2);
  lib.Configure(5);
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.Close");
  EXPECT_FALSE(pinpad::DeviceLives());
}

// ---- The window rule ----

class WindowRuleTest : public ExportTest {
 protected:
  void SetIgnore(std::optional<uint32_t> value) {
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane");
    if (value) platform::regWriteDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "IgnoreLibraryHandleParameter", *value);
  }

  QWidget callerWidget, earlierWidget;
  platform::HWND caller = platform::handleOf(&callerWidget);
  platform::HWND earlier = platform::handleOf(&earlierWidget);
};

TEST_F(WindowRuleTest, TheCallersWindowOwnsDriverWindowsUnlessTheSettingSaysIgnore) {
  struct Row {
    const char* setting;
    std::optional<uint32_t> value;
    bool applies;
  } rows[] = {{"set", 1u, false}, {"unset", 0u, true}, {"missing", std::nullopt, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting);
    SetIgnore(row.value);
    for (int32_t type : {2, 8, 17}) {
      SCOPED_TRACE(type);
      pinpad::test_support::ForgetLibraryState();
      OpenDevice(type);
      Library().ApplicationWindow = earlier;
      Outputs o;
      EXPECT_EQ(ex::PINDevice_PromptSignature(caller, "Sign", o.text[0], 1), 0);
      ASSERT_EQ(lib.log.windows.size(), 1u);
      EXPECT_EQ(lib.log.windows[0], row.applies ? caller : earlier);
      EXPECT_EQ(Library().ApplicationWindow, earlier);  // restored
    }
    // Second-generation devices leave the application window alone.
    pinpad::test_support::ForgetLibraryState();
    OpenDevice(1);
    Library().ApplicationWindow = earlier;
    Outputs o;
    EXPECT_EQ(ex::PINDevice_PromptSignature(caller, "Sign", o.text[0], 1), 0);
    EXPECT_EQ(lib.log.windows, std::vector<platform::HWND>{earlier});
  }
}

TEST_F(WindowRuleTest, AWindowThatIsGoneOrNoneIsNeverUsed) {
  SetIgnore(0u);
  OpenDevice(2);
  Library().ApplicationWindow = earlier;
  platform::HWND gone;
  {
    QWidget shortLived;
    gone = platform::handleOf(&shortLived);
  }
  Outputs o;
  for (platform::HWND h : {platform::HWND{0}, gone, platform::HWND{0x12345}}) {
    lib.log.Clear();
    EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(h, &o.number), 0);
    EXPECT_EQ(lib.log.windows, std::vector<platform::HWND>{earlier});
  }
}

TEST_F(WindowRuleTest, CloseAndTheCapabilityQueriesRunWithNoApplicationWindowAndDisplayTextLeavesItAlone) {
  SetIgnore(std::nullopt);
  OpenDevice(13);
  Library().ApplicationWindow = earlier;
  Outputs o;
  EXPECT_EQ(ex::PINDevice_DisplayText(caller, "Hi"), 0);
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitDeviceCaps(&o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2],
                                                     &o.flags[3], &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7],
                                                     &o.flags[8], &o.flags[9], &o.flags[10], &o.flags[11]),
            0);
  EXPECT_EQ(ex::PINDevice_Close(caller), 0);
  EXPECT_EQ(lib.log.Joined(), "Generic.DisplayText Hi Generic.GetCanadianDebitDeviceCaps Generic.Close");
  EXPECT_EQ(lib.log.windows, (std::vector<platform::HWND>{earlier, 0, 0}));
  EXPECT_EQ(Library().ApplicationWindow, earlier);
}

TEST_F(WindowRuleTest, EditSetupSetsTheApplicationWindowWithoutRestoringIt) {
  int dialogs = 0;
  platform::HWND duringDialog = 1;
  pinpad::RegisterSetupDialog([&] {
    ++dialogs;
    duringDialog = Library().ApplicationWindow;
    lib.Configure(4);  // the dialog picks another device
  });
  SetIgnore(std::nullopt);
  OpenDevice(2);
  Library().ApplicationWindow = earlier;
  ex::PINDevice_EditSetup(caller);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(duringDialog, caller);
  EXPECT_EQ(Library().ApplicationWindow, caller);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.Close");  // the device closed before the dialog
  EXPECT_EQ(lib.log.slides, (std::vector<std::string>{"stop+logo", "stop", "start -1 -1"}));
  EXPECT_FALSE(pinpad::DeviceLives());

  SetIgnore(1u);
  ex::PINDevice_EditSetup(caller);
  EXPECT_EQ(duringDialog, platform::HWND{0});
  EXPECT_EQ(Library().ApplicationWindow, platform::HWND{0});
}

// ---- Card data, PIN prompts and the combined prompt ----

namespace dispatch = pinpad::dispatch;
using pinpad::CardOutputs;
using pinpad::TheSensitiveCCStore;

constexpr const char* kMarker = "Mk7-q2Lp#9zW";
constexpr const char* kMasked = "XXXXXXXXXXXX1111";

class CardExportTest : public ExportTest {
 protected:
  void SetUp() override { TheSensitiveCCStore().Clear(); }
  void TearDown() override { TheSensitiveCCStore().Clear(); }
};

TEST_F(CardExportTest, ASwipeGivesTheTemporaryIdAndTheMaskedNumberUnlessTheCallerGivesTheMarker) {
  pinpad::ProvisionCallerMarker(kMarker);
  for (int32_t type : {1, 17, 2}) {
    SCOPED_TRACE(type);
    pinpad::test_support::ForgetLibraryState();
    OpenDevice(type);
    TheSensitiveCCStore().Clear();
    CardOutputs card;
    card.Name = "anyone";
    ASSERT_EQ(dispatch::PromptCardSwipe(0, card), 0);
    EXPECT_EQ(card.TrackData.rfind("PLSECURETEMPID_", 0), 0u);
    EXPECT_EQ(card.Track1, card.TrackData);
    EXPECT_EQ(card.Track2, card.TrackData);
    EXPECT_EQ(card.Track3, card.TrackData);
    EXPECT_EQ(card.CCNum, kMasked);
    EXPECT_EQ(card.ExpMonth, "12");
    EXPECT_EQ(card.ExpYear, "25");
    EXPECT_EQ(card.Name, "DOE/JOHN");
    auto stored = TheSensitiveCCStore().FindByID(card.TrackData, false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->CardNumber.str(), pinpad::test_support::kTestCardNumber);

    CardOutputs raw;
    raw.Name = kMarker;
    ASSERT_EQ(dispatch::PromptManualCardData(0, 1, raw), type == 2 ? 1 : 0);
    if (type != 2) {
      EXPECT_EQ(raw.CCNum, pinpad::test_support::kTestCardNumber);
      EXPECT_EQ(raw.Track2, pinpad::test_support::kTestTrack2);
      EXPECT_EQ(TheSensitiveCCStore().Count(), 1u);  // nothing saved for the marker
    }
  }
}

TEST_F(CardExportTest, AFailedSwipeGivesACallerWithoutTheMarkerNothing) {
  OpenDevice(2);
  lib.log.results["HHP3100.CardSwipe"] = 3;  // the driver filled the card, then failed
  CardOutputs card;
  EXPECT_EQ(dispatch::PromptCardSwipe(0, card), 3);
  for (const std::string* field : {&card.TrackData, &card.Track1, &card.Track2, &card.Track3, &card.CCNum,
                                   &card.ExpMonth, &card.ExpYear, &card.Name})
    EXPECT_EQ(*field, "");
  EXPECT_EQ(TheSensitiveCCStore().Count(), 0u);
}

TEST_F(CardExportTest, ThePINPromptsTurnAMaskedNumberBackAndRefuseWhatTheStoreCannotTurnBack) {
  OpenDevice(2);
  CardOutputs card;
  ASSERT_EQ(dispatch::PromptCardSwipe(0, card), 0);
  ASSERT_EQ(card.CCNum, kMasked);
  std::string pinBlock, pinKey = "old key";
  lib.log.Clear();
  EXPECT_EQ(dispatch::PromptPIN(0, card.CCNum, "12.34", &pinBlock, &pinKey), 0);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.PromptDebitPIN [Enter PIN] 4111111111111111 12.34");
  EXPECT_EQ(pinBlock, "PINBLOCK");

  // A later card replaces the first in the store: the first masked number is gone.
  TheSensitiveCCStore().Save("5500000000000004", "track", "2701", "");
  lib.log.Clear();
  EXPECT_EQ(dispatch::PromptPIN(0, kMasked, "12.34", &pinBlock, &pinKey), 9);
  EXPECT_EQ(dispatch::PromptPINEx(0, "PIN", kMasked, "12.34", &pinBlock, &pinKey), 9);
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
  EXPECT_EQ(lib.log.slides, (std::vector<std::string>{"stop", "stop"}));  // not restarted
  EXPECT_EQ(pinBlock, "");
  EXPECT_EQ(pinKey, "");
}

TEST_F(CardExportTest, ACardNumberOverTwentyFourCharactersGives9) {
  OpenDevice(1);
  std::string pinBlock, pinKey;
  const std::string n24 = "411111111111111111111111", n25 = n24 + "1";
  EXPECT_EQ(dispatch::PromptPIN(0, n24, "1.00", &pinBlock, &pinKey), 0);
  EXPECT_EQ(dispatch::PromptPIN(0, n25, "1.00", &pinBlock, &pinKey), 9);
  EXPECT_EQ(dispatch::PromptPINEx(0, "PIN", n25, "1.00", &pinBlock, &pinKey), 9);
  EXPECT_EQ(lib.log.Joined(), "device.PromptDebitPIN [] " + n24 + " 1.00");
}

TEST_F(CardExportTest, PromptPINExSendsAPlaceholderForATemporaryIdOrAMarkedCallerWithoutALookup) {
  pinpad::ProvisionCallerMarker(kMarker);
  OpenDevice(17);
  CardOutputs card;
  ASSERT_EQ(dispatch::PromptCardSwipe(0, card), 0);
  std::string pinBlock, pinKey;
  lib.log.Clear();
  // A temporary id (longer than a card number) is no card number: the placeholder.
  EXPECT_EQ(dispatch::PromptPINEx(0, "Title", card.TrackData, "2.00", &pinBlock, &pinKey), 0);
  // The marker in PINKey: the masked number is not looked up either.
  pinKey = kMarker;
  EXPECT_EQ(dispatch::PromptPINEx(0, "Title", kMasked, "2.00", &pinBlock, &pinKey), 0);
  EXPECT_EQ(pinKey, "PINKEY");
  // Otherwise a masked number is turned back.
  EXPECT_EQ(dispatch::PromptPINEx(0, "Title", kMasked, "2.00", &pinBlock, &pinKey), 0);
  EXPECT_EQ(lib.log.calls, (std::vector<std::string>{
                               "Generic.PromptDebitPIN [Title] 2000000000000000 2.00",
                               "Generic.PromptDebitPIN [Title] 2000000000000000 2.00",
                               "Generic.PromptDebitPIN [Title] 4111111111111111 2.00",
                           }));
}

struct AllOutputs {
  CardOutputs card;
  int32_t cardType = 0;
  std::string pinBlock, pinKey, sigFileName;
  bool sigAvailable = true;
};

int32_t PromptAll(AllOutputs& o, const std::string& amount, bool swipe, bool debitOrCredit, bool signature) {
  return dispatch::PromptAll(0, amount, swipe, debitOrCredit, signature, o.card, &o.cardType, &o.pinBlock, &o.pinKey,
                             "Please sign", &o.sigFileName, &o.sigAvailable);
}

TEST_F(CardExportTest, TheCombinedPromptChecksItsValuesFirst) {
  OpenDevice(2);
  struct Row {
    const char* what;
    const char* amount;
    const char* cardNumber;
    int32_t cardType;
    int32_t result;
  } rows[] = {
      {"negative amount", "-1.00", "4111111111111111", 0, 10},
      {"amount not a number", "ten", "4111111111111111", 0, 10},
      {"card number failing the check digit", "1.00", "4111111111111112", 0, 9},
      {"card number too long", "1.00", "4111111111111111111111111", 0, 9},
      {"masked number the store does not hold", "1.00", kMasked, 0, 9},
      {"card type neither debit nor credit", "1.00", "4111111111111111", 5, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    lib.log.Clear();
    AllOutputs o;
    o.card.CCNum = row.cardNumber;
    o.cardType = row.cardType;
    EXPECT_EQ(PromptAll(o, row.amount, false, false, true), row.result);
    EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
    EXPECT_EQ(lib.log.slides, std::vector<std::string>{"stop"});  // stopped, not restarted
    EXPECT_FALSE(o.sigAvailable);
  }
}

TEST_F(CardExportTest, TheCombinedPromptTurnsAMaskedNumberBackBeforeItChecksIt) {
  OpenDevice(1);
  CardOutputs swiped;
  ASSERT_EQ(dispatch::PromptCardSwipe(0, swiped), 0);
  lib.log.Clear();
  AllOutputs o;
  o.card.CCNum = kMasked;
  o.cardType = 0;
  EXPECT_EQ(PromptAll(o, "12.34", false, false, false), 0);
  EXPECT_EQ(lib.log.Joined(), "device.PromptDebitPIN [] 4111111111111111 12.34");
  EXPECT_EQ(o.card.CCNum, kMasked);  // the caller keeps the masked number
  EXPECT_EQ(o.pinBlock, "PINBLOCK");
  EXPECT_FALSE(o.sigAvailable);
}

TEST_F(CardExportTest, TheCombinedPromptRunsSwipeChoiceAndSignature) {
  OpenDevice(2);
  AllOutputs o;
  EXPECT_EQ(PromptAll(o, "10", true, true, true), 0);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.CardSwipe HHP3100.PromptDebitOrCredit HHP3100.PromptSignature shown");
  EXPECT_EQ(o.cardType, 1);
  EXPECT_EQ(o.card.CCNum, kMasked);
  EXPECT_TRUE(o.sigAvailable);
  EXPECT_EQ(o.sigFileName, "C:\\Temp\\Signature.bmp");

  // Credit on the HHP 1500 takes no signature; the SC 5000 has no combined prompt.
  pinpad::test_support::ForgetLibraryState();
  OpenDevice(3);
  AllOutputs credit;
  credit.card.CCNum = "4111111111111111";
  credit.cardType = 1;
  EXPECT_EQ(PromptAll(credit, "10", false, false, true), 0);
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
  EXPECT_FALSE(credit.sigAvailable);
  pinpad::test_support::ForgetLibraryState();
  OpenDevice(5);
  EXPECT_EQ(PromptAll(credit, "10", false, false, true), 1);
}

TEST_F(CardExportTest, TheCombinedPromptHandsAMarkedCallerTheRawCardAndPassesTheMarkerOn) {
  pinpad::ProvisionCallerMarker(kMarker);
  OpenDevice(18);
  AllOutputs o;
  o.pinKey = kMarker;
  o.cardType = 0;
  EXPECT_EQ(PromptAll(o, "5.00", true, false, false), 0);
  EXPECT_EQ(o.card.CCNum, pinpad::test_support::kTestCardNumber);
  EXPECT_EQ(o.card.Track2, pinpad::test_support::kTestTrack2);
  EXPECT_EQ(lib.log.Joined(), "device.PromptCardSwipe device.PromptDebitPIN [] 4111111111111111 5.00");
  EXPECT_EQ(TheSensitiveCCStore().Count(), 0u);
}

}  // namespace
