// The set-up dialog's device pages offscreen: real pages and buttons, family entries that record
// their calls (or are left empty, as the families not built yet leave them), and the recording
// UI for every box and file dialog.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/setup_entries.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "platform/registry.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using testing_support::RecordingUi;
using testing_support::TempPrefix;

// The fixture's destructor walks this list to put empty entries back. A test that registers
// entries under another family must add it here, or lambdas that capture the finished test stay
// registered for the next one.
const char* const kFamilies[] = {"HHP3100", "HHP8810", "HHP8500", "SC5000", "OPOS"};
constexpr const char* kUnsupported = "Function not supported by device";

// Both hives are exported and joined into one string, so comparing two results shows a change in
// either of them without knowing which keys the dialog would write.
std::string Hives() {
  return platform::regExportHive(HKEY_CURRENT_USER) + platform::regExportHive(HKEY_LOCAL_MACHINE);
}

// Services and family entries append to the one calls vector, so a test can check the order of
// work across the dialog, its services and the drivers. Boxes and file dialogs go to ui instead,
// which means the order between a box and a call is not visible here. A test sets up registry
// values, services and entries, builds a dialog as a local, presses buttons by page and caption,
// then compares calls and texts(). Being a local, the dialog is gone before the destructor empties
// the entries.
class SetupPagesTest : public ::testing::Test {
 protected:
  // PromptPIN and ReadLibraryVersionValue stay unset here; tests that need them assign them before
  // they build a dialog.
  SetupPagesTest() {
    services.CloseDevice = [this] { calls.push_back("PINDevice_Close"); };
    // The lambda reads the member when it is called, so a test can set configured after the
    // fixture is built.
    services.GetConfiguredDevice = [this] { return configured; };
    services.RunSlideShowManager = [this](int32_t type, int32_t port) {
      calls.push_back("RunSlideShowManager " + std::to_string(type) + " " + std::to_string(port));
    };
    services.ShellOpenFile = [this](const std::string& path) { calls.push_back("open " + path); };
    ForgetLibrary();
  }
  // The registered lambdas hold this or references to a test's locals, so they must be replaced
  // before another test can reach them through the tables.
  ~SetupPagesTest() override {
    for (const char* f : kFamilies) {
      RegisterSetupEntries(f, {});
      RegisterDriverEntries(f, {});
    }
    ForgetLibrary();
  }
  // This state is reached through Library() and not owned by the fixture, so it is reset at both
  // ends: a test starts without a current pad whatever ran before it, and leaves none behind.
  static void ForgetLibrary() {
    Library().CurrentPINPad.reset();
    Library().DeviceInitialized = false;
    Library().ActiveDeviceType = 0;
  }

  // A family whose Close entry is recorded.
  void RecordClose(const std::string& family) {
    DriverEntries d;
    // The family is captured by value because the parameter is a reference that may end with the
    // call. Clearing DeviceInitialized and returning 0 plays a close that worked; a test that
    // needs a failing close registers its own.
    d.Close = [this, family](platform::HWND) {
      calls.push_back(family + " Close");
      Library().DeviceInitialized = false;
      return 0;
    };
    RegisterDriverEntries(family, d);
  }

  // The caption must match in full, including the & of the shortcut. The ASSERT macros leave only
  // this helper, so after a missing or disabled button the test records the failure and carries on
  // with its next line.
  void press(TfrmPinPadSetup& dialog, const std::string& page, const std::string& caption) {
    QPushButton* b = dialog.ButtonOf(page, caption);
    ASSERT_NE(b, nullptr) << page << " / " << caption;
    // QPushButton::click() does nothing on a disabled button, so without this check a disabled
    // button would show up only as puzzling missing calls later on.
    ASSERT_TRUE(b->isEnabled()) << page << " / " << caption;
    b->click();
  }
  // findText gives -1 for an unknown name, which would clear the selection if it were passed on.
  // The combo box signals a change only when the index differs, so picking the device already
  // selected does not run the change handling again.
  void pick(TfrmPinPadSetup& dialog, const std::string& name) {
    const int i = dialog.cmbDeviceType->findText(QString::fromStdString(name));
    ASSERT_GE(i, 0) << name;
    dialog.cmbDeviceType->setCurrentIndex(i);
  }
  // Gives the box texts alone, in the order shown; titles and styles are checked on ui.messages
  // directly.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }
  // A picture file at a Windows path in the prefix.
  void picture(const std::string& winPath, int width, int height) {
    // The empty file is written first so that the folder exists, because QImage::save creates no
    // folders. The save below then overwrites it with the real picture.
    prefix.writeFile(winPath, "");
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // The format is passed explicitly and chosen by a case-sensitive ending: a path in \"jpg\" is
    // written as JPEG, anything else as BMP.
    ASSERT_TRUE(image.save(QString::fromStdString(prefix.host(winPath).string()),
                           winPath.ends_with("jpg") ? "JPG" : "BMP"));
  }

  // Declared first, the prefix is built before the other members and destroyed after them.
  TempPrefix prefix;
  RecordingUi ui;
  std::vector<std::string> calls;
  int32_t configured = 0;
  SetupDialogServices services;
};

