// The generic path's driver table: the GENERIC_ functions of the status-window types, and the
// PC yes/no question of a second-generation device that cannot ask it.
#include "pinpad/core/drivers/generic_driver.h"

namespace pinpad {

// Fills the table through which callers reach the generic path without naming its functions. An
// entry whose parameters already match is assigned directly. The lambdas only adapt parameter
// lists, spreading a struct of outputs over separate pointers, and they hold no state.
DriverEntries GenericDriverEntries() {
  using platform::HWND;
  DriverEntries g;
  g.Init = GENERIC_Init;
  g.Close = GENERIC_Close;
  // The order of the arguments is what ties each flag to its field. The flags are all pointers to
  // bool, so two swapped ones would compile and report the wrong capability.
  g.GetConfiguredDeviceCaps = [](DeviceCaps& c) {
    return GENERIC_GetConfiguredDeviceCaps(&c.DeviceType, &c.DeviceName, &c.DebitPIN, &c.CardSwipe,
                                           &c.Signature, &c.PromptDebitCredit, &c.PromptYesNo,
                                           &c.DisplayText, &c.ShowLogo, &c.CanadianDebit,
                                           &c.PromptTip, &c.Future1, &c.PromptManualCardData);
  };
  g.GetCanadianDebitDeviceCaps = [](CanadianDebitCaps& c) {
    return GENERIC_GetCanadianDebitDeviceCaps(
        &c.DeviceType, &c.DeviceName, &c.CanadianDebitPIN, &c.Swipe, &c.ResponseValidation,
        &c.InitIdlePrompt, &c.DisplayResponse, &c.AdvisePrinterDown, &c.MACData, &c.GetMID,
        &c.Future2, &c.Future3, &c.Future4, &c.Future5);
  };
  // The text parameter is unnamed because GENERIC_CardSwipe has no place for it, so whatever the
  // caller passes there has no effect on this path.
  g.CardSwipe = [](HWND h, const std::string&, CardOutputs& o) {
    return GENERIC_CardSwipe(h, o.TrackData.Out(), o.Track1.Out(), o.Track2.Out(), o.Track3.Out(),
                             o.CCNum.Out(), o.ExpMonth.Out(), o.ExpYear.Out(), o.Name.Out());
  };
  g.PromptManualCardData = [](HWND h, uint8_t option, CardOutputs& o) {
    return GENERIC_PromptManualCardData(h, option, o.TrackData.Out(), o.Track1.Out(),
                                        o.Track2.Out(), o.Track3.Out(), o.CCNum.Out(),
                                        o.ExpMonth.Out(), o.ExpYear.Out(), o.Name.Out());
  };
  g.PromptDebitOrCredit = GENERIC_PromptDebitOrCredit;
  g.PromptYesNo = GENERIC_PromptYesNo;
  g.PromptDebitPIN = GENERIC_PromptDebitPIN;
  g.PromptSignature = GENERIC_PromptSignature;
  g.DisplayText = GENERIC_DisplayText;
  g.ShowLogo = GENERIC_ShowLogo;
  g.PromptTip = GENERIC_PromptTip;
  g.PromptTipEx = GENERIC_PromptTipEx;
  g.PromptFleet = GENERIC_Fleet;
  g.GetDeviceMID = GENERIC_CanadianGetDeviceMID;
  g.CanadianDebitOperation = GENERIC_CanadianDebitOperation;
  g.PromptCanadianDebitPIN = GENERIC_PromptCanadianDebitPIN;
  g.GetCanadianDebitResponseValidation = GENERIC_GetCanadianDebitResponseValidation;
  g.GetCanadianDebitMACData = GENERIC_GetCanadianDebitMACData;
  g.GetCanadianDebitSerialNo = GENERIC_GetCanadianDebitSerialNo;
  // It takes no window handle, so its window belongs to Library().ApplicationWindow, which must be
  // set before the call. If the pad reports the yes/no capability, the function asks the pad and
  // opens no window.
  g.AskYesNoOnPC = Keystrel2PromptYesNo;  // the question on the PC for a pad without yes/no
  return g;
}

}  // namespace pinpad
