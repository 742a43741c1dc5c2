// The window variants through the exports and through the GENERIC_ functions themselves, with the
// real generic driver table over a recording device: both leave the same application window.
#include "pinpad/core/exports/export_dispatch.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "pinpad/core/device/device_object.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/test_helpers/generic_driver_fixture.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using platform::HWND;

// Readies one generic device type for the real driver table and empties the shared library state
// afterwards, since that state outlives a single test.
class GenericWindowVariantTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterDriverEntries(kGenericDrivers, GenericDriverEntries());
    RegisterDeviceClass(kVeriFoneMx850,
                        [] { return std::make_unique<pinpad_test::RecordingPad>(); });
    Library().CreateDeviceObject = CreateConfiguredDeviceObject;
    WriteConfiguredDeviceName(DeviceDisplayName(kVeriFoneMx850));
  }
  void TearDown() override {
    // A device left marked as initialised would make the next test's Init return success at once,
    // without opening anything.
    Library().CurrentPINPad.reset();
    Library().DeviceInitialized = false;
    Library().ActiveDeviceType = 0;
    Library().ApplicationWindow = 0;
    Library().CreateDeviceObject = nullptr;
    RegisterDeviceClass(kVeriFoneMx850, {});
    RegisterDriverEntries(kGenericDrivers, {});
  }
  void SetIgnore(bool ignore) {
    platform::regWriteDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "IgnoreLibraryHandleParameter",
                            ignore ? 1 : 0);
  }

  testing_support::TempPrefix prefix;
  // Declared before the two handles, because members are initialised in declaration order and each
  // handle is taken from its widget.
  QWidget callerWidget, earlierWidget;
  HWND caller = platform::handleOf(&callerWidget);
  HWND earlier = platform::handleOf(&earlierWidget);
};

TEST_F(GenericWindowVariantTest, TheExportsLeaveTheApplicationWindowAsTheGenericFunctionsDo) {
  struct Row {
    const char* name;
    std::function<int32_t(HWND)> viaExport, direct;
    bool orNone;  // the function's variant: no application window afterwards when the rule did not
                  // apply
  };
  // The lambdas below hold these by reference; only result codes and the window are checked, not
  // the values written here.
  std::string text;
  int32_t number = 0;
  const Row rows[] = {
      {"MID", [&](HWND h) { return dispatch::GetDeviceMID(h, &text); },
       [&](HWND h) { return GENERIC_CanadianGetDeviceMID(h, &text); }, true},
      {"serial number", [&](HWND h) { return dispatch::GetCanadianDebitSerialNo(h, &text); },
       [&](HWND h) { return GENERIC_GetCanadianDebitSerialNo(h, &text); }, true},
      {"Canadian-debit operation",
       [&](HWND h) { return dispatch::CanadianDebitOperation(h, 1, 1, "a", "b"); },
       [&](HWND h) { return GENERIC_CanadianDebitOperation(h, 1, 1, "a", "b"); }, true},
      {"tip", [&](HWND h) { return dispatch::PromptTip(h, &number); },
       [&](HWND h) { return GENERIC_PromptTip(h, &number); }, false},
  };
  for (bool ignore : {true, false}) {
    SetIgnore(ignore);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (ignore ? ", rule ignored" : ", rule applies"));
      // With the rule ignored, the MID row expects 0 but the tip row expects earlier; with the
      // rule applied, every row expects earlier.
      const HWND expected = row.orNone && ignore ? 0 : earlier;
      // Opens the device on the first pass and returns early on later ones. Doing it here keeps an
      // initialisation, which can clear the window itself, out of the call being measured.
      ASSERT_EQ(dispatch::Init(caller), 0);
      Library().ApplicationWindow = earlier;
      EXPECT_EQ(row.viaExport(caller), 0);
      EXPECT_EQ(Library().ApplicationWindow, expected);
      // Set again because the export may have left 0, and the direct call would then pass the
      // check without having touched the window.
      Library().ApplicationWindow = earlier;
      EXPECT_EQ(row.direct(caller), 0);
      EXPECT_EQ(Library().ApplicationWindow, expected);
    }
  }
  // Init itself: none afterwards when the rule did not apply.
  SetIgnore(true);
  // Init returns before it reaches the window rule while the device counts as open, so the device
  // has to be closed first.
  ASSERT_EQ(dispatch::Close(caller), 0);
  // Set after the close, which runs under a window scope of its own, so that the 0 expected below
  // can only come from Init.
  Library().ApplicationWindow = earlier;
  ASSERT_EQ(dispatch::Init(caller), 0);
  EXPECT_EQ(Library().ApplicationWindow, HWND{0});
}

}  // namespace