TEST_F(SetupPagesTest, TheVersionLabelShowsTheLibraryFileVersion) {
  {
    TfrmPinPadSetup dialog(services);
    EXPECT_EQ(dialog.lblVersion->text(), "v");  // nothing to read it from
  }
  // Names other than FileVersion get a recognisable wrong answer, so the label also proves which
  // version value was asked for.
  services.ReadLibraryVersionValue = [](const std::string& name) {
    return name == "FileVersion" ? std::string("3.4.0.17") : std::string("wrong value");
  };
  TfrmPinPadSetup dialog(services);
  EXPECT_EQ(dialog.lblVersion->text(), "v3.4.0.17");
}

TEST_F(SetupPagesTest, TheConnectionTypeEnablesThePortOrTheNetworkFieldsAndSavesNothing) {
  // The cases run in order on one dialog, so they also cover switching back: the 6780 goes from
  // USB to TCP/IP to Serial, and the last step passes only if the network fields are disabled
  // again while the port comes back.
  struct Case {
    const char* page;
    const char* choice;
    bool port;
    bool network;  // the IP address and port fields (6780 only)
  } cases[] = {
      {"HHP TT8501", "USB", false, false},      {"HHP TT8501", "Serial", true, false},
      {"Ingenico 6780", "USB", false, false},   {"Ingenico 6780", "TCP/IP", false, true},
      {"Ingenico 6780", "Serial", true, false}, {"Ingenico 6550", "USB", false, false},
      {"Ingenico 6550", "Serial", true, false},
  };
  TfrmPinPadSetup dialog(services);
  // Taken after the dialog is built, so whatever opening it may write does not count; only the
  // changes of connection type are measured.
  const std::string before = Hives();
  for (const Case& c : cases) {
    TfrmPinPadSetup::Page* page = dialog.PageOf(c.page);
    page->comType->setCurrentText(c.choice);
    const std::string label = std::string(c.page) + " " + c.choice;
    EXPECT_EQ(page->port->isEnabled(), c.port) << label;
    EXPECT_EQ(page->portLabel->isEnabled(), c.port) << label;
    // Pages without network fields leave this pointer null. The other three network widgets are
    // taken to exist whenever this one does.
    if (page->ipAddress) {
      EXPECT_EQ(page->ipAddress->isEnabled(), c.network) << label;
      EXPECT_EQ(page->ipAddressLabel->isEnabled(), c.network) << label;
      EXPECT_EQ(page->ipPort->isEnabled(), c.network) << label;
      EXPECT_EQ(page->ipPortLabel->isEnabled(), c.network) << label;
    }
  }
  EXPECT_EQ(Hives(), before);
}

TEST_F(SetupPagesTest, AStoredConnectionTypeSetsTheFieldsWhenTheDialogOpens) {
  // The settings must be stored before the dialog is built, since the test checks the state the
  // fields have on opening and touches no combo box itself.
  WriteTT8501Settings("2", "USB");
  WriteIngenico6780Settings("1", "TCP/IP", "10.0.0.5", "9100");
  TfrmPinPadSetup dialog(services);
  // A stored port of 2 does not enable the field: the connection type USB decides.
  EXPECT_FALSE(dialog.PageOf("HHP TT8501")->port->isEnabled());
  EXPECT_FALSE(dialog.PageOf("Ingenico 6780")->port->isEnabled());
  EXPECT_TRUE(dialog.PageOf("Ingenico 6780")->ipAddress->isEnabled());
  EXPECT_TRUE(dialog.PageOf("HHP TT8500")->port->isEnabled());
}

// The families not built yet answer through their empty entries; each page says so.
TEST_F(SetupPagesTest, AFamilyNotBuiltYetAnswersWithAMessage) {
  // The logo has the size the TT8500 page requires, so that the case gets past the picture checks
  // and fails at the connection, which is the message expected.
  picture("C:\\pics\\logo.bmp", 320, 240);
  prefix.writeFile("C:\\scripts\\PL_8501.sbin", "script");
  struct Case {
    const char* page;
    const char* button;
    const char* chosenFile;  // the open dialog's answer, when the button asks for a file
    std::string message;
    std::string title;
  } cases[] = {
      {"WelchAllyn HHP 3100", "&Test...", nullptr,
       std::string("The test was unsuccessful:  ") + kUnsupported, "Debit PIN Pad Setup"},
      {"HHP TT8810", "&Load Default Logo...", "C:\\pics\\logo.bmp",
       std::string("An error was encountered while loading the logo:  ") + kUnsupported,
       "Debit PIN Pad Setup"},
      {"HHP TT8500", "&Test...", nullptr, "Unable to initialize and connect to device",
       "Debit PIN Pad Setup"},
      {"HHP TT8500", "&Load Default Logo...", "C:\\pics\\logo.bmp",
       "Unable to initialize and connect to device with current saved settings",
       "Debit PIN Pad Setup"},
      {"HHP TT8501", "Load Script to Device...", "C:\\scripts\\PL_8501.sbin",
       "Unable to initialize and connect to device", "Debit PIN Pad Setup"},
      {"VeriFone SC 5000 (Canadian Debit)", "Te&st...", nullptr,
       std::string("The test was unsuccessful:  ") + kUnsupported, "Debit PIN Pad Setup"},
      {"Ingenico 6780", "&Test...", nullptr, std::string("Error:") + kUnsupported, "Keystrel"},
      {"Ingenico 3070", "&Test...", nullptr, std::string("Error:") + kUnsupported, "Keystrel"},
      // A form load that fails says so.
      {"Ingenico 6550", "Load Forms to Device...", nullptr, "Failed to load images", "Keystrel"},
  };
  // Each case has its own dialog, and the boxes are cleared once it is open, so only those raised
  // by the button remain.
  for (const Case& c : cases) {
    TfrmPinPadSetup dialog(services);
    ui.messages.clear();
    // An answer is queued only for buttons that open a file dialog; one queued for another button
    // would not be used up and could be taken by a later case.
    if (c.chosenFile) ui.openAnswers.push_back(std::string(c.chosenFile));
    press(dialog, c.page, c.button);
    ASSERT_FALSE(ui.messages.empty()) << c.page << " / " << c.button;
    // Only the last box is compared because a button may show others first: loading the forms, for
    // example, asks whether to continue before it reports the failure.
    EXPECT_EQ(ui.messages.back().text, c.message) << c.page << " / " << c.button;
    EXPECT_EQ(ui.messages.back().title, c.title) << c.page << " / " << c.button;
    dialog.btnCancelClick();
  }
}

