#pragma once
// What several device pages of the set-up dialog do alike, for the families' pages and the core's
// own: the message boxes, the hourglass, the built-in test values, the PIN and Canadian-debit
// tests through the exports, saving a device when its port changes.
#include <cstdint>
#include <string>

#include "pinpad/core/windows/setup_page.h"
#include "platform/ui_services.h"

class QWidget;

namespace pinpad {

class TfrmPinPadSetup;

inline constexpr const char* kSetupTitle = "Debit PIN Pad Setup";
inline constexpr const char* kKeystrelTitle = "Keystrel";

// A box with an OK button, titled "Debit PIN Pad Setup" with the information icon unless told.
void SetupBox(const std::string& text, const char* title = kSetupTitle,
              uint32_t icon = platform::kMbIconInformation);
// "Loading all forms to the device may take several minutes.  Continue?": true for Yes.
bool AskToLoadForms();
// Yes/No titled "Keystrel" with the question icon: true for Yes.
bool AskYesNo(const std::string& question);
// "The test was successful", or "The test was unsuccessful:  " and the result's text.
void ShowTestResult(int32_t result);

// The hourglass for the life of the object; the normal cursor comes back on every way out.
class Hourglass {
 public:
  Hourglass();
  ~Hourglass();
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

// Hides the dialog for the life of the object and shows it again when it was shown (the widget's
// own visibility: hiding the dialog as a dialog would end its modal run).
class HideWhileBusy {
 public:
  explicit HideWhileBusy(QWidget* dialog);
  ~HideWhileBusy();
  HideWhileBusy(const HideWhileBusy&) = delete;
  HideWhileBusy& operator=(const HideWhileBusy&) = delete;

 private:
  QWidget* widget_;
  bool visible_;
};

// The built-in test values, kept obscured (DescrambleText) until used: a 16-digit test card
// number and 40 characters of test track 2.
std::string TestCardNumber();
std::string TestTrack2();

// The PIN test of a page: the device opened when no device object exists ("Unable to initialize
// device" on failure), the slide show stopped, PINDevice_PromptPINEx with "Enter Test PIN", the
// test card and "9.99", then the test result.
void RunPinTest(TfrmPinPadSetup& dialog);
// The Canadian-debit test of a page: the device opened as for the PIN test, then
// PINDevice_PromptCanadianDebitPIN with the test track 2, "1.00", English, a purchase and no
// tip, then the test result.
void RunCanadianDebitTest(TfrmPinPadSetup& dialog);
// The "?" of the merchant id: its format for each processor.
void ShowMerchantIdFormat();
// A change of the page's port (and, when asked, of its second field, the default message) saves
// the device, unless the dialog is loading, and closes the device object, so that the next test
// opens it with the new values.
void SaveOnFieldChanges(TfrmPinPadSetup& dialog, SetupPageWidgets& page,
                        bool withSecondField = false);

}  // namespace pinpad
