// The drivers built into libKeystrel.so register their tables here when the library loads, and
// the device-object factory is installed for the driver functions: the generic path (the
// GENERIC_ functions of the status-window types) from the core, every family from its own
// folder, the device classes of the Mx 8xx pads with the VeriFone family, and of the
// second-generation types (TKeystrel2, over the payment product's server) with the core. The
// device class of the Vx 810 is not built yet (CreateDeviceObject makes no object: result 7).
// The idle slide show and the set-up dialog are the core's; each family registers its slide
// devices, the Mx 8xx types use the device object.
#include "pinpad/keystrel/driver_registration.h"

#include "pinpad/core/device/device_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/drivers/keystrel2.h"
#include "pinpad/core/exports/export_dispatch.h"
#include "pinpad/core/exports/setup_dialog_services.h"
#include "pinpad/core/windows/card_dialogs.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_dialog.h"
#include "pinpad/hhp/hhp_drivers.h"
#include "pinpad/ingenico/ingenico_drivers.h"
#include "pinpad/verifone/verifone_drivers.h"

namespace pinpad {

void RegisterLibraryDrivers() {
  Library().CreateDeviceObject = CreateConfiguredDeviceObject;
  RegisterDriverEntries(kGenericDrivers, GenericDriverEntries());
  RegisterKeystrel2DeviceClasses();
  RegisterCardDialogs();
  RegisterHHPDrivers();
  RegisterVeriFoneDrivers();
  RegisterIngenicoDrivers();
  RegisterSlideShow(IdleSlideShowEntries());
  RegisterSetupDialog([] { RunPinPadSetup(ExportSetupDialogServices()); });
  for (int32_t type = kVeriFoneMx850; type <= kVeriFoneMx860; ++type)
    RegisterSlideDevice(type, DeviceObjectSlideDevice());
}

}  // namespace pinpad
