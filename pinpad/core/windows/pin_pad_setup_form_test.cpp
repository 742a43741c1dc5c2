#include "pinpad/core/windows/pin_pad_setup_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/core/test_helpers/stand_in_setup_pages.h"
#include "platform/registry.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using pinpad_test::Pick;
using testing_support::RecordingUi;
using testing_support::TempPrefix;

constexpr const char* kVx810 = "VeriFone Vx 810 (Canadian Debit)";

// Keeps the order of the list, so a test can check the first and last entries as well as what is
// offered.
std::vector<std::string> ListOf(const TfrmPinPadSetup& dialog) {
  std::vector<std::string> out;
  for (int i = 0; i < dialog.cmbDeviceType->count(); ++i)
    out.push_back(dialog.cmbDeviceType->itemText(i).toStdString());
  return out;
}
bool Offers(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}
// Both hives as one text: a single comparison notices a key or value that was added, changed or
// left over, wherever it is.
std::string Hives() {
  return platform::regExportHive(HKEY_CURRENT_USER) + platform::regExportHive(HKEY_LOCAL_MACHINE);
}

class SetupDialogTest : public ::testing::Test {
 protected:
  // Writes the lowest version that passes the gate of the Vx 810.
  void allowVx810() {
    platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "VERSION", "7.1.2");
  }

  // Declared first, so the temporary registry is there before the other members are constructed
  // and outlives them.
  TempPrefix prefix;
  RecordingUi ui;
  pinpad_test::StandInSetupPages pages;
  int closes = 0;
  // Supplies just CloseDevice. The other services stay unset, so the dialog uses the library's own
  // version reader and slide-show manager.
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
  // "7.1.10" would sort below "7.1.2" as text and "8" has fewer parts, yet both must pass. The
  // empty version stands for a product key whose value holds nothing.
  const Case cases[] = {
      {false, nullptr, false, false}, {true, "7.1.2", true, true}, {false, "7.1.10", false, true},
      {true, "7.0.9", true, false},   {false, "", false, false},   {false, "8", false, true},
  };
  for (const Case& c : cases) {
    // A new registry for each case, so that the line display key or version of the case before
    // cannot open a gate.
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
    // kDeviceList has 20 entries; without the three Ingenico ones and the Vx 810 there are 16.
    // With both gates open it is 16 + 3 + 1 = 20.
    EXPECT_EQ(list.size(), 16u + (c.ingenico ? 3 : 0) + (c.vx810 ? 1 : 0)) << label;
    // The product key is read, never made.
    EXPECT_EQ(platform::regKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane"), productKey) << label;
  }
}

TEST_F(SetupDialogTest, CancelAfterAPickAndAPortChangeLeavesTheHivesAsTheyWere) {
  allowVx810();
  // The starting point has both kinds of state to put back: a configured device, and a key of the
  // Mx 850 with port 3 that the pick will write over.
  WriteConfiguredDeviceName("WelchAllyn HHP 3100");
  WriteMX850Settings("3");
  const std::string before = Hives();
  {
    TfrmPinPadSetup dialog(services);
    Pick(dialog, "VeriFone Mx 850");  // saved at once
    EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
              "VeriFone Mx 850");
    // Index 6 is port 7. It is changed in the page and not saved, so it must not reach the
    // registry when the next device is picked.
    dialog.PageOf("VeriFone Mx 850")->port->setCurrentIndex(6);
    Pick(dialog, kVx810);  // a device without a key of its own yet
    dialog.PageOf(kVx810)->port->setCurrentIndex(4);
    dialog.PageOf(kVx810)->second->setText("M1");
    // Writes port 5 (index 4) and "M1" into a key that did not exist, so Cancel has to remove the
    // whole key and not merely reset its values.
    EXPECT_TRUE(dialog.SaveSetupSettings());
    dialog.btnCancelClick();
  }
  EXPECT_EQ(Hives(), before);
}

