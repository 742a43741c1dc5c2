/*
 * Ties the SC 5000's functions to the library's two registries: the driver table is found by the
 * name "SC5000", the set-up page by the device type constant. The functions are only stored here,
 * so registering opens no port.
 */
#include "pinpad/verifone/sc5000/sc5000_family.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/verifone/sc5000/sc5000_driver.h"
#include "pinpad/verifone/sc5000/sc5000_setup_page.h"

namespace pinpad {

void RegisterSC5000Family() {
  DriverEntries d;
  d.Init = SC5000_Init;
  d.Close = SC5000_Close;
  d.Reset = SC5000_Reset;
  d.GetCanadianDebitDeviceCaps = SC5000_GetCanadianDebitDeviceCaps;
  d.CardSwipe = SC5000_CardSwipe;
  d.PromptDebitOrCredit = SC5000_PromptDebitOrCredit;
  d.GetDeviceMID = SC5000_GetDeviceMID;
  d.CanadianDebitOperation = SC5000_CanadianDebitOperation;
  d.PromptCanadianDebitPIN = SC5000_PromptCanadianDebitPIN;
  // The function keeps the spelling "Respone" while the table's entry is spelled "Response"; both
  // names are needed as they stand.
  d.GetCanadianDebitResponseValidation = SC5000_GetCanadianDebitResponeValidation;
  d.GetCanadianDebitMACData = SC5000_GetCanadianDebitMACData;
  d.GetCanadianDebitSerialNo = SC5000_GetCanadianDebitSerialNo;
  // The table is moved away here, so every entry has to be set above this line.
  RegisterDriverEntries("SC5000", std::move(d));
  RegisterSetupPage(kVeriFoneSC5000, sc5000::SC5000SetupPage());
}

}  // namespace pinpad
