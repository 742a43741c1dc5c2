#pragma once
// The Mx 8xx tests' fixture: the library's exports with "Pin Pad" set to each model, the generic
// status window, the serial link on a pseudo-terminal, the Mx pad simulator playing the customer
// and the simulated card-data object parsing the swipes.
#include "pinpad/verifone/mx/mx_device.h"
#include "pinpad/verifone/mx/mx_family.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/card/card_store.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/device/device_object.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/slide_files.h"
#include "pinpad/core/windows/slide_show.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/core/test_helpers/serial_test_pad.h"
#include "pinpad/core/base/utilities.h"
#include "platform/clock.h"
#include "platform/known_folders.h"
#include "sim/verifone/mx_pad_sim.h"
#include "testing/temp_prefix.h"

namespace mx_test {

namespace ex = pinpad::exports;
using namespace pinpad;
using pinpad::test_support::ForgetLibraryState;
using pinpad_test::actWhen;
using pinpad_test::FastTicks;
using pinpad_test::shownStatusWindow;

inline constexpr int kCom = 7;
inline const std::string kTrack1 = "B4111111111111111^DOE/JOHN^2512101?";
inline const std::string kTrack2 = "4111111111111111=25121010000000000000";

// A bitmap whose bytes hold every control character of the framing.
inline std::string SignatureBitmap(std::size_t size) {
  std::string bmp = "BM";
  for (std::size_t i = 2; i < size; ++i) bmp += static_cast<char>((i * 37 + 3) % 256);
  bmp[10] = '\x02';
  bmp[11] = '\x03';
  bmp[12] = '\x06';
  bmp[13] = '\x15';
  return bmp;
}

// A bitmap file that the status window can show.
inline std::string RealBitmap(Qt::GlobalColor colour) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

class MxTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    setenv(("KEL_SERIAL_COM" + std::to_string(kCom)).c_str(), sim.linkPath().c_str(), 1);
    ForgetLibraryState();
    Library().CreateDeviceObject = CreateConfiguredDeviceObject;
    RegisterDriverEntries("Generic", GenericDriverEntries());
    RegisterMxFamily();
    RegisterSlideShow({});
    TheSensitiveCCStore().Clear();
    sim.setCustomerDelayMs(30);
    // The customer answers a form only while the library waits for the answer, as a person
    // would: an answer that came sooner would be discarded with the exchange before it.
    sim.link().setHostListening(pinpad_test::deviceAwaitsReply);
    Configure(GetParam());
  }
  void TearDown() override {
    sim.link().setHostListening({});
    ex::PINDevice_Close(0);
    ForgetLibraryState();
    TheSensitiveCCStore().Clear();
    unsetenv(("KEL_SERIAL_COM" + std::to_string(kCom)).c_str());
  }

  void Configure(int32_t type, int slides = 0) {
    name = std::string(DeviceDisplayName(type));
    WriteConfiguredDeviceName(name);
    TRMRegistry reg;
    reg.RootKey = hkey_CURRENT_USER;
    reg.SubKey = DeviceSettingsKey(name);
    ASSERT_TRUE(reg.OpenKey(true));
    reg.WriteString("COM Port", std::to_string(kCom));
    reg.WriteInteger("SlideCount", slides);
  }
  const mx::Model& model() { return *mx::FindModel(GetParam()); }
  TMXDevice& device() { return dynamic_cast<TMXDevice&>(*Library().CurrentPINPad); }
  std::vector<std::string> commands() { return sim.commands(); }
  // The commands since `from`, field separators as "|".
  std::vector<std::string> commandsFrom(std::size_t from) {
    std::vector<std::string> out;
    auto all = commands();
    for (std::size_t i = from; i < all.size(); ++i) {
      std::string c = all[i];
      for (char& ch : c)
        if (ch == '\x1C') ch = '|';
      out.push_back(c.size() > 120 ? c.substr(0, 120) : c);
    }
    return out;
  }
  std::string idle() { return "XIFM|" + std::string(model().FormIdle) + "|0"; }

  testing_support::TempPrefix prefix;
  pinpad_test::CardDataSim cardData{prefix, KEL_SIM_CARD_DATA};
  sim::MxPadSim sim;
  std::string name;
};

}  // namespace mx_test