TEST_F(SetupDialogTest, OkKeepsThePickedDevice) {
  TfrmPinPadSetup dialog(services);
  Pick(dialog, "VeriFone Mx 850");
  // Index 3 is port 4. The pick saved the page before this change, so the "4" expected below can
  // only come from the save at OK.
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
  Pick(dialog, kVx810);
  dialog.PageOf(kVx810)->second->setText("   ");
  // Taken after the pick, which may have written already; the comparison is about what OK does.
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
  // "0" and "70000" are out of range, "abc" is no number, and "-5" is read as a number but lies
  // below 1. The limits 1 and 65535 pass, and an empty port is not checked.
  const Case cases[] = {{"0", false}, {"70000", false}, {"abc", false}, {"-5", false},
                        {"", true},   {"1", true},      {"65535", true}};
  for (const Case& c : cases) {
    TfrmPinPadSetup dialog(services);
    Pick(dialog, "Ingenico 6780");
    // Without TCP/IP the port would not be examined and the refused cases would pass.
    dialog.PageOf("Ingenico 6780")->comType->setCurrentText("TCP/IP");
    dialog.PageOf("Ingenico 6780")->ipPort->setText(c.port);
    // The recorder lives through all the cases, so messages from an earlier one must go before
    // they are counted.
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
    // Cancel undoes what the case saved, so the next one starts from the same registry.
    dialog.btnCancelClick();
  }
}

// A fresh machine: the 6780 has no key, so its values read empty (no IP port "0" to refuse),
// and the IP port is checked only when TCP/IP is chosen. The operator picks it, chooses USB and
// presses OK: it is saved.
TEST_F(SetupDialogTest, AnIngenico6780OnAFreshMachineIsSavedOnUsbAndItsPortCheckedOnlyForTcpIp) {
  platform::regWriteString(HKEY_LOCAL_MACHINE, std::string(kOposLineDisplayKey), "Port", "COM1");
  {
    TfrmPinPadSetup dialog(services);
    TfrmPinPadSetup::Page* page = dialog.PageOf("Ingenico 6780");
    // The page is built with "0" in this field; loading a device without a key replaces it with an
    // empty text.
    EXPECT_EQ(page->ipPort->text(), "");
    EXPECT_EQ(page->ipAddress->text(), "");
    // Nobody has touched the COM type yet: the field is disabled because the constructor runs the
    // COM type handler itself after loading.
    EXPECT_FALSE(page->ipPort->isEnabled());
    Pick(dialog, "Ingenico 6780");
    page->comType->setCurrentText("USB");
    dialog.btnOKClick();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  const std::string key = DeviceSettingsKey("Ingenico 6780");
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "Ingenico 6780");
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, key, "COM Type"), "USB");
  // On TCP/IP a port outside 1 to 65535 is still refused, a stored one on USB is not examined.
  WriteIngenico6780Settings("1", "USB", "10.0.0.9", "0");
  {
    TfrmPinPadSetup dialog(services);
    EXPECT_EQ(dialog.PageOf("Ingenico 6780")->ipPort->text(), "0");
    // The same stored "0" passes on USB and is refused two lines further down, once TCP/IP is
    // selected.
    EXPECT_TRUE(dialog.SaveSetupSettings());
    dialog.PageOf("Ingenico 6780")->comType->setCurrentText("TCP/IP");
    EXPECT_FALSE(dialog.SaveSetupSettings());
    dialog.btnCancelClick();
  }
}

TEST_F(SetupDialogTest, AConfiguredDeviceTheListDoesNotOfferStaysOnOk) {
  WriteConfiguredDeviceName("WelchAllyn HHP 1500");
  {
    TfrmPinPadSetup dialog(services);
    // This name is not in the dialog's device list and has no page, so the selection falls back to
    // the entry for no device.
    EXPECT_EQ(dialog.cmbDeviceType->currentText().toStdString(), "No Device Configured");
    dialog.btnOKClick();
  }
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "WelchAllyn HHP 1500");
  {
    TfrmPinPadSetup dialog(services);
    // The detour is needed: "No Device Configured" is already selected, and selecting it again
    // would change no index and so raise no signal. After two real changes OK treats it as the
    // operator's choice and overwrites the stored name.
    Pick(dialog, "HHP TT8810");
    Pick(dialog, "No Device Configured");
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
  // The Vx 820 has a page, since pages come from the device table, but no entry in the list. The
  // selection is therefore empty while its page is still shown with the stored values.
  EXPECT_EQ(dialog.cmbDeviceType->currentIndex(), -1);  // the Vx 820 is never offered
  EXPECT_EQ(dialog.PageControl->currentWidget(),
            dialog.PageOf("VeriFone Vx 820 (Canadian Debit)")->widget);
  EXPECT_EQ(dialog.PageOf("VeriFone Vx 820 (Canadian Debit)")->port->currentText(), "14");
  EXPECT_EQ(dialog.PageOf("VeriFone Vx 820 (Canadian Debit)")->second->text(), "SHOP7");
  // The default message was stored empty, and the page shows "Ready" in its place.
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
    // OK without a pick must close the dialog and leave the stored name alone, although nothing is
    // selected.
    dialog.btnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "HHP TT8500");
  {
    TfrmPinPadSetup dialog(services);
    Pick(dialog, "HHP TT8501");
    dialog.btnOKClick();
  }
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "HHP TT8501");
}

