// The TT8500 and TT8501 in the set-up dialog and the slide-show image manager, offscreen: the
// yes/no test, the logo and the device script on the page's connection (closed again after
// each), and the slides stored on the pad with their marks in the registry.
#include "pinpad/hhp/tt8500/tt8500_setup.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "pinpad/hhp/tt8500/hhp_script_interface.h"
#include "pinpad/hhp/tt8500/tt8500_driver_fixture.h"
#include "pinpad/hhp/tt8500/tt8500_status_form.h"

namespace pinpad::tt8500 {
namespace {

using pinpad_test::BoxTexts;
using pinpad_test::Pick;
using pinpad_test::Press;
using Names = std::vector<std::string>;

constexpr const char* kSlideKey = "SOFTWARE\\Keystrel\\HHP TT8500\\SlideShowObjects";

// Registers both models' pages and slide-image functions around each test, on top of the base
// fixture's server and settings. The registrations are global, so TearDown replaces them with
// empty ones before the base fixture is taken down.
class TT8500Setup : public TT8500Test {
 protected:
  void SetUp() override {
    TT8500Test::SetUp();
    for (bool tt8501 : {false, true}) {
      RegisterSetupPage(tt8501 ? kHHPTT8501 : kHHPTT8500, TT8500SetupPage(tt8501));
      RegisterSlideImageDevice(tt8501 ? kHHPTT8501 : kHHPTT8500, TT8500SlideImages(tt8501));
    }
  }
  void TearDown() override {
    for (int32_t type : {kHHPTT8500, kHHPTT8501}) {
      RegisterSetupPage(type, {});
      RegisterSlideImageDevice(type, {});
    }
    TT8500Test::TearDown();
  }
  // Writes a white picture under the given name and returns its path as the program sees it. The
  // content is BMP whatever the extension, so "logo.jpg" is refused for its name alone and
  // "logo.sbmp" needs no real signature. If the picture can't be saved, the file holds text that
  // no image reader accepts.
  std::string File(const std::string& name, int width = 320, int height = 240) {
    const std::string path = "C:\\pad\\" + name;
    prefix_.writeFile(path, "");
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!image.save(QString::fromStdString(prefix_.host(path).string()), "BMP"))
      prefix_.writeFile(path, "not a bitmap");
    return path;
  }
  // The TT8500's window is checked for the TT8501's page too, since the page actions of both
  // models connect through the TT8500's functions.
  void ExpectClosed() {
    EXPECT_EQ(CurrentScriptInterface(), nullptr);
    EXPECT_EQ(frmHHP8500Status, nullptr);
  }
};

TEST_F(TT8500Setup, ThePageTestsOnItsConnectionAndClosesAgain) {
  SetupDialogServices services;
  services.GetConfiguredDevice = [] { return int32_t{kHHPTT8501}; };
  TfrmPinPadSetup dialog(services);
  Pick(dialog, "HHP TT8501");
  TfrmPinPadSetup::Page* page = dialog.PageOf("HHP TT8501");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->comType, nullptr);
  EXPECT_EQ(page->comType->currentText(), "USB");
  EXPECT_FALSE(page->port->isEnabled()) << "USB needs no port";
  // Changing the text runs the page's ComTypeChanged, which enables the port again; the test then
  // picks port 6 without saving anything.
  page->comType->setCurrentText("Serial");
  EXPECT_TRUE(page->port->isEnabled());
  page->port->setCurrentText("6");

  // The pad's scripted reply: the dialog ended with 1 and the answer was N, which must come out as
  // "No" in the box.
  server_.script({"padYesNo\t0\tDIALOGRESULT=1\tYESNO=N"});
  Press(dialog, "HHP TT8501", "&Test...");
  EXPECT_EQ(BoxTexts(ui_), Names{"The test was successful. \n\nSelected :  No"});
  // Port 6 proves that the page's unsaved value was used.
  EXPECT_EQ(server_.calls("OpenPort"), Names{"OpenPort\t6\t38400\t-> 1"});
  EXPECT_EQ(
      server_.calls("SetTextVar")[0].rfind("SetTextVar\t\"YESNOTEXT1\"\t\"Honeywell 8501 Test.", 0),
      0u);
  ExpectClosed();

