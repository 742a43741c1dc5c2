// The set-up dialog's device pages with the library's own exports behind them, registered as the
// library registers them: the Mx pages against the Mx pad simulator on pseudo-terminals, the
// second-generation pages against the simulated second-generation server, and the Vx 810, whose
// family is not built yet.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/device_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/drivers/keystrel2.h"
#include "pinpad/core/exports/core_registration.h"
#include "pinpad/core/exports/setup_dialog_services.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/slide_show.h"
#include "pinpad/verifone/mx/mx_family.h"
#include "platform/registry.h"
#include "sim/verifone/mx_pad_sim.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using pinpad::test_support::ForgetLibraryState;
using pinpad_test::BoxTexts;
using pinpad_test::Pick;
using pinpad_test::Press;
using testing_support::RecordingUi;
using testing_support::TempPrefix;

// The same text serves as the entry picked in the device list, the key to the device's page, the
// name under which its settings are stored and the configured name, so it must match the library's
// spelling exactly.
constexpr const char* kMx850 = "VeriFone Mx 850";
constexpr const char* kISC250 = "Ingenico iSC250";

// An Mx pad simulator behind a COM port.
struct PadOnCom {
  // The simulator is reached through an environment variable that maps the port to its
  // pseudo-terminal: for com 7, KEL_SERIAL_COM7 holds the simulator's link path. The members are
  // complete before this body runs, so linkPath() can be read here.
  explicit PadOnCom(int com) : variable("KEL_SERIAL_COM" + std::to_string(com)) {
    setenv(variable.c_str(), pad.linkPath().c_str(), 1);
    pad.setCustomerDelayMs(20);
  }
  // Runs before the members are destroyed, so the variable is gone before the simulator it points
  // to.
  ~PadOnCom() { unsetenv(variable.c_str()); }
  std::string variable;
  sim::MxPadSim pad;
};

// True when a line begins with `start`; a match further inside a line does not count, because
// rfind with position 0 can only match at the beginning. The tests use it for pad commands whose
// tail they leave open.
bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) return true;
  return false;
}

// The state behind Library() is shared by the whole process, so the fixture drops it before and
// after each test and registers the core and the Mx family afresh. A test gets the real export
// services, apart from the slide-show manager, which is only recorded.
class LibrarySetupPagesTest : public ::testing::Test {
 protected:
  LibrarySetupPagesTest() {
    ForgetLibraryState();
    RegisterCore();
    RegisterMxFamily();
    RegisterSlideShow({});
    services = ExportSetupDialogServices();
    // Stands in for the manager's window: each call is noted as type, space, port, so type 13 with
    // port 0 becomes "13 0".
    services.RunSlideShowManager = [this](int32_t type, int32_t port) {
      managers.push_back(std::to_string(type) + " " + std::to_string(port));
    };
  }
  ~LibrarySetupPagesTest() override {
    // A test that stops early at an ASSERT can leave the device open. It is closed here, before
    // the state is forgotten and while the prefix and the message recorder still exist.
    if (services.CloseDevice) services.CloseDevice();
    ForgetLibraryState();
  }

  // The device name stored at this moment; an absent value reads as empty text, so a comparison
  // fails instead of throwing.
  static std::string Configured() {
    return platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad").value_or("");
  }

  // Members are destroyed in reverse order, so the temporary prefix outlasts the recorder and the
  // services.
  TempPrefix prefix;
  RecordingUi ui;
  SetupDialogServices services;
  std::vector<std::string> managers;
};