// The operator as at the counter: picks a device (saved at once), sets its slide show in the
// image manager and presses OK there, then picks another device or cancels. What the manager
// saved stays; what the dialog wrote for the first device is undone.
TEST_F(SetupDialogTest, APickOrCancelUndoesOnlyWhatTheDialogWroteNotWhatTheManagerSaved) {
  SetupPage mx850;
  mx850.caption = "VeriFone MX850";
  mx850.objectName = "tabMX850";
  mx850.savedOnPick = true;
  mx850.Build = [](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& w) {
    dialog.AddButton(w, "Slide Show...",
                     [&dialog] { dialog.OpenSlideShowManager(kVeriFoneMx850, 0); });
  };
  RegisterSetupPage(kVeriFoneMx850, mx850);
  const std::string mxKey = DeviceSettingsKey("VeriFone Mx 850");
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "Cancel" : "another pick, OK");
    TempPrefix fresh;  // a machine where the Mx 850 has no key yet
    {
      TfrmPinPadSetup dialog(services);
      Pick(dialog, "VeriFone Mx 850");
      ASSERT_EQ(platform::regReadString(HKEY_CURRENT_USER, mxKey, "COM Port"), "1");
      // Queued before the click, because the click does not return while the manager is open; the
      // timer fires in the manager's own event loop and fills it in from there.
      QTimer::singleShot(0, [] {
        ASSERT_NE(frmSlideShow, nullptr);
        QCoreApplication::sendPostedEvents(frmSlideShow);
        frmSlideShow->updownPause->setValue(9);
        frmSlideShow->updownWait->setValue(2);
        frmSlideShow->btnOK->click();
      });
      QTimer::singleShot(10000, [] {  // bound: a manager nobody closed
        if (frmSlideShow) frmSlideShow->reject();
      });
      dialog.ButtonOf("VeriFone Mx 850", "Slide Show...")->click();
      if (cancel) {
        dialog.btnCancelClick();
      } else {
        // This pick makes the dialog take back what it wrote for the Mx 850; in the other round
        // Cancel does it.
        Pick(dialog, "MagTek IPAD SC");
        dialog.btnOKClick();
      }
    }
    SlideShowSettings saved;
    ASSERT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, mxKey));
    ASSERT_TRUE(ReadSlideShowSettings("VeriFone Mx 850", saved));
    EXPECT_EQ(saved.pause, 9);
    EXPECT_EQ(saved.startDelay, 2);
    // The port was written by the dialog and is gone, while the key itself stays because the
    // manager's values are still in it.
    EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, mxKey, "COM Port"), std::nullopt);
    EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
              cancel ? std::nullopt : std::optional<std::string>("MagTek IPAD SC"));
  }
}

// A device key the dialog made and nobody else wrote into goes again.
TEST_F(SetupDialogTest, AKeyOnlyThePickMadeGoesAgain) {
  {
    TfrmPinPadSetup dialog(services);
    Pick(dialog, "VeriFone Mx 850");
    // Leaving the Mx 850 deletes the values that were missing before the pick. The key is then
    // empty and was not there at the start, so it is removed too.
    Pick(dialog, "No Device Configured");
    dialog.btnOKClick();
  }
  EXPECT_FALSE(platform::regKeyExists(HKEY_CURRENT_USER, DeviceSettingsKey("VeriFone Mx 850")));
}

TEST(DottedVersions, CompareNumberByNumber) {
  EXPECT_GT(CompareDottedVersions("7.1.10", "7.1.2"), 0);
  EXPECT_EQ(CompareDottedVersions("7.1.2", "7.1.2"), 0);
  EXPECT_LT(CompareDottedVersions("7.0.9", "7.1.2"), 0);
  // As text "10.0" would come before "7.1.2"; as numbers 10 > 7 decides at the first part.
  EXPECT_GT(CompareDottedVersions("10.0", "7.1.2"), 0);
  EXPECT_EQ(CompareDottedVersions("7.1", "7.1.0"), 0);
}

}  // namespace