TEST_F(SetupPagesTest, TheHHPTestPromptsOnThePortOfThePageAndShowsTheEntry) {
  std::vector<std::string> seen;
  SetupEntries e;
  // The entry records what it was given and accepts port 4 only, so the same button can be seen to
  // succeed and to fail by changing nothing but the port selection.
  e.TestPrompt = [&](platform::HWND window, const std::string& prompt, std::string* text,
                     int32_t port) {
    seen.push_back(prompt + " @" + std::to_string(port) + (window ? " window" : " no window"));
    *text = "HELLO 42";
    return port == 4 ? 0 : 3;
  };
  RegisterSetupEntries("HHP8810", e);
  TfrmPinPadSetup dialog(services);
  // The port is the list position plus one: index 3 gives port 4, which the entry accepts, and
  // index 1 gives port 2, which it answers with 3, shown through TranResultText.
  dialog.PageOf("HHP TT8810")->port->setCurrentIndex(3);
  press(dialog, "HHP TT8810", "&Test...");
  dialog.PageOf("HHP TT8810")->port->setCurrentIndex(1);
  press(dialog, "HHP TT8810", "&Test...");
  EXPECT_EQ(seen, (std::vector<std::string>{"Test - Enter text @4 window",
                                            "Test - Enter text @2 window"}));
  EXPECT_EQ(texts(), (std::vector<std::string>{
                         "The test was successful. \n\nText returned from device:  'HELLO 42'",
                         "The test was unsuccessful:  " + TranResultText(3)}));

  // No port selected: the conversion fails, the error is shown and the pad is not asked.
  dialog.PageOf("HHP TT8810")->port->setCurrentIndex(-1);
  // The first two results are dropped so that the error box can be checked alone, while seen keeps
  // its two entries to show that the entry was not called a third time.
  ui.messages.clear();
  press(dialog, "HHP TT8810", "&Test...");
  EXPECT_EQ(seen.size(), 2u);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "Debit PIN Pad Setup");
  // The mask keeps only the icon bits of the style, so the button bits do not affect the
  // comparison.
  EXPECT_EQ(ui.messages[0].style & 0xF0, platform::kMbIconError);
}

TEST_F(SetupPagesTest, TheTT85xxTestConnectsByTypeAndPositionAsksAndAlwaysCloses) {
  // opened is what InitOnPort returns and answered what TestYesNo returns. yes matters only when
  // both are 0: the third case fails on answered 3 and the fourth stops at opened 7 before any
  // question.
  struct Case {
    bool tt8501;
    int32_t opened;
    int32_t answered;
    bool yes;
    std::string message;
  } cases[] = {
      {false, 0, 0, true, "The test was successful. \n\nSelected :  Yes"},
      {true, 0, 0, false, "The test was successful. \n\nSelected :  No"},
      {false, 0, 3, false, "The test was unsuccessful"},
      {true, 7, 0, true, "Unable to initialize and connect to device"},
  };
  for (const Case& c : cases) {
    calls.clear();
    RecordClose("HHP8500");
    SetupEntries e;
    e.InitOnPort = [&](platform::HWND, const std::string& type, int32_t port) {
      calls.push_back("InitOnPort " + type + " " + std::to_string(port));
      return c.opened;
    };
    e.TestYesNo = [&](platform::HWND, const std::string& question, bool* yes) {
      calls.push_back("TestYesNo " + question);
      *yes = c.yes;
      return c.answered;
    };
    RegisterSetupEntries("HHP8500", e);
    const std::string page = c.tt8501 ? "HHP TT8501" : "HHP TT8500";
    TfrmPinPadSetup dialog(services);
    // Index 2 must arrive as port 3. The type is left alone, and both pages are expected to pass
    // Serial when nothing has been stored.
    dialog.PageOf(page)->port->setCurrentIndex(2);
    ui.messages.clear();
    press(dialog, page, "&Test...");
    std::vector<std::string> expected = {"InitOnPort Serial 3"};
    if (c.opened == 0)
      expected.push_back(c.tt8501 ? "TestYesNo Honeywell 8501 Test.  Please select Yes or No"
                                  : "TestYesNo HHP 8500 Test.  Please select Yes or No");
    // The close is expected even when the connection failed: with opened at 7 the whole list is
    // InitOnPort followed by Close, with no question between them.
    expected.push_back("HHP8500 Close");
    EXPECT_EQ(calls, expected) << c.message;
    EXPECT_EQ(texts(), std::vector<std::string>{c.message});
    dialog.btnCancelClick();
  }
}