TEST_F(LibrarySetupPagesTest, TheMxTestAsksForATestPinAndCancelClosesThePadAndTheConfiguration) {
  PadOnCom com7(7);
  // A device of another family is configured first, so that Cancel has a different name to
  // restore, which the last line of the test checks.
  WriteConfiguredDeviceName("WelchAllyn HHP 3100");
  WriteMX850Settings("7");
  {
    TfrmPinPadSetup dialog(services);
    Pick(dialog, kMx850);  // saved at once, so that the exports reach it
    EXPECT_EQ(Configured(), kMx850);
    // The customer's answer is handed over before the button is pressed, since the whole PIN
    // prompt runs inside Press.
    com7.pad.enterPin("73000000FFFF9876543210E000010123456789ABCDEF");
    Press(dialog, kMx850, "&Test...");
    com7.pad.enterPin("XE");  // the customer cancels
    Press(dialog, kMx850, "&Test...");
    EXPECT_EQ(BoxTexts(ui),
              (std::vector<std::string>{"The test was successful",
                                        "The test was unsuccessful:  " + TranResultText(3)}));
    EXPECT_TRUE(AnyStartsWith(com7.pad.commands(), "Z62.4111111111111111"));
    // Without an open pad at this point, the checks after Cancel would pass without proving
    // anything.
    ASSERT_TRUE(Library().CurrentPINPad);
    // The handler is called while the dialog still exists, so the checks below see what Cancel did
    // and not what the window's destruction does.
    dialog.btnCancelClick();
    // The pad the test opened is closed with the window, though the configuration
    // went back to a device of another family.
    EXPECT_FALSE(Library().CurrentPINPad);
    EXPECT_FALSE(Library().DeviceInitialized);
  }
  EXPECT_EQ(Configured(), "WelchAllyn HHP 3100");
}

TEST_F(LibrarySetupPagesTest, APortChangeClosesThePadAndTheNextTestOpensItOnTheNewPort) {
  // Both ports have a working pad, so the command logs can tell which one the second test reached.
  PadOnCom com7(7), com8(8);
  WriteMX850Settings("7");
  TfrmPinPadSetup dialog(services);
  Pick(dialog, kMx850);
  com7.pad.enterPin("73000000FFFF9876543210E000010123456789ABCDEF");
  Press(dialog, kMx850, "&Test...");
  ASSERT_TRUE(Library().CurrentPINPad);
  // Changing the text is enough: the pad is closed and the new port is stored before another
  // button is pressed.
  dialog.PageOf(kMx850)->port->setCurrentText("8");
  EXPECT_FALSE(Library().CurrentPINPad);
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, DeviceSettingsKey(kMx850), "COM Port"), "8");
  // Counted after the pad on port 7 was closed, so commands sent by the closing are included. An
  // unchanged count later means the second test sent nothing to the old port.
  const std::size_t onSeven = com7.pad.commands().size();
  com8.pad.enterPin("73000000FFFF9876543210E000010123456789ABCDEF");
  Press(dialog, kMx850, "&Test...");
  EXPECT_EQ(BoxTexts(ui),
            (std::vector<std::string>{"The test was successful", "The test was successful"}));
  EXPECT_EQ(com7.pad.commands().size(), onSeven);
  EXPECT_TRUE(AnyStartsWith(com8.pad.commands(), "Z62.4111111111111111"));
}

