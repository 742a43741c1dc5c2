/*
 * Connects the core's parts at run time by storing functions and entry tables where other code
 * looks them up. The single function only registers; the work happens later, when a device, dialog
 * or slide show is asked for.
 */
#include "pinpad/core/exports/core_registration.h"

#include "pinpad/core/device/device_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/drivers/keystrel2.h"
#include "pinpad/core/exports/setup_dialog_services.h"
#include "pinpad/core/windows/card_dialogs.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/keystrel2_setup_pages.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_dialog.h"
#include "pinpad/core/windows/slide_show.h"

namespace pinpad {

void RegisterCore() {
  Library().CreateDeviceObject = CreateConfiguredDeviceObject;
  RegisterDriverEntries(kGenericDrivers, GenericDriverEntries());
  RegisterKeystrel2DeviceClasses();
  RegisterKeystrel2SetupPages();
  RegisterCardDialogs();
  RegisterSlideShow(IdleSlideShowEntries());
  // Wrapped in a lambda so that the dialog's services are fetched each time it is opened, not at
  // registration.
  RegisterSetupDialog([] { RunPinPadSetup(ExportSetupDialogServices()); });
}

}  // namespace pinpad