TEST_F(SetupPagesTest, TheTT85xxLogoMustBeABitmapOfTheRightKind) {
  // The files separate the checks from each other: one right in type and size, one too small, one
  // of the right size but the wrong type, one that is no picture, and a .sbmp whose text content
  // shows that signed files are not decoded or measured.
  picture("C:\\pics\\logo.bmp", 320, 240);
  picture("C:\\pics\\small.bmp", 100, 50);
  picture("C:\\pics\\logo.jpg", 320, 240);
  prefix.writeFile("C:\\pics\\logo.sbmp", "signed picture of any size");
  prefix.writeFile("C:\\pics\\broken.bmp", "not a picture");
  // The TT8500 page takes a .bmp or a .sbmp, the TT8501 page only a .sbmp, so the same logo.bmp is
  // accepted by one and refused by the other. LOGO.SBMP in capitals shows that the extension is
  // compared without regard to case.
  struct Case {
    bool tt8501;
    const char* file;
    std::string message;  // the last box
    bool loaded;
  } cases[] = {
      {false, "C:\\pics\\logo.bmp", "Logo loaded successfully", true},
      {false, "C:\\pics\\LOGO.SBMP", "Logo loaded successfully", true},
      {false, "C:\\pics\\small.bmp",
       "Invalid image size.  A bitmap with 320x240 dimensions is required.", false},
      {false, "C:\\pics\\logo.jpg", "Invalid image type.  A bitmap image is required.", false},
      {false, "C:\\pics\\broken.bmp", "Unable to load the picture C:\\pics\\broken.bmp", false},
      {true, "C:\\pics\\logo.bmp", "Invalid image type.  A .sbmp file is required.", false},
      {true, "C:\\pics\\logo.sbmp", "Logo loaded successfully", true},
  };
  for (const Case& c : cases) {
    calls.clear();
    RecordClose("HHP8500");
    SetupEntries e;
    // This entry answers 0 without recording itself, so the call list of a successful load starts
    // with LoadMemBitmap.
    e.InitOnPort = [](platform::HWND, const std::string&, int32_t) { return 0; };
    e.LoadMemBitmap = [&](int32_t object, int32_t kind, const std::string& file) {
      calls.push_back("LoadMemBitmap " + std::to_string(object) + " " + std::to_string(kind) + " " +
                      file);
      return true;
    };
    RegisterSetupEntries("HHP8500", e);
    const std::string page = c.tt8501 ? "HHP TT8501" : "HHP TT8500";
    TfrmPinPadSetup dialog(services);
    ui.messages.clear();
    ui.openRequests.clear();
    ui.openAnswers.push_back(std::string(c.file));
    press(dialog, page, "&Load Default Logo...");
    ASSERT_EQ(ui.openRequests.size(), 1u);
    // The filter and suggested name follow the page, not the file the recorded dialog answers
    // with, so a case can hand back a file the filter would have hidden.
    EXPECT_EQ(ui.openRequests[0].filter, c.tt8501 ? "Signed Bitmaps|*.sbmp" : "Bitmaps|*.bmp");
    EXPECT_EQ(ui.openRequests[0].fileName, c.tt8501 ? "logo.sbmp" : "logo.bmp");
    ASSERT_FALSE(ui.messages.empty()) << c.file;
    EXPECT_EQ(ui.messages.back().text, c.message) << c.file;
    // A successful load is followed by one close of the connection. A refused file must leave the
    // list empty, so the picture checks have to come before the load.
    if (c.loaded)
      EXPECT_EQ(calls, (std::vector<std::string>{"LoadMemBitmap 100 1 " + std::string(c.file),
                                                 "HHP8500 Close"}));
    else
      EXPECT_TRUE(calls.empty()) << c.file;  // nothing was opened
    dialog.btnCancelClick();
  }
}

TEST_F(SetupPagesTest, TheTT85xxScriptLoadsAsAutorunAndTheConnectionIsClosed) {
  prefix.writeFile("C:\\scripts\\PL_8500.bin", "script");
  RecordClose("HHP8500");
  // The entry captures this by reference, so the second press fails without registering anything
  // new.
  bool loads = true;
  SetupEntries e;
  e.InitOnPort = [](platform::HWND, const std::string&, int32_t) { return 0; };
  e.LoadScript = [&](const std::string& file, const std::string& name) {
    calls.push_back("LoadScript " + file + " " + name);
    return loads;
  };
  RegisterSetupEntries("HHP8500", e);
  TfrmPinPadSetup dialog(services);
  // The three presses take these answers in order; nullopt stands for a cancelled file dialog.
  ui.openAnswers = {std::string("C:\\scripts\\PL_8500.bin"),
                    std::string("C:\\scripts\\PL_8500.bin"), std::nullopt};
  press(dialog, "HHP TT8500", "Load Script to Device...");
  loads = false;
  press(dialog, "HHP TT8500", "Load Script to Device...");
  press(dialog, "HHP TT8500", "Load Script to Device...");  // cancelled
  // The connection is closed after the failed load as well as after the good one, and the
  // cancelled press adds neither a call nor a box.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "LoadScript C:\\scripts\\PL_8500.bin AUTORUN", "HHP8500 Close",
                       "LoadScript C:\\scripts\\PL_8500.bin AUTORUN", "HHP8500 Close"}));
  EXPECT_EQ(texts(),
            (std::vector<std::string>{"Script loaded successfully", "Error loading script"}));
  ASSERT_EQ(ui.openRequests.size(), 3u);
  EXPECT_EQ(ui.openRequests[0].filter, "Script Files|*.bin");
  EXPECT_EQ(ui.openRequests[0].fileName, "PL_8500.bin");
  EXPECT_EQ(ui.openRequests[0].title, "Load Script File");
}

