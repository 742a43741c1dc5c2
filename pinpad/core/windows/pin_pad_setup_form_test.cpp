#include "pinpad/core/windows/pin_pad_setup_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/stand_in_setup_pages.h"
#include "platform/registry.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using testing_support::RecordingUi;
using testing_support::TempPrefix;

constexpr const char* kVx810 = "VeriFone Vx 810 (Canadian Debit)";

std::vector<std::string> ListOf(const TfrmPinPadSetup& dialog) {
  std::vector<std::string> out;
  for (int i = 0; i < dialog.cmbDeviceType->count(); ++i)
    out.push_back(dialog.cmbDeviceType->itemText(i).toStdString());
  return out;
}
bool Offers(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}
std::string Hives() {
  return platform::regExportHive(HKEY_CURRENT_USER) + platform::regExportHive(HKEY_LOCAL_MACHINE);
}

class SetupDialogTest : public ::testing::Test {
 protected:
  void pick(TfrmPinPadSetup& dialog, const std::string& name) {
    const int i = dialog.cmbDeviceType->findText(QString::fromStdString(name));
    ASSERT_GE(i, 0) << name;
    dialog.cmbDeviceType->setCurrentIndex(i);
  }
  void allowVx810() {
    platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "VERSION", "7.1.2");
  }

  TempPrefix prefix;
  RecordingUi ui;
  pinpad_test::StandInSetupPages pages;
  int closes = 0;
  SetupDialogServices services = [this] {
    SetupDialogServices s;
    s.CloseDevice = [this] { ++closes; };
    return s;
  }();
};

TEST_F(SetupDialogTest, TheListFollowsTheLineDisplayKeyAndTheProductVersion) {
  struct Case {
    bool lineDisplayKey;
    const char* version;  // nullptr: no product key at all
    bool ingenico;
    bool vx810;
  };
  const Case cases[] = {
      {false, nullptr, false, false}, {true, "7.1.2", true, true}, {false, "7.1.10", false, true},
      {true, "7.0.9", true, false},   {false, "", false, false},   {false, "8", false, true},
  };
  for (const Case& c : cases) {
    TempPrefix fresh;
    if (c.lineDisplayKey)
      platform::regWriteString(HKEY_LOCAL_MACHINE, std::string(kOposLineDisplayKey), "Port",
                               "COM1");
    if (c.version)
      platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "VERSION", c.version);
    const bool productKey = platform::regKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane");
    TfrmPinPadSetup dialog(services);
    const auto list = ListOf(dialog);
    const std::string label =
        std::string(c.version ? c.version : "none") + (c.lineDisplayKey ? " +key" : "");
    EXPECT_EQ(Offers(list, "Ingenico 3070"), c.ingenico) << label;
    EXPECT_EQ(Offers(list, "Ingenico 6550"), c.ingenico) << label;
    EXPECT_EQ(Offers(list, "Ingenico 6780"), c.ingenico) << label;
    EXPECT_EQ(Offers(list, kVx810), c.vx810) << label;
    EXPECT_EQ(list.front(), "No Device Configured");
    EXPECT_EQ(list.back(), "WelchAllyn HHP 3100");
    EXPECT_EQ(list.size(), 16u + (c.ingenico ? 3 : 0) + (c.vx810 ? 1 : 0)) << label;
    // The product key is read, never made.
    EXPECT_EQ(platform::regKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane"), productKey) << label;
  }
}

TEST_F(SetupDialogTest, CancelAfterAPickAndAPortChangeLeavesTheHivesAsTheyWere) {
  allowVx810();
  WriteConfiguredDeviceName("WelchAllyn HHP 3100");
  WriteMX850Settings("3");
  const std::string before = Hives();
  {
    TfrmPinPadSetup dialog(services);
    pick(dialog, "VeriFone Mx 850");  // saved at once
    EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
              "VeriFone Mx 850");
    dialog.PageOf("VeriFone Mx 850")->port->setCurrentIndex(6);
    pick(dialog, kVx810);  // a device without a key of its own yet
    dialog.PageOf(kVx810)->port->setCurrentIndex(4);
    dialog.PageOf(kVx810)->second->setText("M1");
    EXPECT_TRUE(dialog.SaveSetupSettings());
    dialog.btnCancelClick();
  }
  EXPECT_EQ(Hives(), before);
}

TEST_F(SetupDialogTest, OkKeepsThePickedDevice) {
  TfrmPinPadSetup dialog(services);
  pick(dialog, "VeriFone Mx 850");
  dialog.PageOf("VeriFone Mx 850")->port->setCurrentIndex(3);
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "VeriFone Mx 850");
  EXPECT_EQ(
      platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\VeriFone Mx 850", "COM Port"),
      "4");
}