TEST_F(LibrarySetupPagesTest, TheChosenLogoReachesThePadWithTheFormLoad) {
  PadOnCom com7(7);
  WriteMX850Settings("7");
  // The size the dialog's own message asks for, 320 x 240.
  QImage logo(320, 240, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  prefix.writeFile("C:\\pics\\shop.jpg", "");
  ASSERT_TRUE(logo.save(QString::fromStdString(prefix.host("C:\\pics\\shop.jpg").string()), "JPG"));
  TfrmPinPadSetup dialog(services);
  Pick(dialog, kMx850);
  // The file dialog's answer must be waiting before the button that opens it is pressed.
  ui.openAnswers = {std::string("C:\\pics\\shop.jpg")};
  Press(dialog, kMx850, "Se&lect Logo File...");
  Press(dialog, kMx850, "Load Forms to Device...");  // the question is answered Yes
  EXPECT_EQ(BoxTexts(ui),
            (std::vector<std::string>{
                "The logo file must be a .jpg file with a size of 320 x 240 pixels.",
                "Image selected.  Use \"Load Forms to Device\" to accept.",
                "Loading all forms to the device may take several minutes.  Continue?",
                "All forms loaded successfully"}));
  const auto files = com7.pad.files();
  ASSERT_TRUE(files.count("logo.jpg"));
  // Compared as whole file contents: the pad must receive the chosen file unchanged, not a newly
  // encoded picture.
  EXPECT_EQ(files.at("logo.jpg"), prefix.readFile("C:\\pics\\shop.jpg"));

  // Without the logo file the load fails and says so.
  std::filesystem::remove(prefix.host(GetDataFolder() + "\\Keystrel\\VeriFone Mx 850\\logo.jpg"));
  ui.messages.clear();
  // The picture in C:\pics is still there. The load fails because it takes the logo from the copy
  // in the data folder, which has just been removed.
  Press(dialog, kMx850, "Load Forms to Device...");
  EXPECT_EQ(ui.messages.back().text, "Failed to load images");
}

TEST_F(LibrarySetupPagesTest,
       TheMxSlideShowOpensThePadThenTheManagerAndAPadThatDoesNotAnswerIsReported) {
  PadOnCom com7(7);
  WriteMX850Settings("7");
  TfrmPinPadSetup dialog(services);
  Pick(dialog, kMx850);
  Press(dialog, kMx850, "Slide Show...");
  // The manager gets port 0 although the pad is on COM 7, so this number is not the configured COM
  // port.
  EXPECT_EQ(managers, std::vector<std::string>{"13 0"});
  EXPECT_TRUE(Library().DeviceInitialized);
  EXPECT_TRUE(ui.messages.empty());

  // A port with no device behind it.
  setenv("KEL_SERIAL_COM9", (prefix.root() / "no-such-device").c_str(), 1);
  // The port change also closes the pad opened above, so the next press has to open a device again
  // and meets the missing one.
  dialog.PageOf(kMx850)->port->setCurrentText("9");
  Press(dialog, kMx850, "Slide Show...");
  // Unset before the checks, because a failing ASSERT leaves the test at once and would carry the
  // variable into later tests.
  unsetenv("KEL_SERIAL_COM9");
  // Still the one call from the first press: the manager is not started when the device cannot be
  // opened.
  EXPECT_EQ(managers.size(), 1u);
  ASSERT_EQ(ui.messages.size(), 1u);
  // Compared letter for letter with the text the library shows, so the two must be changed
  // together.
  EXPECT_EQ(ui.messages[0].text, "Unable to Intiailize device");
  // The mask 0xF0 keeps the icon bits of the message box style and drops the button bits below
  // them.
  EXPECT_EQ(ui.messages[0].style & 0xF0, platform::kMbIconError);
}

// A family the library does not register (here the Vx 810's, whose version gate is open): the
// list does not offer its device, and a configured one shows that it is not available.
TEST_F(LibrarySetupPagesTest, ADeviceOfAFamilyNotRegisteredIsNotOffered) {
  // With the version gate open, the device's absence from the list comes from the missing
  // registration and not from the version.
  platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "VERSION", "7.1.2");
  WriteConfiguredDeviceName("VeriFone Vx 810 (Canadian Debit)");
  TfrmPinPadSetup dialog(services);
  EXPECT_EQ(dialog.cmbDeviceType->findText("VeriFone Vx 810 (Canadian Debit)"), -1);
  // Shows that the list was filled, so the -1 above is not the result of an empty list.
  EXPECT_NE(dialog.cmbDeviceType->findText(kMx850), -1);
  EXPECT_EQ(dialog.PageControl->currentWidget()->objectName(), "tabNotAvailable");
  // OK on the page for an unavailable device must leave the configured name as it was.
  dialog.btnOKClick();
  EXPECT_EQ(Configured(), "VeriFone Vx 810 (Canadian Debit)");
}

