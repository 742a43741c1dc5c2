// The set-up dialog's pages as the families register them, offscreen: the fields built from a
// device's settings, the page's own buttons, the core's second-generation pages, and what a page
// opened being closed with the window. Stand-in pages play the families.
#include "pinpad/core/windows/setup_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/stand_in_setup_pages.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "platform/registry.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using pinpad_test::Pick;
using testing_support::RecordingUi;
using testing_support::TempPrefix;

class SetupPageTest : public ::testing::Test {
 protected:
  SetupPageTest() {
    services.CloseDevice = [this] { calls.push_back("PINDevice_Close"); };
    ForgetLibrary();
  }
  ~SetupPageTest() override {
    RegisterDriverEntries("OPOS", {});
    ForgetLibrary();
  }
  static void ForgetLibrary() {
    Library().CurrentPINPad.reset();
    Library().DeviceInitialized = false;
    Library().ActiveDeviceType = 0;
  }
  static std::vector<std::string> Captions(const TfrmPinPadSetup::Page& page) {
    std::vector<std::string> out;
    for (const QPushButton* b : page.buttons)
      out.push_back(b->text().toStdString() + (b->isEnabled() ? "" : " (disabled)"));
    return out;
  }

  TempPrefix prefix;
  RecordingUi ui;
  pinpad_test::StandInSetupPages pages;
  std::vector<std::string> calls;
  SetupDialogServices services;
};

TEST_F(SetupPageTest, TheVersionLabelShowsTheLibraryFileVersion) {
  {
    TfrmPinPadSetup dialog(services);
    EXPECT_EQ(dialog.lblVersion->text(), "v");  // nothing to read it from
  }
  services.ReadLibraryVersionValue = [](const std::string& name) {
    return name == "FileVersion" ? std::string("3.4.0.17") : std::string("wrong value");
  };
  TfrmPinPadSetup dialog(services);
  EXPECT_EQ(dialog.lblVersion->text(), "v3.4.0.17");
}

// The fields come from the device's settings, shaped by the page's registration; the buttons
// are the page's own.
TEST_F(SetupPageTest, APageHasTheFieldsOfItsSettingsAndTheButtonsItAdds) {
  TfrmPinPadSetup dialog(services);
  TfrmPinPadSetup::Page* vx820 = dialog.PageOf("VeriFone Vx 820 (Canadian Debit)");
  ASSERT_NE(vx820, nullptr);
  EXPECT_EQ(vx820->widget->objectName(), "tabVX820CA");
  EXPECT_EQ(vx820->port->count(), 20);
  EXPECT_EQ(vx820->second->maxLength(), 30);  // the merchant id
  EXPECT_EQ(Captions(*vx820), (std::vector<std::string>{"Te&st...", "?"}));

  TfrmPinPadSetup::Page* magtek = dialog.PageOf("MagTek IPAD SC");
  EXPECT_EQ(magtek->port->count(), 9);
  EXPECT_FALSE(magtek->port->isEnabled());
  EXPECT_EQ(
      Captions(*magtek),
      (std::vector<std::string>{"&Test...", "Se&lect Logo File... (disabled)",
                                "Slide Show... (disabled)", "Load Forms to Device... (disabled)"}));

  TfrmPinPadSetup::Page* pinpad1000 = dialog.PageOf("VeriFone PINPad 1000");
  EXPECT_EQ(pinpad1000->second->text(), "Ready");  // the default message
  EXPECT_EQ(pinpad1000->second->maxLength(), 16);
  EXPECT_EQ(Captions(*dialog.PageOf("Ingenico iSC250")),
            (std::vector<std::string>{"&Load Forms to Device...", "&Edit Logo Image...", "&Test...",
                                      "&Slide Show..."}));
  EXPECT_EQ(Captions(*dialog.PageOf("Ingenico iPP320 (US)")),
            (std::vector<std::string>{"&Load Forms to Device...", "&Test..."}));

  // Connection types as the page lists them; none where the page shows none.
  TfrmPinPadSetup::Page* i6780 = dialog.PageOf("Ingenico 6780");
  ASSERT_NE(i6780->comType, nullptr);
  EXPECT_EQ(i6780->comType->count(), 3);
  EXPECT_EQ(i6780->ipAddress->text(), "");  // no key yet: a missing value reads empty
  EXPECT_EQ(dialog.PageOf("HHP TT8810")->comType, nullptr);
}

