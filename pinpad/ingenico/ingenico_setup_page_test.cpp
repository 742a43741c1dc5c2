// The Ingenico pages of the set-up dialog and the slide-show manager offscreen, with the library's
// exports behind them and the simulated pad behind the controls.
#include "pinpad/ingenico/ingenico_setup_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "pinpad/core/exports/core_registration.h"
#include "pinpad/core/exports/setup_dialog_services.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/core/test_helpers/stand_in_setup_pages.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/select_opos_slide_show_form.h"
#include "pinpad/core/windows/slide_show.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "pinpad/ingenico/ingenico_family.h"
#include "pinpad/ingenico/ingenico_test_fixture.h"

namespace pinpad {
namespace {

using pinpad_test::BoxTexts;
using pinpad_test::Pick;
using pinpad_test::Press;
using Names = std::vector<std::string>;

// Both the caption by which the dialog finds the page and the name under which the slide-show
// settings are stored.
constexpr const char* k6780 = "Ingenico 6780";

// Starts each test with a 6780 on USB and both registrations done, so a dialog made from
// `services` reaches the library's own exports. The slide-show manager is the one service
// replaced: it would open a window of its own, so the call is only noted in `managers`.
class IngenicoSetup : public pinpad_test::IngenicoTest {
 protected:
  void SetUp() override {
    IngenicoTest::SetUp();
    // The OPOS services are installed (the dialog offers the Ingenico pads only then), and the
    // 6780 is on USB.
    WriteIngenicoServiceKeys(kIngenico6780);
    WriteIngenico6780Settings("1", "USB", "", "");
    RegisterCore();
    RegisterIngenicoFamily();
    services = ExportSetupDialogServices();
    services.RunSlideShowManager = [this](int32_t type, int32_t port) {
      managers.push_back(std::to_string(type) + " " + std::to_string(port));
    };
  }
  void TearDown() override {
    // A failed ASSERT can leave a test with the show's thread still running. It is stopped first,
    // before the wait function it calls is taken away and the simulated pad goes.
    if (IsSlideShowRunning()) StopSlideShow(kIngenico6780, false);
    SetSlideShowWait({});
    IngenicoTest::TearDown();
    pinpad_test::ForgetSetupPages();
    test_support::ForgetLibraryState();
  }

  SetupDialogServices services;
  Names managers;
};

// The captions are compared in order, because the 3070 places its buttons differently and has no
// slide show. The press at the end shows that the button passes on the model and port 0.
TEST_F(IngenicoSetup, EachModelHasItsPageAndButtons) {
  TfrmPinPadSetup dialog(services);
  auto captions = [&](const char* name) {
    Names out;
    for (const QPushButton* b : dialog.PageOf(name)->buttons)
      out.push_back(b->text().toStdString());
    return out;
  };
  const Names full = {"&Edit Logo Template...", "&Test...", "Load Forms to Device...",
                      "Slide Show..."};
  EXPECT_EQ(captions(k6780), full);
  EXPECT_EQ(captions("Ingenico 6550"), full);
  EXPECT_EQ(captions("Ingenico 3070"),
            (Names{"&Test...", "Load Forms to Device...", "&Edit Logo Template..."}));
  EXPECT_EQ(dialog.PageOf(k6780)->widget->objectName(), "tabIngenico6780");
  Pick(dialog, k6780);
  Press(dialog, k6780, "Slide Show...");
  // The device type of the 6780 is 8, and the page asks for port 0.
  EXPECT_EQ(managers, (Names{"8 0"}));
}

TEST_F(IngenicoSetup, TheTestTakesAPINOnThePad) {
  // Scripts the customer's answer before the press, since the test button returns only after the
  // PIN entry has ended.
  pad.script({"Customer.PIN\t0\tpin=8F1D3A2B4C5D6E7F\tinfo=FFFF0001"});
  {
    TfrmPinPadSetup dialog(services);
    Pick(dialog, k6780);
    Press(dialog, k6780, "&Test...");
    EXPECT_EQ(BoxTexts(ui), (Names{"Success!"}));
    EXPECT_EQ(ui.messages[0].title, "Keystrel");
    EXPECT_NE(pad.logText().find("PINPad.EnablePINEntry"), std::string::npos);
    // The page sends the amount as "1.23"; the control receives it with four decimals.
    EXPECT_NE(pad.logText().find("amount=1.2300"), std::string::npos);
    // The service values of the model were written with its settings.
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, std::string(kOposPinPadKey), "FormFile"),
              "C:\\PIN.icg");
  }
  // Closing the dialog closed the pad it opened.
  EXPECT_EQ(frmOPOSStatus, nullptr);
  EXPECT_FALSE(Library().DeviceInitialized);

  // Drops the first run's box, so that the list below holds the second run's alone.
  ui.messages.clear();
  // Status 9 is kKeyError: the pad opens, but the PIN entry ends as failed rather than cancelled.
  pad.script({"Customer.PIN\t9"});
  TfrmPinPadSetup dialog(services);
  Pick(dialog, k6780);
  Press(dialog, k6780, "&Test...");
  EXPECT_EQ(BoxTexts(ui), (Names{"Error:Function Failed"}));
  EXPECT_EQ(ui.messages[0].style & platform::kMbIconError, platform::kMbIconError);
}