  ui_.messages.clear();
  // The port now fails to open. The box must give the connect message alone, and the window and
  // interface must still be gone, as the close also runs after a failed connect.
  server_.script({"OpenPort\t0"});
  Press(dialog, "HHP TT8501", "&Test...");
  EXPECT_EQ(BoxTexts(ui_), Names{"Unable to initialize and connect to device"});
  ExpectClosed();
}

// Lists the connection types a page offers, in their order in the combo box.
std::vector<std::string> Offered(TfrmPinPadSetup& dialog, const std::string& page) {
  std::vector<std::string> out;
  QComboBox* types = dialog.PageOf(page)->comType;
  for (int i = 0; i < types->count(); ++i) out.push_back(types->itemText(i).toStdString());
  return out;
}

TEST_F(TT8500Setup, USBIsOfferedOnlyWithItsScriptServerRegistered) {
  SetupDialogServices services;
  services.GetConfiguredDevice = [] { return int32_t{kHHPTT8501}; };
  {
    TfrmPinPadSetup dialog(services);
    EXPECT_EQ(Offered(dialog, "HHP TT8500"), (Names{"Serial", "USB"}));
    EXPECT_EQ(Offered(dialog, "HHP TT8501"), (Names{"Serial", "USB"}));
    // Cancelled, so this first dialog leaves the stored USB connection as it was for the second.
    dialog.btnCancelClick();
  }

  // The serial server stays; the USB server's class is gone.
  ASSERT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "ScriptIfaceUSB.ScriptInterfaceUSB"), ERROR_SUCCESS);
  ASSERT_TRUE(platform::regKeyExists(HKEY_CLASSES_ROOT, "ScriptIface.ScriptInterface"));
  // A new dialog is needed, because the server's registration is looked up while a page is built
  // and not again afterwards.
  TfrmPinPadSetup dialog(services);
  for (const char* page : {"HHP TT8500", "HHP TT8501"})
    EXPECT_EQ(Offered(dialog, page), Names{"Serial"}) << page;
  EXPECT_FALSE(platform::regKeyExists(HKEY_CLASSES_ROOT, "ScriptIfaceUSB.ScriptInterfaceUSB"))
      << "asking creates nothing";

  // The TT8501 stored on USB shows the serial connection, its port usable, and OK stores it.
  Pick(dialog, "HHP TT8501");
  TfrmPinPadSetup::Page* page = dialog.PageOf("HHP TT8501");
  EXPECT_EQ(page->comType->currentText(), "Serial");
  EXPECT_TRUE(page->port->isEnabled());
  dialog.btnOKClick();
  // Port and type start at values the checks below reject, so a match can only come from the
  // stored settings.
  int32_t port = 0;
  std::string type;
  ASSERT_TRUE(ReadTT8501Settings(port, type));
  EXPECT_EQ(type, "Serial");
  EXPECT_EQ(port, 4);
}