TEST_F(SetupPagesTest, TheLogoTemplateIsSavedAtItsDepthAndOpenedForEditing) {
  struct Case {
    const char* page;
    int depth;
  } cases[] = {
      {"WelchAllyn HHP 3100", 1}, {"HHP TT8810", 1}, {"HHP TT8500", 24}, {"HHP TT8501", 24}};
  // Writing this file makes C:\\edit exist. C:\\missing is deliberately not created, so saving
  // there fails.
  prefix.writeFile("C:\\edit\\readme.txt", "the folder the user saves into");
  for (const Case& c : cases) {
    const std::string file =
        std::string("C:\\edit\\") + (c.depth == 1 ? "mono" : "colour") + ".bmp";
    // Two pages share each file name, so the file from the page before must go; otherwise the
    // TT8810 could pass with the picture that the HHP 3100 saved.
    std::filesystem::remove(prefix.host(file));
    calls.clear();
    TfrmPinPadSetup dialog(services);
    ui.saveAsAnswers = {file, std::nullopt, std::string("C:\\missing\\Logo.bmp")};
    press(dialog, c.page, "&Edit Logo Template...");
    press(dialog, c.page, "&Edit Logo Template...");  // cancelled: nothing saved, nothing opened
    // Cleared after the cancelled press, so that the two boxes counted below both belong to the
    // third press, the second of them being the error.
    ui.messages.clear();
    press(dialog, c.page, "&Edit Logo Template...");  // a file that cannot be made is reported
    // Only the first press may reach ShellOpenFile: the cancelled one has no file and the failed
    // one has nothing to edit.
    EXPECT_EQ(calls, std::vector<std::string>{"open " + file}) << c.page;
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Cannot create file C:\\missing\\Logo.bmp");
    QImage saved(QString::fromStdString(prefix.host(file).string()));
    ASSERT_FALSE(saved.isNull()) << c.page;
    EXPECT_EQ(saved.size(), QSize(320, 240)) << c.page;
    // Only the question of one bit or more is compared, because QImage loads a 24-bit bitmap into
    // a 32-bit format and saved.depth() would not equal 24.
    EXPECT_EQ(c.depth == 1, saved.depth() == 1) << c.page << " depth " << saved.depth();
    EXPECT_EQ(ui.saveAsRequests.back().title, "Save Logo Template for Editing");
    EXPECT_EQ(ui.saveAsRequests.back().filter, "Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(ui.saveAsRequests.back().fileName, "Logo.bmp");
  }
}

TEST_F(SetupPagesTest, TheOposLogoOpensInTheModelsFormFolder) {
  TfrmPinPadSetup dialog(services);
  // No device is picked first: the folder must come from the page the button is on, here Ingenico
  // 6550, and not from the selection.
  press(dialog, "Ingenico 6550", "&Edit Logo Template...");
  const std::string folder = GetDataFolder() + "\\Keystrel\\Ingenico 6550";
  EXPECT_EQ(calls, std::vector<std::string>{"open " + folder + "\\logo.bmp"});
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "The Logo.bmp image will now load in the default bitmap editor.  \n\nThe image must "
            "be saved to the '" +
                folder +
                "' folder when complete.\n\nUse the 'Load Forms to "
                "Device...' option to load the logo to the device");
}

// An IP port the save refuses is reported, and the test still runs with what is stored.
TEST_F(SetupPagesTest, TheOposTestRunsAfterTheSaveWhateverItsResult) {
  platform::regWriteString(HKEY_LOCAL_MACHINE, std::string(kOposLineDisplayKey), "Port", "COM1");
  std::vector<std::string> pins;
  // A PIN entry that succeeds and fills the block. It records the card and amount, so the test can
  // tell whether the dialog went on from TestInit to the PIN prompt.
  services.PromptPIN = [&](platform::HWND, const std::string& card, const std::string& amount,
                           std::string* block, std::string*) {
    pins.push_back(card + " " + amount);
    *block = "0123456789ABCDEF";
    return 0;
  };
  int32_t init = 0;
  SetupEntries e;
  e.TestInit = [&](platform::HWND) {
    calls.push_back("TestInit");
    return init;
  };
  RegisterSetupEntries("OPOS", e);
  TfrmPinPadSetup dialog(services);
  pick(dialog, "Ingenico 6780");
  // 70000 is above the limit, so each press of the test button first shows the refusal of the save
  // and then goes on. The boxes from picking the device are dropped next.
  dialog.PageOf("Ingenico 6780")->ipPort->setText("70000");
  ui.messages.clear();
  press(dialog, "Ingenico 6780", "&Test...");
  // TestInit now answers 7, so the second press must stop before the PIN prompt; that is why calls
  // holds two entries and pins only one.
  init = 7;
  press(dialog, "Ingenico 6780", "&Test...");
  EXPECT_EQ(calls, (std::vector<std::string>{"TestInit", "TestInit"}));
  EXPECT_EQ(pins,
            std::vector<std::string>{DescrambleText("69420F140D68770E46545E0A594F7878") + " 1.23"});
  // Each entry of pins is the card, a space and the amount, so the first 16 characters are the
  // card number, which must pass the library's own check.
  EXPECT_TRUE(IsValidCardNumber(pins[0].substr(0, 16)));
  // Each press gives two boxes, the refused IP port and then the result of the test, which places
  // the error checked below at index 3.
  EXPECT_EQ(texts(),
            (std::vector<std::string>{
                "The IP Port number must be a positive integer value less than 65535", "Success!",
                "The IP Port number must be a positive integer value less than 65535",
                "Error:" + TranResultText(7)}));
  EXPECT_EQ(ui.messages[3].style & 0xF0, platform::kMbIconError);
}

