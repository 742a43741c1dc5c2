/*
 * Builds the description of one Ingenico page for the set-up dialog: its caption, its connection
 * choices and the callbacks the dialog runs later. The model decides which connection fields are
 * switched on and off and which buttons appear. The test and the form load first save the dialog's
 * settings, then open the pad through the OPOS driver, and leave the closing of it to the dialog.
 * The callbacks keep the model by value, since they run long after this function has returned.
 */
#include "pinpad/ingenico/ingenico_setup_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "pinpad/ingenico/ingenico_driver.h"
#include "pinpad/ingenico/ingenico_models.h"
#include "pinpad/ingenico/ingenico_status_form.h"

namespace pinpad {
namespace {

constexpr const char* kOposDrivers = "OPOS";

// Either pointer may be null, so a page that lacks a field or its label can use the same calls.
void Enable(QWidget* field, QWidget* label, bool on) {
  if (field) field->setEnabled(on);
  if (label) label->setEnabled(on);
}

void EditLogoTemplate(TfrmPinPadSetup& dialog, int32_t type) {
  const std::string folder = TIngenicoInfo(type).GetFormFolder();
  SetupBox(
      "The Logo.bmp image will now load in the default bitmap editor.  \n\nThe image must be "
      "saved to the '" +
      folder +
      "' folder when complete.\n\nUse the 'Load Forms to Device...' option to load the logo to "
      "the device");
  dialog.ShellOpen(folder + "\\logo.bmp");
}

void Test(TfrmPinPadSetup& dialog) {
  dialog.SaveSetupSettings();  // an invalid IP port has said so; the test runs with what is stored
  // Asked for before the pad is opened, so that the dialog closes the family at its end even when
  // the open or the PIN entry fails.
  dialog.CloseFamilyWhenDone(kOposDrivers);
  int32_t result = OPOS_TestInit(dialog.Window());
  if (result == kSuccess) {
    std::string card = TestCardNumber(), pinBlock, pinKey;
    result = CallDriver(dialog.Services().PromptPIN, dialog.Window(), card, std::string("1.23"),
                        &pinBlock, &pinKey);
    // The card number, the PIN block and the key lie in plain strings here, so they are
    // overwritten before they go out of scope, whatever the PIN entry returned.
    for (std::string* secret : {&card, &pinBlock, &pinKey}) WipeText(*secret);
  }
  // One result serves both steps: a failed open skips the PIN entry, and its own code is what the
  // box shows.
  if (result != kSuccess)
    SetupBox("Error:" + TranResultText(result), kKeystrelTitle, platform::kMbIconError);
  else
    SetupBox("Success!", kKeystrelTitle);
}

void LoadForms(TfrmPinPadSetup& dialog) {
  // A refusal leaves everything as it was: nothing is saved and no pad is opened.
  if (!AskToLoadForms()) return;
  dialog.SaveSetupSettings();
  Hourglass hourglass;
  dialog.CloseFamilyWhenDone(kOposDrivers);
  OPOS_Init(dialog.Window());  // a pad that did not open fails the load below
  ProcessPendingMessages();
  if (!CurrentOPOSPad) {
    SetupBox("Failed to load images", kKeystrelTitle);
    return;
  }
  // A form that fails has shown its own box.
  if (CurrentOPOSPad->LoadAllFormsToDevice())
    SetupBox("All forms loaded successfully", kKeystrelTitle);
}

}  // namespace

SetupPage IngenicoSetupPage(int32_t type) {
  const std::string name(DeviceDisplayName(type));
  // The object name takes what follows the last space: "Ingenico 6780" gives "tabIngenico6780".
  // Without a space, npos + 1 wraps to 0 and the whole name is used.
  SetupPage page{.caption = name,
                 .objectName = "tabIngenico" + name.substr(name.rfind(' ') + 1),
                 .firstPortWhenMissing = true,
                 .savedOnPick = true};
  if (type == kIngenico6780) {
    page.comTypes = {"Serial", "USB", "TCP/IP"};
    page.comTypeLabel = "Communication Type:";
    // The port goes with "Serial", the address and IP port with "TCP/IP"; with "USB" all three are
    // disabled.
    page.ComTypeChanged = [](SetupPageWidgets& w) {
      const QString chosen = w.comType->currentText();
      Enable(w.port, w.portLabel, chosen == "Serial");
      Enable(w.ipAddress, w.ipAddressLabel, chosen == "TCP/IP");
      Enable(w.ipPort, w.ipPortLabel, chosen == "TCP/IP");
    };
  } else if (type == kIngenico6550) {
    page.comTypes = {"Serial", "USB"};
    page.ComTypeChanged = [](SetupPageWidgets& w) {
      Enable(w.port, w.portLabel, w.comType->currentText() == "Serial");
    };
  }
  // The OPOS service values of the model go before the device's own.
  page.BeforeSave = [type] { WriteIngenicoServiceKeys(type); };
  page.Build = [type](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& widgets) {
    auto editLogo = [&dialog, type] { EditLogoTemplate(dialog, type); };
    auto test = [&dialog] { Test(dialog); };
    auto loadForms = [&dialog] { LoadForms(dialog); };
    // The 3070 has its own button order and no slide show.
    if (type == kIngenico3070) {
      dialog.AddButton(widgets, "&Test...", test);
      dialog.AddButton(widgets, "Load Forms to Device...", loadForms);
      dialog.AddButton(widgets, "&Edit Logo Template...", editLogo);
    } else {
      dialog.AddButton(widgets, "&Edit Logo Template...", editLogo);
      dialog.AddButton(widgets, "&Test...", test);
      dialog.AddButton(widgets, "Load Forms to Device...", loadForms);
      dialog.AddButton(widgets, "Slide Show...",
                       [&dialog, type] { dialog.OpenSlideShowManager(type, 0); });
    }
    SaveOnFieldChanges(dialog, widgets);
  };
  return page;
}

}  // namespace pinpad
