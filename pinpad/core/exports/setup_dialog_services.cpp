/*
 * Fills a set of callbacks with the dispatch exports and returns it by value, so the dialog's
 * pages reach the device through the same functions as other callers.
 */
#include "pinpad/core/exports/setup_dialog_services.h"

#include "pinpad/core/exports/export_dispatch.h"

namespace pinpad {

SetupDialogServices ExportSetupDialogServices() {
  SetupDialogServices s;
  s.CloseDevice = [] { dispatch::Close(0); };
  s.Init = dispatch::Init;
  s.GetConfiguredDevice = dispatch::GetConfiguredDevice;
  s.PromptPIN = dispatch::PromptPIN;
  s.PromptPINEx = dispatch::PromptPINEx;
  s.PromptDebitOrCredit = dispatch::PromptDebitOrCredit;
  s.PromptCanadianDebitPIN = dispatch::PromptCanadianDebitPIN;
  s.ShowLogo = dispatch::ShowLogo;
  return s;
}

}  // namespace pinpad