TEST_F(SetupPagesTest, TheOposFormLoadAsksFirstAndReportsBothOutcomes) {
  bool stored = true;
  DriverEntries d;
  // Loading forms needs the device opened first, so Init is recorded ahead of
  // LoadAllFormsToDevice. Both outcomes are driven by stored, which the second entry captures by
  // reference.
  d.Init = [this](platform::HWND) {
    calls.push_back("OPOS Init");
    return 0;
  };
  RegisterDriverEntries("OPOS", d);
  SetupEntries e;
  e.LoadAllFormsToDevice = [&] {
    calls.push_back("LoadAllFormsToDevice");
    return stored;
  };
  RegisterSetupEntries("OPOS", e);
  TfrmPinPadSetup dialog(services);
  // Only one answer is queued, so the first press is declined. The later presses find the queue
  // empty, and the calls below show that they continue.
  ui.messageAnswers = {platform::kIdNo};
  press(dialog, "Ingenico 3070", "Load Forms to Device...");
  // Declining must stop the work before the device is opened, not just before the forms are sent.
  EXPECT_TRUE(calls.empty());
  press(dialog, "Ingenico 3070", "Load Forms to Device...");
  stored = false;
  press(dialog, "Ingenico 3070", "Load Forms to Device...");
  EXPECT_EQ(calls, (std::vector<std::string>{"OPOS Init", "LoadAllFormsToDevice", "OPOS Init",
                                             "LoadAllFormsToDevice"}));
  const std::string ask = "Loading all forms to the device may take several minutes.  Continue?";
  // Every press asks again, including the one after a completed load. The declined press adds only
  // the question, with no result box.
  EXPECT_EQ(texts(), (std::vector<std::string>{ask, ask, "All forms loaded successfully", ask,
                                               "Failed to load images"}));
  EXPECT_EQ(ui.messages[0].style, platform::kMbYesNo | platform::kMbIconQuestion);
}

TEST_F(SetupPagesTest, TheMxLogoChoiceChecksTheModelsSizeAndCopiesToTheDevicesFolder) {
  picture("C:\\pics\\320x240.jpg", 320, 240);
  picture("C:\\pics\\480x272.jpg", 480, 272);
  picture("C:\\pics\\320x234.jpg", 320, 234);
  prefix.writeFile("C:\\pics\\any.sbmp", "signed");
  // Each hint names the size of the chosen model, and the refusals use pictures that fit another
  // model: 320x240 suits the Mx 850 but not the 860 or 870, and 320x234 suits the 870 but not the
  // 880. The .sbmp has no readable size and is accepted without a size check.
  struct Case {
    int32_t type;
    const char* file;
    std::string hint;
    std::string outcome;
  } cases[] = {
      {kVeriFoneMx850, "C:\\pics\\320x240.jpg",
       "The logo file must be a .jpg file with a size of 320 x 240 pixels.",
       "Image selected.  Use \"Load Forms to Device\" to accept."},
      {kVeriFoneMx860, "C:\\pics\\480x272.jpg",
       "The logo file must be a .jpg file with a size of 480 x 272 pixels.",
       "Image selected.  Use \"Load Forms to Device\" to accept."},
      {kVeriFoneMx860, "C:\\pics\\320x240.jpg",
       "The logo file must be a .jpg file with a size of 480 x 272 pixels.",
       "Invalid image resolution.  The image must be 480x272"},
      {kVeriFoneMx860, "C:\\pics\\any.sbmp",
       "The logo file must be a .jpg file with a size of 480 x 272 pixels.",
       "Image selected.  Use \"Load Forms to Device\" to accept."},
      {kVeriFoneMx870, "C:\\pics\\320x240.jpg",
       "The logo file must be a .jpg file with a size of 320 x 234 pixels.",
       "Invalid image resolution.  The image must be 320x234"},
      {kVeriFoneMx880, "C:\\pics\\320x234.jpg",
       "The logo file must be a .jpg file with a size of 320 x 240 pixels.",
       "Invalid image resolution.  The image must be 320x240"},
  };
  for (const Case& c : cases) {
    const std::string name(DeviceDisplayName(c.type));
    const std::string target = GetDataFolder() + "\\Keystrel\\" + name + "\\logo.jpg";
    // The Mx 860 appears three times, first with an accepted picture. Without this removal its
    // copy would still be there when the next case checks that the refused 320x240 file was not
    // copied.
    std::filesystem::remove(prefix.host(target));
    // Set before the dialog is built, so that it finds the model under test as the configured
    // device from the start.
    configured = c.type;
    TfrmPinPadSetup dialog(services);
    pick(dialog, name);
    ui.messages.clear();
    ui.openRequests.clear();
    ui.openAnswers.push_back(std::string(c.file));
    press(dialog, name, "Se&lect Logo File...");
    EXPECT_EQ(texts(), (std::vector<std::string>{c.hint, c.outcome})) << name << " " << c.file;
    ASSERT_EQ(ui.openRequests.size(), 1u);
    EXPECT_EQ(ui.openRequests[0].filter, "JPEG|*.jpg");
    EXPECT_EQ(ui.openRequests[0].fileName, "");
    // Whether a copy is expected is read from the outcome text, so a new case must use wording
    // that begins the same way when it is accepted.
    const bool copied = c.outcome.starts_with("Image selected");
    EXPECT_EQ(std::filesystem::exists(prefix.host(target)), copied) << name << " " << c.file;
    if (copied) {
      // The contents must match byte for byte: the file is copied as it is and not encoded again,
      // which also holds for the .sbmp stored under the name logo.jpg.
      EXPECT_EQ(prefix.readFile(target), prefix.readFile(c.file));
    } else {
      EXPECT_EQ(ui.messages.back().title, "PIN Pad Setup");
    }
    dialog.btnCancelClick();
  }
}

