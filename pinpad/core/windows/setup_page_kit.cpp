/*
 * Gives the device pages shared message boxes, scope guards, two device tests and saving on
 * change. Both tests take the same path: make sure a device object exists, unscramble the built-in
 * data, call the service through CallDriver, wipe the sensitive strings and show the result.
 * SaveOnFieldChanges works against that path by closing the device object after a save, which
 * makes the next test initialise again.
 */
#include "pinpad/core/windows/setup_page_kit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/slide_show.h"

namespace pinpad {
namespace {

// The built-in test values, obscured: a 16-digit test card number and 40 characters of test
// track 2 data.
constexpr const char* kTestCard = "69420F140D68770E46545E0A594F7878";
constexpr const char* kTestTrack2 =
    "67430E150C69760F47555F0B584E797D60605451126E7D6A014C1C6D0C7C1119167A0270527B7012";

}  // namespace

void SetupBox(const std::string& text, const char* title, uint32_t icon) {
  platform::ui().messageBox(text, title, platform::kMbOk | icon);
}

bool AskYesNo(const std::string& question) {
  // Any answer other than Yes, such as closing the box, counts as no.
  return platform::ui().messageBox(question, kKeystrelTitle,
                                   platform::kMbYesNo | platform::kMbIconQuestion) ==
         platform::kIdYes;
}

bool AskToLoadForms() {
  return AskYesNo("Loading all forms to the device may take several minutes.  Continue?");
}

void ShowTestResult(int32_t result) {
  if (result == 0)
    SetupBox("The test was successful");
  else
    SetupBox("The test was unsuccessful:  " + TranResultText(result));
}

// Qt stacks override cursors, so nested Hourglass objects unwind correctly as long as each
// constructor is matched by its destructor.
Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

HideWhileBusy::HideWhileBusy(QWidget* dialog) : widget_(dialog), visible_(dialog->isVisible()) {
  // The explicit QWidget:: turns off virtual dispatch, so QDialog's own setVisible, which would
  // end exec(), does not run.
  if (visible_) widget_->QWidget::setVisible(false);
}
HideWhileBusy::~HideWhileBusy() {
  if (visible_) widget_->QWidget::setVisible(true);
}

std::string TestCardNumber() { return DescrambleText(kTestCard); }
std::string TestTrack2() { return DescrambleText(kTestTrack2); }

void RunPinTest(TfrmPinPadSetup& dialog) {
  // HaveDeviceObject has already told the user about a failure, so the test just stops.
  if (!dialog.HaveDeviceObject(kKeystrelTitle)) return;
  std::string card = TestCardNumber(), pinBlock, pinKey;
  // Uses the configured device's type, which need not be that of the page whose button was
  // clicked.
  StopSlideShow(dialog.ConfiguredType(), true);
  const int32_t result =
      CallDriver(dialog.Services().PromptPINEx, dialog.Window(), std::string("Enter Test PIN"),
                 card, std::string("9.99"), &pinBlock, &pinKey);
  // Wiped before the result is shown, so the card number, PIN block and key don't stay in memory
  // while the message box waits for the user.
  WipeText(card);
  WipeText(pinBlock);
  WipeText(pinKey);
  ShowTestResult(result);
}

void RunCanadianDebitTest(TfrmPinPadSetup& dialog) {
  if (!dialog.HaveDeviceObject(kKeystrelTitle)) return;
  std::string track2 = TestTrack2(), pinBlock, macBlock, accountType, serialNo;
  int32_t tipAmount = 0;
  // Only the result code is reported; the values the service hands back are not shown.
  const int32_t result =
      CallDriver(dialog.Services().PromptCanadianDebitPIN, dialog.Window(), track2,
                 std::string("1.00"), int32_t{1}, int32_t{0}, int32_t{-1}, &pinBlock, &macBlock,
                 &accountType, &serialNo, &tipAmount);
  WipeText(track2);
  WipeText(pinBlock);
  WipeText(macBlock);
  ShowTestResult(result);
}

void ShowMerchantIdFormat() {
  SetupBox(
      "Merchant ID Format:\n    Marrowby Payments Processor:  TID Value as assigned by Marrowby "
      "Canada\n    Netlane Processor:  Paylane Processing Account Name for terminal",
      kKeystrelTitle, platform::kMbIconWarning);
}

void SaveOnFieldChanges(TfrmPinPadSetup& dialog, SetupPageWidgets& page, bool withSecondField) {
  // Going through Handle means a failed save is shown as a message; the exception also skips the
  // close, leaving the device object as it was.
  const auto changed = [&dialog] {
    dialog.Handle([&dialog] {
      // Filling the fields from stored settings fires these same signals, and without this check
      // loading would write half-filled values back.
      if (dialog.loading) return;
      dialog.SaveSetupSettings();
      if (Library().CurrentPINPad && dialog.Services().CloseDevice) dialog.Services().CloseDevice();
    });
  };
  if (page.port) QObject::connect(page.port, &QComboBox::currentIndexChanged, &dialog, changed);
  // textChanged fires for each edit, so typing a five-letter message key by key saves five times.
  // The device object is closed after the first save, and later ones find none unless something
  // reopened it.
  if (withSecondField && page.second)
    QObject::connect(page.second, &QLineEdit::textChanged, &dialog, changed);
}

}  // namespace pinpad