TEST_F(LibrarySetupPagesTest, TheSecondGenerationPagesGoThroughTheBridge) {
  pinpad_test::OutsideServerSim server{prefix, KEL_SIM_KEYSTREL2, "KEL_SIM_KEYSTREL2"};
  // Each script line names a server operation and the result it is to return, with output fields
  // after it where needed. "PromptDebitOrCredit\t3", for instance, makes the log line end in "->
  // 3" and the box show the text of result 3. In the cases with an empty script the operations
  // return 0.
  struct Case {
    const char* page;
    const char* button;
    std::vector<std::string> script;
    std::string message;  // the last box
    std::string logged;   // the server's log line of the operation
    bool openAfter;       // the device object is still there before the window closes
  } cases[] = {
      {kISC250,
       "&Test...",
       {"PromptDebitOrCredit\t0\tcardType=1"},
       "The test was successful",
       "PromptDebitOrCredit\tcardType=1\t-> 0",
       true},
      {"Ingenico iPP320 (US)",
       "&Test...",
       {"PromptDebitOrCredit\t3"},
       "The test was unsuccessful:  " + TranResultText(3),
       "PromptDebitOrCredit\tcardType=1\t-> 3",
       true},
      {kISC250,
       "&Load Forms to Device...",
       {},
       "All forms loaded successfully",
       "LoadSlides\t\t-> 0",
       true},
      // A failed load is reported.
      {"Ingenico iPP320 (US)",
       "&Load Forms to Device...",
       {"LoadSlides\t4"},
       "Failed to load images",
       "LoadSlides\t\t-> 4",
       true},
      {kISC250, "&Edit Logo Image...", {}, "Logo updated successfully", "UpdateLogo\t\t-> 0", true},
      {kISC250,
       "&Edit Logo Image...",
       {"UpdateLogo\t2"},
       "Failed to load new logo",
       "UpdateLogo\t\t-> 2",
       true},
      {kISC250,
       "&Slide Show...",
       {},
       "Slide Show updated successfully",
       "SlideShowSetup\t\t-> 0",
       false},
      {kISC250,
       "&Slide Show...",
       {"SlideShowSetup\t1"},
       "Failed to Save SlideShow Settings",
       "SlideShowSetup\t\t-> 1",
       false},
      {kISC250, "&Test...", {"Init\t2"}, "Unable to initialize device", "Init\t\t-> 2", true},
  };
  // Every case gets its own script, an empty log, an empty message list and a new dialog, so a
  // match cannot come from the case before.
  for (const Case& c : cases) {
    const std::string label = std::string(c.page) + " / " + c.button + " / " + c.message;
    server.script(c.script);
    server.clearLog();
    ui.messages.clear();
    {
      TfrmPinPadSetup dialog(services);
      Pick(dialog, c.page);
      Press(dialog, c.page, c.button);
      ASSERT_FALSE(ui.messages.empty()) << label;
      EXPECT_EQ(ui.messages.back().text, c.message) << label;
      // The title follows the message, not the button: the Test button's "Unable to initialize
      // device" does not start with "The test" and so appears under "Keystrel".
      EXPECT_EQ(ui.messages.back().title,
                c.message.starts_with("The test") ? "Debit PIN Pad Setup" : "Keystrel")
          << label;
      EXPECT_NE(server.logText().find(c.logged), std::string::npos) << label << "\n"
                                                                    << server.logText();
      // Checked while the window is open. After the slide-show set-up the device object is already
      // gone, whether it succeeded or not; after a failed Init it is still there.
      EXPECT_EQ(static_cast<bool>(Library().CurrentPINPad), c.openAfter) << label;
    }
    // The dialog has been destroyed without OK or Cancel, and that alone must close the device.
    EXPECT_FALSE(Library().CurrentPINPad) << label;
    EXPECT_FALSE(Library().DeviceInitialized) << label;
  }
}

TEST_F(LibrarySetupPagesTest, TheVersionLabelReadsTheLoadedLibrarysVersionRecord) {
  // Read from the file at the given path; the library has not been loaded by this test yet.
  EXPECT_EQ(ReadLibraryVersionValue("FileVersion", KEL_KEYSTREL_LIBRARY), KEL_KEYSTREL_VERSION);
  EXPECT_EQ(ReadLibraryVersionValue("NoSuchValue", KEL_KEYSTREL_LIBRARY), "");
  EXPECT_EQ(ReadLibraryVersionValue("FileVersion", "/proc/self/exe"), "");  // no record
  // With this service unset, the label depends on whether the library is loaded in the process: a
  // bare "v" before the dlopen below, "v" and the version after it.
  services.ReadLibraryVersionValue = {};
  {
    TfrmPinPadSetup dialog(services);
    EXPECT_EQ(dialog.lblVersion->text(), "v");  // the library is not loaded
  }
  void* library = dlopen(KEL_KEYSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  {
    // A second dialog is needed because the first was built before the library was loaded. It is
    // destroyed before the dlclose.
    TfrmPinPadSetup dialog(services);
    EXPECT_EQ(dialog.lblVersion->text().toStdString(), std::string("v") + KEL_KEYSTREL_VERSION);
  }
  dlclose(library);
}

}  // namespace