TEST_F(SetupPagesTest, TheMxLogoAlreadyInPlaceOrNoneChosenCopiesNothing) {
  configured = kVeriFoneMx830;
  const std::string target = GetDataFolder() + "\\Keystrel\\VeriFone Mx 830\\logo.jpg";
  // The picture is placed at the target itself, so the choice below names the file that the copy
  // would overwrite.
  picture(target, 320, 240);
  const std::string before = prefix.readFile(target);
  TfrmPinPadSetup dialog(services);
  pick(dialog, "VeriFone Mx 830");
  std::string upper = target;
  // The same path in capitals must count as the same file. The cast to unsigned char is needed
  // because std::toupper is undefined for negative char values.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ui.openAnswers = {upper, std::nullopt};
  press(dialog, "VeriFone Mx 830", "Se&lect Logo File...");
  press(dialog, "VeriFone Mx 830", "Se&lect Logo File...");
  const std::string hint = "The logo file must be a .jpg file with a size of 320 x 240 pixels.";
  EXPECT_EQ(texts(), (std::vector<std::string>{hint, "This logo file was already selected.", hint,
                                               "Canceled."}));
  // Copying a file onto itself could empty or damage it, so the contents are compared as well as
  // the messages.
  EXPECT_EQ(prefix.readFile(target), before);

  // The JPEG choice leaves the logo dialog of the HHP pages as it was.
  press(dialog, "WelchAllyn HHP 3100", "&Load Default Logo...");
  EXPECT_EQ(ui.openRequests.back().filter, "Bitmaps|*.bmp");
  EXPECT_EQ(ui.openRequests.back().fileName, "logo.bmp");
}

TEST_F(SetupPagesTest, TheSC5000TestPassesThePortTextAndNoWindow) {
  std::vector<std::string> seen;
  SetupEntries e;
  // The window is recorded as a number so that the missing window shows as 0. Ports 1 to 9 succeed
  // and others answer 4.
  e.TestOnPort = [&](platform::HWND window, int32_t port) {
    seen.push_back(std::to_string(window) + "@" + std::to_string(port));
    return port >= 1 && port <= 9 ? 0 : 4;
  };
  RegisterSetupEntries("SC5000", e);
  TfrmPinPadSetup dialog(services);
  dialog.PageOf("VeriFone SC 5000 (Canadian Debit)")->port->setCurrentIndex(5);
  press(dialog, "VeriFone SC 5000 (Canadian Debit)", "Te&st...");
  // With no port selected this page still calls its entry, with port 0, and the failure comes from
  // the entry's answer 4. The HHP page in the earlier test stops before its entry instead.
  dialog.PageOf("VeriFone SC 5000 (Canadian Debit)")->port->setCurrentIndex(-1);
  press(dialog, "VeriFone SC 5000 (Canadian Debit)", "Te&st...");
  EXPECT_EQ(seen, (std::vector<std::string>{"0@6", "0@0"}));
  EXPECT_EQ(texts(),
            (std::vector<std::string>{"The test was successful",
                                      "The test was unsuccessful:  " + TranResultText(4)}));
}

TEST_F(SetupPagesTest, TheSlideShowButtonsOpenTheManagerForTheirTypeAndPort) {
  TfrmPinPadSetup dialog(services);
  // The first number recorded is the page's device type and the second its port. The HHP 3100 and
  // TT8810 pass list position plus one, so index 2 gives 3 and index 5 gives 6; the TT85xx pages
  // pass -1 and the Ingenico pages 0, without regard to a selection.
  dialog.PageOf("WelchAllyn HHP 3100")->port->setCurrentIndex(2);
  press(dialog, "WelchAllyn HHP 3100", "Slide Show...");
  dialog.PageOf("HHP TT8810")->port->setCurrentIndex(5);
  press(dialog, "HHP TT8810", "Slide Show...");
  press(dialog, "HHP TT8500", "Slide Show...");
  press(dialog, "HHP TT8501", "Slide Show...");
  press(dialog, "Ingenico 6780", "Slide Show...");
  press(dialog, "Ingenico 6550", "Slide Show...");
  EXPECT_EQ(calls,
            (std::vector<std::string>{"RunSlideShowManager 2 3", "RunSlideShowManager 4 6",
                                      "RunSlideShowManager 6 -1", "RunSlideShowManager 7 -1",
                                      "RunSlideShowManager 8 0", "RunSlideShowManager 9 0"}));
  // The MagTek pages offer only the test.
  for (const char* caption : {"Se&lect Logo File...", "Slide Show...", "Load Forms to Device..."}) {
    // A button that is absent is told apart from one that is disabled: these must exist on the
    // page and be greyed out.
    ASSERT_NE(dialog.ButtonOf("MagTek IPAD SC", caption), nullptr) << caption;
    EXPECT_FALSE(dialog.ButtonOf("MagTek IPAD SC", caption)->isEnabled()) << caption;
  }
  EXPECT_TRUE(dialog.ButtonOf("MagTek DynaPro SC", "&Test...")->isEnabled());
}

