/*
 * Describes the pad's set-up page as data plus a Build callback, which fills the page with its
 * buttons when called.
 */
#include "pinpad/verifone/vx810/vx810_setup_page.h"

#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page_kit.h"

namespace pinpad::vx810 {

SetupPage Vx810SetupPage() {
  return {.caption = "VeriFone Vx810",
          .objectName = "tabVX810",
          .savedOnPick = true,
          .Build = [](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& page) {
            // The handler holds a reference to the dialog, so the dialog must outlive this button.
            dialog.AddButton(page, "Te&st...", [&dialog] { RunCanadianDebitTest(dialog); });
            dialog.AddButton(page, "?", [] { ShowMerchantIdFormat(); });
            SaveOnFieldChanges(dialog, page);
          }};
}

}  // namespace pinpad::vx810