TEST_F(TT8500Setup, LogoAndScriptAreLoadedOnThePagesConnection) {
  SetupDialogServices services;
  services.GetConfiguredDevice = [] { return int32_t{kHHPTT8500}; };
  TfrmPinPadSetup dialog(services);
  Pick(dialog, "HHP TT8500");
  // One file chosen on one page: the boxes expected, and how many times a bitmap may reach the
  // server. A refused file has 0, because the check comes before the connect.
  struct Case {
    const char* page;
    std::string file;
    Names boxes;
    size_t stored;
  } cases[] = {
      {"HHP TT8500",
       File("big.bmp", 640, 480),
       {"Invalid image size.  A bitmap with 320x240 dimensions is required."},
       0},
      {"HHP TT8500", File("logo.jpg"), {"Invalid image type.  A bitmap image is required."}, 0},
      {"HHP TT8501", File("logo.bmp"), {"Invalid image type.  A .sbmp file is required."}, 0},
      {"HHP TT8500", File("logo.bmp"), {"Logo loaded successfully"}, 1},
      {"HHP TT8501", File("logo.sbmp"), {"Logo loaded successfully"}, 1},
  };
  // Messages and server log are cleared for each case, so the counts belong to that file alone.
  for (const Case& c : cases) {
    Pick(dialog, c.page);
    ui_.messages.clear();
    server_.clearLog();
    ui_.openAnswers = {c.file};
    Press(dialog, c.page, "&Load Default Logo...");
    EXPECT_EQ(BoxTexts(ui_), c.boxes) << c.file;
    const auto stored = server_.calls("LoadMemBitmap");
    ASSERT_EQ(stored.size(), c.stored) << c.file;
    if (c.stored) {
      // The logo is object 100, outside the low numbers the slides get.
      EXPECT_EQ(stored[0].rfind("LoadMemBitmap\t100\t1\t", 0), 0u) << stored[0];
    }
    // Holds for refused files as well, which must not have opened anything.
    ExpectClosed();
  }

  prefix_.writeFile("C:\\pad\\PL_8500.bin", "script");
  ui_.messages.clear();
  server_.clearLog();
  ui_.openAnswers = {std::string("C:\\pad\\PL_8500.bin")};
  Press(dialog, "HHP TT8500", "Load Script to Device...");
  EXPECT_EQ(BoxTexts(ui_), Names{"Script loaded successfully"});
  ASSERT_EQ(server_.calls("LoadScript").size(), 1u);
  // The script has to be stored under this name, whatever the chosen file is called.
  EXPECT_NE(server_.calls("LoadScript")[0].find("\"AUTORUN\""), std::string::npos);
  ExpectClosed();
}

// Follows one slide through adding, displaying and deleting in the manager, checking at each step
// the list, the server calls and the mark in the registry.
TEST_F(TT8500Setup, TheManagerKeepsTheSlidesOnThePadAndMarksThemForBothModels) {
  // The manager has no page values to connect on, so the pad must be configured first.
  Configure("HHP TT8501");
  const std::string slide = File("slide.bmp");
  {
    TfrmSlideShow form(kHHPTT8501, -1);
    form.show();
    QCoreApplication::sendPostedEvents(&form);  // the list loads once shown
    EXPECT_EQ(form.lbImages->count(), 0);
    EXPECT_EQ(form.lblMemory->text().toStdString(), "N/A");
    // The queued answer stands for the user's choice in the file dialog. The first slide gets
    // number 1, seen in the list text, the server call and the registry value.
    ui_.openAnswers = {slide};
    form.btnAddClick();
    ASSERT_EQ(form.lbImages->count(), 1);
    EXPECT_EQ(form.lbImages->item(0)->text(), "Image - 1");
    EXPECT_EQ(server_.calls("LoadMemBitmap").back().rfind("LoadMemBitmap\t1\t1\t", 0), 0u);
    // The mark is kept under the TT8500's key for both models.
    EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, kSlideKey, "ID 1"), 1u);
    // A row must be current, as display and delete are asked of the selected image.
    form.lbImages->setCurrentRow(0);
    server_.clearLog();
    form.btnDisplayClick();
    // The order counts: the script goes to its start label first, then the picture is drawn.
    EXPECT_EQ(Calls(), (Names{"GotoLabel\t\"padStart\"\t-> 1", "DisplayObject\t1\t0,0\t-> 1"}));
    // Deleting asks for confirmation, answered here with Yes.
    ui_.messageAnswers = {platform::kIdYes};
    form.btnDeleteClick();
    EXPECT_EQ(form.lbImages->count(), 0);
    // An empty optional means the value is gone, not merely set to 0.
    EXPECT_FALSE(platform::regReadDword(HKEY_CURRENT_USER, kSlideKey, "ID 1").has_value());
    form.btnOKClick();
  }
}

}  // namespace
}  // namespace pinpad::tt8500