TEST_F(SetupPageTest, AStoredConnectionTypeSetsTheFieldsWhenTheDialogOpens) {
  WriteTT8501Settings("2", "USB");
  WriteIngenico6780Settings("1", "TCP/IP", "10.0.0.5", "9100");
  TfrmPinPadSetup dialog(services);
  EXPECT_FALSE(dialog.PageOf("HHP TT8501")->port->isEnabled());
  EXPECT_FALSE(dialog.PageOf("Ingenico 6780")->port->isEnabled());
  EXPECT_TRUE(dialog.PageOf("Ingenico 6780")->ipAddress->isEnabled());
  EXPECT_EQ(dialog.PageOf("Ingenico 6780")->ipPort->text(), "9100");
  EXPECT_TRUE(dialog.PageOf("HHP TT8500")->port->isEnabled());
}

// A handler that raises an error has it shown; the dialog stays.
TEST_F(SetupPageTest, AnErrorInAPageHandlerIsShown) {
  SetupPage page;
  page.caption = "HHP TT8810";
  page.objectName = "tab8810";
  page.Build = [](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& w) {
    dialog.AddButton(w, "&Test...", [] { throw std::runtime_error("the pad is on fire"); });
  };
  RegisterSetupPage(kHHPTT8810, page);
  TfrmPinPadSetup dialog(services);
  dialog.ButtonOf("HHP TT8810", "&Test...")->click();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "the pad is on fire");
  EXPECT_EQ(ui.messages[0].title, "Debit PIN Pad Setup");
}

// What a page opened is closed with the window (OK, Cancel, a new pick, destruction), whatever
// device is configured: the family's Close, then PINDevice_Close while the library still counts
// a device as initialised, and DeviceInitialized cleared.
TEST_F(SetupPageTest, WhatAPageOpenedIsClosedWithTheWindowWhateverIsConfigured) {
  SetupPage page;
  page.caption = "Ingenico 6550";
  page.objectName = "tabIngenico6550";
  page.Build = [this](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& w) {
    dialog.AddButton(w, "&Test...", [this, &dialog] {
      dialog.CloseFamilyWhenDone("OPOS");
      calls.push_back("OPOS TestInit");
      Library().DeviceInitialized = true;
    });
  };
  RegisterSetupPage(kIngenico6550, page);
  DriverEntries opos;
  opos.Close = [this](platform::HWND) {
    calls.push_back("OPOS Close");
    return 6;  // leaves DeviceInitialized set: PINDevice_Close follows
  };
  RegisterDriverEntries("OPOS", opos);
  enum class Close { Cancel, Ok, Pick, Destroy };
  for (Close how : {Close::Cancel, Close::Ok, Close::Pick, Close::Destroy}) {
    WriteConfiguredDeviceName("VeriFone Mx 850");
    calls.clear();
    {
      auto dialog = std::make_unique<TfrmPinPadSetup>(services);
      dialog->ButtonOf("Ingenico 6550", "&Test...")->click();
      calls.clear();
      switch (how) {
        case Close::Cancel: dialog->btnCancelClick(); break;
        case Close::Ok: dialog->btnOKClick(); break;
        case Close::Pick: Pick(*dialog, "HHP TT8810"); break;
        case Close::Destroy: dialog.reset(); break;
      }
      EXPECT_EQ(calls, (std::vector<std::string>{"OPOS Close", "PINDevice_Close"}))
          << static_cast<int>(how);
      EXPECT_FALSE(Library().DeviceInitialized);
      calls.clear();
    }
    EXPECT_TRUE(calls.empty()) << "closed twice: " << static_cast<int>(how);
  }
}

}  // namespace
