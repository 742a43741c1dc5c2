#pragma once
// The Ingenico family's tests: a workstation in a prefix with the OPOS-style controls and the
// simulated pad registered, the card-data object for swipes, a configured Ingenico model with a
// short customer limit, the sample form files in the model's form folder and in the pad, and
// the recording UI. The family's window is closed at the end.
#include <QObject>
#include <fstream>
#include <sstream>

#include "components/opos/opos_test_fixture.h"
#include "pinpad/core/card/secrets.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "pinpad/ingenico/ingenico_driver.h"
#include "pinpad/ingenico/ingenico_models.h"
#include "pinpad/ingenico/ingenico_status_form.h"
#include "platform/registry.h"
#include "testing/recording_ui.h"

namespace pinpad_test {

inline const char* const kSampleForms[] = {
    "Logo.icg",     "YesNo.icg",    "DebOrCrd.icg", "Swipe.icg",    "Sign.icg", "SlideSh1.icg",
    "SlideSh2.icg", "SlideSh3.icg", "SlideSh4.icg", "SlideSh5.icg", "PIN.icg"};

// The model configured with a customer limit, the sample forms in its form folder and, under
// their numbers, in the pad.
inline void ConfigureIngenico(const testing_support::TempPrefix& prefix,
                              const sim::OposSimFiles& pad, int32_t model,
                              const char* customerTimeout = "2") {
  const pinpad::TIngenicoInfo info(model);
  pinpad::WriteConfiguredDeviceName(info.DisplayName());
  platform::regWriteString(HKEY_CURRENT_USER, pinpad::DeviceSettingsKey(info.DisplayName()),
                           "Customer Timeout", customerTimeout);
  for (int i = 0; i < 11; ++i) {
    std::ifstream in(sim::SampleFormsFolder() / kSampleForms[i], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    prefix.writeFile(info.GetFormFolder() + "\\" + kSampleForms[i], bytes.str());
    pad.storeSampleForm(i + 1, kSampleForms[i]);
  }
}

class IngenicoTest : public opos_test::OposTest {
 protected:
  void SetUp() override {
    OposTest::SetUp();
    ::setenv("KEL_SIM_CARD_DATA_PASSWORD", std::string(64, 'k').c_str(), 1);
    pinpad::ProvisionCardDataAccessPassword(std::string(64, 'k'));
    configure(pinpad::kIngenico6780);
  }
  void TearDown() override {
    pinpad::OPOS_Close(0);
    ::unsetenv("KEL_SIM_CARD_DATA_PASSWORD");
  }

  void configure(int32_t model, const char* customerTimeout = "2") {
    ConfigureIngenico(prefix, pad, model, customerTimeout);
  }

  // Does `action` on the family's window once `condition` holds for it (while a call runs).
  void onWindow(std::function<bool(pinpad::TfrmOPOSStatus&)> condition,
                std::function<void(pinpad::TfrmOPOSStatus&)> action) {
    actWhen(
        &context,
        [condition] { return pinpad::frmOPOSStatus && condition(*pinpad::frmOPOSStatus); },
        [action] { action(*pinpad::frmOPOSStatus); });
  }
  // The window waits with the button shown and enabled.
  static bool canPress(QWidget* button) { return button->isVisible() && button->isEnabled(); }

  OutsideServerSim cardData{prefix, KEL_SIM_CARD_DATA, "KEL_SIM_CARD_DATA"};
  testing_support::RecordingUi ui;
  QObject context;
};

}  // namespace pinpad_test