// What a page opened is closed with the window, whatever device is configured, so no pad stays
// open behind a closed dialog.
TEST_F(SetupPagesTest, WhatAPageOpenedIsClosedWithTheWindowWhateverIsConfigured) {
  prefix.writeFile("C:\\scripts\\PL_8500.bin", "script");
  // The four ways a connection can lose its page: the window is cancelled, accepted or destroyed
  // outright, or another device is picked while it stays open.
  enum class Close { Cancel, Ok, Pick, Destroy };
  // The TT8500's close clears DeviceInitialized; the OPOS close answers 6 and leaves it set, so
  // PINDevice_Close follows and the dialog clears it.
  const std::vector<std::string> hhpCloses = {"HHP8500 Close"},
                                 oposCloses = {"OPOS Close", "PINDevice_Close"};
  struct Case {
    const char* page;
    const char* button;
    const char* family;
    Close how;
    std::vector<std::string> closes;
  } cases[] = {
      {"HHP TT8500", "Load Script to Device...", "HHP8500", Close::Cancel, hhpCloses},
      {"Ingenico 6780", "&Test...", "OPOS", Close::Ok, oposCloses},
      {"Ingenico 3070", "Load Forms to Device...", "OPOS", Close::Pick, oposCloses},
      {"Ingenico 6550", "&Test...", "OPOS", Close::Destroy, oposCloses},
  };
  for (const Case& c : cases) {
    // The stored device belongs to none of the cases, so a close that went by the configured
    // device would miss the family that was actually opened.
    WriteConfiguredDeviceName("VeriFone Mx 850");
    calls.clear();
    for (const char* f : {"HHP8500", "OPOS"}) RecordClose(f);
    // Plays a successful open by recording it and setting DeviceInitialized, the flag that the
    // closes are checked against.
    auto open = [this](const char* what) {
      calls.push_back(what);
      Library().DeviceInitialized = true;
    };
    SetupEntries hhp;
    hhp.InitOnPort = [&](platform::HWND, const std::string&, int32_t) {
      open("InitOnPort");
      return 0;
    };
    hhp.LoadScript = [](const std::string&, const std::string&) { return true; };
    RegisterSetupEntries("HHP8500", hhp);
    SetupEntries opos;
    opos.TestInit = [&](platform::HWND) {
      open("TestInit");
      return 0;
    };
    opos.LoadAllFormsToDevice = [] { return true; };
    RegisterSetupEntries("OPOS", opos);
    DriverEntries oposDrivers;
    oposDrivers.Init = [&](platform::HWND) {
      open("OPOS Init");
      return 0;
    };
    // This close fails with 6 and leaves DeviceInitialized set, so the dialog has to fall back on
    // the CloseDevice service, recorded as PINDevice_Close, and clear the flag itself.
    oposDrivers.Close = [this](platform::HWND) {
      calls.push_back("OPOS Close");
      return 6;
    };
    RegisterDriverEntries("OPOS", oposDrivers);
    // The Ingenico test button goes on to a PIN prompt after TestInit, so the service must be in
    // place before the dialog is built.
    services.PromptPIN = [](platform::HWND, const std::string&, const std::string&, std::string*,
                            std::string*) { return 0; };
    {
      // Held by pointer so that the Destroy case can end the window at a chosen moment, before the
      // checks that follow.
      auto dialog = std::make_unique<TfrmPinPadSetup>(services);
      // Assigned and not appended, because the Ingenico cases open no file dialog and would leave
      // their answer queued for the next case.
      ui.openAnswers = {std::string("C:\\scripts\\PL_8500.bin")};
      press(*dialog, c.page, c.button);
      // The script button closes its own connection, which clears the flag, so it is set again to
      // leave something for the window to close.
      if (std::string(c.family) == "HHP8500")
        Library().DeviceInitialized = true;  // a close that left it set
      // Remembers where the button's own calls end, so that only those made by closing or picking
      // are compared.
      const std::size_t before = calls.size();
      switch (c.how) {
        case Close::Cancel: dialog->btnCancelClick(); break;
        case Close::Ok: dialog->btnOKClick(); break;
        case Close::Pick: pick(*dialog, "HHP TT8810"); break;
        case Close::Destroy: dialog.reset(); break;
      }
      const std::vector<std::string> after(calls.begin() + before, calls.end());
      EXPECT_EQ(after, c.closes) << c.page << " " << c.button;
      EXPECT_FALSE(Library().DeviceInitialized) << c.page << " " << c.button;
      // Emptied while the dialog may still exist. Except in the Destroy case, the window is
      // destroyed at the end of this block, and a second close then would land in the empty list.
      calls.clear();
    }
    EXPECT_TRUE(calls.empty()) << "closed twice: "
                               << c.page;  // nothing left to close at destruction
  }
}

}  // namespace
