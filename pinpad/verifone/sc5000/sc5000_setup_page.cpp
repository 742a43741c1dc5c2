#include "pinpad/verifone/sc5000/sc5000_setup_page.h"

#include <QComboBox>

#include "pinpad/core/base/utilities.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "pinpad/verifone/sc5000/sc5000_driver.h"

namespace pinpad::sc5000 {
namespace {

void TestOnPort(TfrmPinPadSetup& dialog, SetupPageWidgets& page) {
  const int32_t port = StrToIntDef(
      page.port && page.port->currentIndex() >= 0 ? page.port->currentText().toStdString() : "", 0);
  // The test's close leaves the configured SC 5000 uninitialised; the dialog closes the family
  // again when it is done.
  dialog.CloseFamilyWhenDone("SC5000");
  ShowTestResult(SC5000_TestOnPort(0, port));
}

}  // namespace

SetupPage SC5000SetupPage() {
  return {.caption = "VeriFone SC 5000",
          .objectName = "tabSC5000",
          .Build = [](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& page) {
            dialog.AddButton(page, "Te&st...", [&dialog, &page] { TestOnPort(dialog, page); });
            dialog.AddButton(page, "?", [] { ShowMerchantIdFormat(); });
          }};
}

}  // namespace pinpad::sc5000