TEST_F(SetupDialogTest, OkWithTheVx810AndABlankMerchantIdWritesNothing) {
  allowVx810();
  TfrmPinPadSetup dialog(services);
  pick(dialog, kVx810);
  dialog.PageOf(kVx810)->second->setText("   ");
  const std::string before = Hives();
  dialog.btnOKClick();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Invalid Merchant ID");
  EXPECT_EQ(ui.messages[0].title, "Keystrel");
  EXPECT_EQ(Hives(), before);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(SetupDialogTest, TheIngenico6780IpPortMustBeOneTo65535OrEmpty) {
  platform::regWriteString(HKEY_LOCAL_MACHINE, std::string(kOposLineDisplayKey), "Port", "COM1");
  struct Case {
    const char* port;
    bool passes;
  };
  const Case cases[] = {{"0", false}, {"70000", false}, {"abc", false}, {"-5", false},
                        {"", true},   {"1", true},      {"65535", true}};
  for (const Case& c : cases) {
    TfrmPinPadSetup dialog(services);
    pick(dialog, "Ingenico 6780");
    dialog.PageOf("Ingenico 6780")->ipPort->setText(c.port);
    ui.messages.clear();
    const std::string before = Hives();
    EXPECT_EQ(dialog.SaveSetupSettings(), c.passes) << c.port;
    if (c.passes) {
      EXPECT_TRUE(ui.messages.empty()) << c.port;
      EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780",
                                        "IP Port"),
                c.port);
    } else {
      ASSERT_EQ(ui.messages.size(), 1u) << c.port;
      EXPECT_EQ(ui.messages[0].text,
                "The IP Port number must be a positive integer value less than 65535");
      EXPECT_EQ(Hives(), before) << c.port;
    }
    dialog.btnCancelClick();
  }
}

TEST_F(SetupDialogTest, AConfiguredDeviceTheListDoesNotOfferStaysOnOk) {
  WriteConfiguredDeviceName("WelchAllyn HHP 1500");
  {
    TfrmPinPadSetup dialog(services);
    EXPECT_EQ(dialog.cmbDeviceType->currentText().toStdString(), "No Device Configured");
    dialog.btnOKClick();
  }
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "WelchAllyn HHP 1500");
  {
    TfrmPinPadSetup dialog(services);
    pick(dialog, "HHP TT8810");
    pick(dialog, "No Device Configured");
    dialog.btnOKClick();
  }
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "No Device Configured");
}

TEST_F(SetupDialogTest, StoredValuesFillThePages) {
  WriteVX820Settings("14", "SHOP7");
  WritePINPad1000Settings("2", "");
  WriteConfiguredDeviceName("VeriFone Vx 820 (Canadian Debit)");
  TfrmPinPadSetup dialog(services);
  EXPECT_EQ(dialog.cmbDeviceType->currentIndex(), -1);  // the Vx 820 is never offered
  EXPECT_EQ(dialog.PageControl->currentWidget(),
            dialog.PageOf("VeriFone Vx 820 (Canadian Debit)")->widget);
  EXPECT_EQ(dialog.PageOf("VeriFone Vx 820 (Canadian Debit)")->port->currentText(), "14");
  EXPECT_EQ(dialog.PageOf("VeriFone Vx 820 (Canadian Debit)")->second->text(), "SHOP7");
  EXPECT_EQ(dialog.PageOf("VeriFone PINPad 1000")->second->text(), "Ready");
}

// A family the library is built without registers no page: its devices are not offered, and a
// configured one shows a page saying it is not available; OK keeps it configured unless another
// device is picked.
TEST_F(SetupDialogTest, ADeviceOfAFamilyNotBuiltInIsNotOfferedAndSaysSo) {
  RegisterSetupPage(kHHPTT8500, {});
  RegisterSetupPage(kVeriFoneMx850, {});
  WriteConfiguredDeviceName("HHP TT8500");
  {
    TfrmPinPadSetup dialog(services);
    const auto list = ListOf(dialog);
    EXPECT_FALSE(Offers(list, "HHP TT8500"));
    EXPECT_FALSE(Offers(list, "VeriFone Mx 850"));
    EXPECT_TRUE(Offers(list, "HHP TT8501"));
    EXPECT_EQ(dialog.cmbDeviceType->currentIndex(), -1);
    ASSERT_NE(dialog.PageOf("HHP TT8500"), nullptr);
    QWidget* shown = dialog.PageControl->currentWidget();
    EXPECT_EQ(shown, dialog.PageOf("HHP TT8500")->widget);
    EXPECT_EQ(shown->objectName(), "tabNotAvailable");
    auto* label = shown->findChild<QLabel*>("lblNotAvailable");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "This device is not available in this version.");
    EXPECT_EQ(dialog.PageOf("VeriFone Mx 850"), nullptr);  // no page for what is not configured
    dialog.btnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "HHP TT8500");
  {
    TfrmPinPadSetup dialog(services);
    pick(dialog, "HHP TT8501");
    dialog.btnOKClick();
  }
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "HHP TT8501");
}

TEST(DottedVersions, CompareNumberByNumber) {
  EXPECT_GT(CompareDottedVersions("7.1.10", "7.1.2"), 0);
  EXPECT_EQ(CompareDottedVersions("7.1.2", "7.1.2"), 0);
  EXPECT_LT(CompareDottedVersions("7.0.9", "7.1.2"), 0);
  EXPECT_GT(CompareDottedVersions("10.0", "7.1.2"), 0);
  EXPECT_EQ(CompareDottedVersions("7.1", "7.1.0"), 0);
}

}  // namespace