// Runs the load twice: with all form files in place, then with one removed. The inner block closes
// the first dialog, and with it the pad, before the second run begins.
TEST_F(IngenicoSetup, LoadsTheFormsOrSaysWhichIsMissing) {
  {
    TfrmPinPadSetup dialog(services);
    Pick(dialog, k6780);
    Press(dialog, k6780, "Load Forms to Device...");
    EXPECT_EQ(BoxTexts(ui),
              (Names{"Loading all forms to the device may take several minutes.  Continue?",
                     "All forms loaded successfully"}));
    // The 6780 stores ten forms, one call for each.
    EXPECT_EQ(pad.logOf("SignatureCapture.StoreFormOnDevice").size(), 10u);
  }
  ui.messages.clear();
  // Without this the ten calls of the first run would be counted again below.
  pad.clearLog();
  const std::string yesNo = TIngenicoInfo(kIngenico6780).GetFormFolder() + "\\YesNo.icg";
  // The settings give the folder as a Windows path; prefix.host turns it into the path of the real
  // file.
  std::filesystem::remove(prefix.host(yesNo));
  TfrmPinPadSetup dialog(services);
  Pick(dialog, k6780);
  Press(dialog, k6780, "Load Forms to Device...");
  EXPECT_EQ(BoxTexts(ui),
            (Names{"Loading all forms to the device may take several minutes.  Continue?",
                   "An error occurred while loading the form: \r\rFile not found: " + yesNo}));
  // A single store was made before the missing file ended the load, so the forms after it were not
  // tried.
  EXPECT_EQ(pad.logOf("SignatureCapture.StoreFormOnDevice").size(), 1u);
}

TEST_F(IngenicoSetup, NoPadNoForms) {
  // The card reader's Open answers with an error code, so the open of the whole pad fails.
  pad.script({"MSR.Open\t107"});
  TfrmPinPadSetup dialog(services);
  Pick(dialog, k6780);
  Press(dialog, k6780, "Load Forms to Device...");
  // Only the last box is checked, since the question about the load comes before it.
  EXPECT_EQ(BoxTexts(ui).back(), "Failed to load images");
}

class IngenicoSlides : public IngenicoSetup {
 protected:
  static Names entries(const TfrmSlideShow& form) {
    Names out;
    for (int i = 0; i < form.lbImages->count(); ++i)
      out.push_back(form.lbImages->item(i)->text().toStdString());
    return out;
  }
  // Delivers what was posted to the form when it was shown, so that the list is read in its final
  // state.
  void open(TfrmSlideShow& form) {
    form.show();
    QCoreApplication::sendPostedEvents(&form);
  }
};

TEST_F(IngenicoSlides, TheManagerAddsShowsAndDeletesSlotsOfA6780) {
  // Slot 2 is on before the form is made, so the list starts with one entry.
  WriteUseSlideShowForm(kIngenico6780, 2, true);
  TfrmSlideShow form(kIngenico6780, 0);
  open(form);
  EXPECT_EQ(entries(form), (Names{"Image - 2"}));
  // btnAddClick does not return until the selection form is closed, so the choice is queued
  // beforehand and runs in that form's event loop.
  QTimer::singleShot(0, [] {
    frmSelectOPOSSlideShowForm->lbForms->setCurrentRow(1);  // "Image - 3"
    frmSelectOPOSSlideShowForm->btnOK->click();
  });
  form.btnAddClick();
  EXPECT_EQ(entries(form), (Names{"Image - 2", "Image - 3"}));
  EXPECT_TRUE(ReadUseSlideShowForm(kIngenico6780, 3));

  // Row 1 is slot 3, whose form on the pad is 6 + 3 - 1 = 8.
  form.lbImages->setCurrentRow(1);
  form.btnDisplayClick();
  EXPECT_NE(frmOPOSStatus, nullptr) << "the pad opened for the show";
  EXPECT_EQ(pad.logOf("SignatureCapture.DisplayFormOnDevice\tindex=8").size(), 1u);

  // Deleting the entry also switches the slot off in the settings, which is checked apart from the
  // list.
  form.lbImages->setCurrentRow(0);
  form.btnDeleteClick();
  EXPECT_EQ(entries(form), (Names{"Image - 3"}));
  EXPECT_FALSE(ReadUseSlideShowForm(kIngenico6780, 2));
  form.btnOKClick();
  EXPECT_EQ(frmOPOSStatus, nullptr) << "what the manager opened is closed";
}

TEST_F(IngenicoSlides, TheIdleShowShowsTheSlotsFromTheControlsThread) {
  // Slots 1 and 3 leave a gap at 2; their forms are 6 and 8.
  for (int slot : {1, 3}) WriteUseSlideShowForm(kIngenico6780, slot, true);
  WriteSlideShowSettings(k6780, {.startDelay = 1, .pause = 1, .enabled = true});
  // Replaces the show's real pauses by at most 20 x 5 = 100 ms, and by less once a stop is asked
  // for.
  SetSlideShowWait([](int32_t, const std::atomic<bool>& stop) {
    for (int i = 0; i < 20 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  TfrmSlideShow form(kIngenico6780, 0);
  open(form);
  form.btnTestSlideShowClick();
  // The show's thread asks this thread, which shows the slides while it processes its events.
  ASSERT_TRUE(pumpUntil([&] {
    return !pad.logOf("SignatureCapture.DisplayFormOnDevice\tindex=8").empty() &&
           !pad.logOf("SignatureCapture.DisplayFormOnDevice\tindex=6").empty();
  }));
  // Only what is shown from the stop onwards is of interest now.
  pad.clearLog();
  form.btnTestSlideShowClick();  // stop, back to the logo
  EXPECT_FALSE(IsSlideShowRunning());
  const Names shown = pad.logOf("SignatureCapture.DisplayFormOnDevice");
  ASSERT_FALSE(shown.empty());
  // Form 1 is the logo, and it has to be the last form shown: a slide arriving after it would stay
  // on the pad.
  EXPECT_NE(shown.back().find("index=1\t"), std::string::npos) << shown.back();
  form.btnOKClick();
}

}  // namespace
}  // namespace pinpad
