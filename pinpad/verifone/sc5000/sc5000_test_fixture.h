#pragma once
// The SC 5000 end to end, for the folder's tests: the library's exports with "Pin Pad" set to
// the SC 5000, its driver table registered, the SC 5000 simulator on a pseudo-terminal behind the
// configured COM port playing the customer, and the simulated card-data object parsing swipes.
#include <gtest/gtest.h>

#include <QObject>
#include <QPushButton>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/core/test_helpers/serial_test_pad.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_test_support.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/verifone/sc5000/sc5000_driver.h"
#include "pinpad/verifone/sc5000/sc5000_family.h"
#include "pinpad/verifone/sc5000/sc5000_status_form.h"
#include "platform/clock.h"
#include "sim/verifone/sc5000/sc5000_pad_sim.h"
#include "testing/temp_prefix.h"

namespace sc5000_test {

namespace ex = pinpad::exports;
using Texts = std::vector<std::string>;

inline constexpr int kCom = 3;
inline const std::string& kTrack2 = canadian_debit_test::kTestTrack2;
inline const std::string kMac = "A1B2C3D4", kPinBlock = "0123456789ABCDEF", kSerial = "SER042";
// The three keys as a key exchange carries them.
inline const std::string kKeys = "MACKEY0123456789MSGKEY0123456789PINKEY0123456789";

// The SC 5000 window, when it is shown with its Cancel button enabled.
inline pinpad::sc5000::TfrmSC5000Status* cancellableWindow() {
  auto* w = pinpad::sc5000::TfrmSC5000Status::Current();
  return w && w->isVisible() && w->btnCancel->isEnabled() ? w : nullptr;
}

class SC5000Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KEL_SERIAL_COM3", pad.linkPath().c_str(), 1);
    Forget();
    pinpad::RegisterSC5000Family();
    pinpad::TheSensitiveCCStore().Clear();
    pad.setCustomerDelayMs(20);
    pinpad::WriteConfiguredDeviceName(pinpad::sc5000::kDeviceName);
    pinpad::WriteSC5000Settings(std::to_string(kCom), "TID12345");
  }
  void TearDown() override {
    ex::PINDevice_Close(0);
    Forget();
    pinpad::RegisterDriverEntries("SC5000", {});
    pinpad::RegisterSetupPage(pinpad::kVeriFoneSC5000, {});
    pinpad::TheSensitiveCCStore().Clear();
    ::unsetenv("KEL_SERIAL_COM3");
  }
  static void Forget() { pinpad::test_support::ForgetLibraryState(); }

  // The commands the pad received since `from`, field separators as "|".
  Texts commandsFrom(std::size_t from) {
    return canadian_debit_test::shownFrom(pad.commands(), from);
  }
  void Open() {
    ASSERT_EQ(ex::PINDevice_Init(0), 0);
    start = pad.commands().size();
  }
  void SetCustomerTimeout(const std::string& seconds) {
    canadian_debit_test::SetCustomerTimeout(pinpad::sc5000::kDeviceName, seconds);
  }
  int32_t Pin(const char* track2, const char* amount, int32_t type = 0, int32_t tip = 1,
              int32_t language = 1) {
    std::memset(out, 0, sizeof out);
    tipAmount = -1;
    return ex::PINDevice_PromptCanadianDebitPIN(0, track2, amount, language, type, tip, out[0],
                                                out[1], out[2], out[3], &tipAmount);
  }

  // The pad's line at 4 times the speed: the 2.75-s settling of the port at initialisation and
  // the 2-s acknowledgement waits are a quarter as long.
  pinpad_test::FastTicks fast{4};
  testing_support::TempPrefix prefix;
  pinpad_test::CardDataSim cardData{prefix, KEL_SIM_CARD_DATA};
  sim::SC5000PadSim pad;
  std::size_t start = 0;
  char out[4][256] = {};
  int32_t tipAmount = 0;
};

}  // namespace sc5000_test
