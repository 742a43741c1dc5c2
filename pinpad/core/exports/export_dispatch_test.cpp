// The export template over recording drivers: initialisation on demand, the device following
// the configuration, failures into 4, the slide-show stop and restart, and the window rule.
#include "pinpad/core/exports/export_dispatch.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pinpad/core/test_helpers/export_fixture.h"
#include "platform/registry.h"

namespace {

namespace ex = pinpad::exports;
using pinpad::Library;
using pinpad::test_support::ExportTest;
using pinpad::test_support::Outputs;
using pinpad::test_support::RecordingLibrary;

TEST_F(ExportTest, TheDeviceIsInitialisedOnDemandOnceAndAFailedInitialisationIsTheResult) {
  lib.Configure(2);
  lib.log.results["HHP3100.Init"] = 7;
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 7);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.Init");
  EXPECT_EQ(lib.log.slides,
            (std::vector<std::string>{
                "stop", "start -1 -1"}));  // the initialisation's own stop and restart only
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
    EXPECT_EQ(ex::PINDevice_GetConfiguredDeviceCaps(&o.number, o.text[0], &o.flags[0], &o.flags[1],
                                                    &o.flags[2], &o.flags[3]),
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
  EXPECT_EQ(ex::PINDevice_PromptCardSwipe(0, o.text[0], o.text[1], o.text[2], o.text[3], o.text[4],
                                          o.text[5], o.text[6], o.text[7]),
            4);
  EXPECT_EQ(lib.log.slides, std::vector<std::string>{"stop"});

  // The capability query answers 4 for a failure too, not 5.
  lib.Configure(9);
  lib.log.actions["OPOS.GetConfiguredDeviceCaps"] = [] {
    throw std::runtime_error("model record");
  };
  EXPECT_EQ(ex::PINDevice_GetConfiguredDeviceCapsEx2(
                &o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3],
                &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9],
                &o.flags[10], &o.flags[11], &o.flags[12], &o.flags[13], &o.flags[14]),
            4);
  lib.Configure(5);
  lib.log.actions["SC5000.GetCanadianDebitDeviceCaps"] = [] { throw std::runtime_error("gone"); };
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitDeviceCaps(
                &o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3],
                &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9],
                &o.flags[10], &o.flags[11]),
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
  EXPECT_EQ(ex::PINDevice_PromptManualCardData(0, 4, o.text[0], o.text[1], o.text[2], o.text[3],
                                               o.text[4], o.text[5], o.text[6], o.text[7]),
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
  EXPECT_EQ(lib.log.slides,
            (std::vector<std::string>{"stop+logo", "stop", "stop", "start -1 -1", "start -1 -1"}));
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
    if (value)
      platform::regWriteDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane",
                              "IgnoreLibraryHandleParameter", *value);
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

TEST_F(WindowRuleTest,
       CloseAndTheCapabilityQueriesRunWithNoApplicationWindowAndDisplayTextLeavesItAlone) {
  SetIgnore(std::nullopt);
  OpenDevice(13);
  Library().ApplicationWindow = earlier;
  Outputs o;
  EXPECT_EQ(ex::PINDevice_DisplayText(caller, "Hi"), 0);
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitDeviceCaps(
                &o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3],
                &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9],
                &o.flags[10], &o.flags[11]),
            0);
  EXPECT_EQ(ex::PINDevice_Close(caller), 0);
  EXPECT_EQ(lib.log.Joined(),
            "Generic.DisplayText Hi Generic.GetCanadianDebitDeviceCaps Generic.Close");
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

// While an export runs, the exports of another thread answer at once and reach no driver (a prompt
// 3, Init and Reset 7, any other 4); what the running export calls on its own thread nests, and
// it ends as it would have alone.
TEST_F(ExportTest, AnExportFromAnotherThreadWhileOneRunsIsRefusedAtOnce) {
  lib.Configure(2);
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  lib.log.Clear();
  std::vector<int32_t> others;
  lib.log.actions["HHP3100.PromptYesNo"] = [&] {
    std::thread other([&] {
      uint8_t yes = 7;
      char file[KEYSTREL_FILE_NAME_SIZE] = "";
      others.push_back(ex::PINDevice_PromptYesNo(0, "Other?", &yes));
      others.push_back(ex::PINDevice_PromptSignature(0, "Sign", file, 0));
      others.push_back(ex::PINDevice_Init(0));
      others.push_back(ex::PINDevice_Reset(0));
      others.push_back(ex::PINDevice_ShowLogo(0));
      others.push_back(ex::PINDevice_Close(0));
    });
    other.join();
    EXPECT_EQ(ex::PINDevice_ShowLogo(0), 0);  // the running export's own thread
  };
  uint8_t yes = 7;
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Is it?", &yes), 0);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(others, (std::vector<int32_t>{3, 3, 7, 7, 4, 4}));
  EXPECT_EQ(lib.log.Joined(), "HHP3100.PromptYesNo HHP3100.ShowLogo");
  EXPECT_TRUE(Library().DeviceInitialized);

  // Once it has ended, another thread is served again.
  lib.log.actions.clear();
  int32_t later = -1;
  std::thread after([&] { later = ex::PINDevice_Close(0); });
  after.join();
  EXPECT_EQ(later, 0);
  EXPECT_FALSE(Library().DeviceInitialized);
}

// After a Reset or a failed initialisation nothing counts as open, yet the family's close still
// runs, so that what its driver holds goes; a close with nothing ever opened reaches no driver.
TEST_F(ExportTest, CloseAfterAResetOrAFailedInitRunsTheFamilysClose) {
  lib.Configure(2);
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_EQ(lib.log.Joined(), "");
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  ASSERT_EQ(ex::PINDevice_Reset(0), 0);
  EXPECT_FALSE(Library().DeviceInitialized);
  lib.log.Clear();
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.Close");
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.Close");

  lib.log.results["HHP3100.Init"] = 7;
  lib.log.results["HHP3100.Close"] = 4;  // the host opened nothing: the close still answers 0
  EXPECT_EQ(ex::PINDevice_Init(0), 7);
  lib.log.Clear();
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.Close");
  EXPECT_FALSE(pinpad::DeviceLives());
}

}  // namespace
