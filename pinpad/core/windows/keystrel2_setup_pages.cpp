/*
 * Builds the setup dialog's pages for six pad types and registers each under its device type. A
 * page is a record of captions and flags plus a Build callback that adds the buttons, whose
 * handlers capture the dialog by reference, so the dialog must outlive them. Handlers that reach
 * the pad first make sure a device object exists, then call it through Library().CurrentPINPad or
 * a driver entry and report the outcome, with 0 counted as success for the direct calls.
 */
#include "pinpad/core/windows/keystrel2_setup_pages.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/windows/slide_show.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page_kit.h"

namespace pinpad {
namespace {

using Page = SetupPageWidgets;

// The form load of the iSC250 and iPP320; a load that fails says so.
void LoadForms(TfrmPinPadSetup& dialog) {
  // Asked first, so that a refusal leaves the saved settings and the pad untouched.
  if (!AskToLoadForms()) return;
  dialog.SaveSetupSettings();
  Hourglass hourglass;
  // Runs the window messages already queued before the load occupies this thread.
  ProcessPendingMessages();
  // Must come before the dereference of CurrentPINPad below.
  if (!dialog.HaveDeviceObject(kKeystrelTitle)) return;
  if (Library().CurrentPINPad->LoadFormsToDevice() == 0)
    SetupBox("All forms loaded successfully", kKeystrelTitle);
  else
    SetupBox("Failed to load images", kKeystrelTitle);
}

void DebitOrCreditTest(TfrmPinPadSetup& dialog) {
  if (!dialog.HaveDeviceObject(kKeystrelTitle)) return;
  // The idle show runs on its own thread, so it is stopped before the prompt uses the pad; true
  // also asks for the logo screen.
  StopSlideShow(dialog.ConfiguredType(), true);
  // Only receives the driver's answer: the result shown is the return code, not the card type.
  int32_t cardType = 0;
  ShowTestResult(CallDriver(dialog.Services().PromptDebitOrCredit, dialog.Window(), &cardType));
}

void EditLogoImage(TfrmPinPadSetup& dialog) {
  if (!AskYesNo("This will replace the current logo on the device.    Continue?")) return;
  dialog.SaveSetupSettings();
  Hourglass hourglass;
  HideWhileBusy hidden(&dialog);
  ProcessPendingMessages();
  if (!dialog.HaveDeviceObject(kKeystrelTitle)) return;
  if (Library().CurrentPINPad->UpdateLogo() != 0)
    SetupBox("Failed to load new logo", kKeystrelTitle);
  else
    SetupBox("Logo updated successfully", kKeystrelTitle);
}

void SlideShowSettings(TfrmPinPadSetup& dialog) {
  dialog.SaveSetupSettings();
  Hourglass hourglass;
  HideWhileBusy hidden(&dialog);
  ProcessPendingMessages();
  const SetupDialogServices& services = dialog.Services();
  // An existing device object is used as it is and Init is skipped. Otherwise Init must return 0
  // and also leave an object behind, hence the second look at CurrentPINPad.
  if (Library().CurrentPINPad ||
      (CallDriver(services.Init, dialog.Window()) == 0 && Library().CurrentPINPad)) {
    if (Library().CurrentPINPad->SlideShowSetup() != 0)
      SetupBox("Failed to Save SlideShow Settings", kKeystrelTitle);
    else
      SetupBox("Slide Show updated successfully", kKeystrelTitle);
    // Reached after a failed setup as well as a good one, and also when the object existed before
    // the click.
    if (services.CloseDevice) services.CloseDevice();
  } else {
    SetupBox("Unable to initialize device", kKeystrelTitle);
  }
}

SetupPage PinPad1000Page() {
  return {.caption = "VeriFone PINPad 1000",
          .objectName = "tabPINPad1000",
          .firstPortWhenMissing = true,
          .savedOnPick = true,
          .Build = [](TfrmPinPadSetup& dialog, const std::string&, Page& page) {
            dialog.AddButton(page, "Te&st...", [&dialog] { RunPinTest(dialog); });
            SaveOnFieldChanges(dialog, page, true);
          }};
}

// The MagTek pages offer only the test; the other buttons stay disabled.
SetupPage MagTekPage(const char* caption, const char* objectName) {
  return {.caption = caption,
          .objectName = objectName,
          .portEnabled = false,
          .savedOnPick = true,
          .Build = [](TfrmPinPadSetup& dialog, const std::string&, Page& page) {
            dialog.AddButton(page, "&Test...", [&dialog] { RunPinTest(dialog); });
            // This caption hides the function's parameter of the same name; the empty handler goes
            // with the false that disables the button.
            for (const char* caption :
                 {"Se&lect Logo File...", "Slide Show...", "Load Forms to Device..."})
              dialog.AddButton(page, caption, {}, false);
            SaveOnFieldChanges(dialog, page);
          }};
}

// The flag picks the names and the buttons: true gives load, logo, test and slide show, false only
// load and test. Build copies it, since it can run after this function has returned.
SetupPage IngenicoPage(bool isc250) {
  return {.caption = isc250 ? "Ingenico iSC250" : "Ingenico iPP320 US",
          .objectName = isc250 ? "tabIngenicoIsc250" : "tabIngenicoRbaIpp320",
          .firstPortWhenMissing = true,
          .savedOnPick = true,
          .Build = [isc250](TfrmPinPadSetup& dialog, const std::string&, Page& page) {
            dialog.AddButton(page, "&Load Forms to Device...", [&dialog] { LoadForms(dialog); });
            if (isc250)
              dialog.AddButton(page, "&Edit Logo Image...", [&dialog] { EditLogoImage(dialog); });
            dialog.AddButton(page, "&Test...", [&dialog] { DebitOrCreditTest(dialog); });
            if (isc250)
              dialog.AddButton(page, "&Slide Show...", [&dialog] { SlideShowSettings(dialog); });
          }};
}

SetupPage Vx820Page() {
  return {.caption = "VeriFone Vx820 Canadian Debit",
          .objectName = "tabVX820CA",
          .ports = 20,
          .savedOnPick = true,
          .Build = [](TfrmPinPadSetup& dialog, const std::string&, Page& page) {
            dialog.AddButton(page, "Te&st...", [&dialog] { RunCanadianDebitTest(dialog); });
            dialog.AddButton(page, "?", [] { ShowMerchantIdFormat(); });
            SaveOnFieldChanges(dialog, page);
          }};
}

}  // namespace

void RegisterKeystrel2SetupPages() {
  RegisterSetupPage(kVeriFonePINPad1000, PinPad1000Page());
  RegisterSetupPage(kMagTekIPADSC, MagTekPage("MagTek IPAD SC", "tabMAGTEKIPAD"));
  RegisterSetupPage(kMagTekDynaProSC, MagTekPage("MagTek DynaPro SC", "tabMagTekDynaPro"));
  // The flag must match the type, or the pad gets the other model's caption and buttons.
  RegisterSetupPage(kIngenicoISC250, IngenicoPage(true));
  RegisterSetupPage(kIngenicoIPP320, IngenicoPage(false));
  RegisterSetupPage(kVeriFoneVx820, Vx820Page());
}

}  // namespace pinpad
