// The TT8810 in the set-up dialog and the slide-show image manager, offscreen: the logo load
// with its size check, the text-entry test, the logo template, and the pad's slide images, each
// on the page's port and closed again afterwards.
#include "pinpad/hhp/tt8810/tt8810_setup.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "components/padcom8800/pad_library.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "pinpad/hhp/tt8810/tt8810_driver_fixture.h"
#include "pinpad/hhp/tt8810/tt8810_status_form.h"

namespace pinpad::tt8810 {
namespace {

using pinpad_test::BoxTexts;
using pinpad_test::Pick;
using pinpad_test::Press;
using Names = std::vector<std::string>;

// Each test runs with the pad's set-up page and slide-image device registered, so the dialogs find
// them by the device type as they would in use.
class TT8810Setup : public TT8810Test {
 protected:
  void SetUp() override {
    TT8810Test::SetUp();
    RegisterSetupPage(kHHPTT8810, TT8810SetupPage());
    RegisterSlideImageDevice(kHHPTT8810, TT8810SlideImages());
    Install();
  }
  // Empty entries replace both registrations, so a later test does not meet this pad's callbacks.
  void TearDown() override {
    RegisterSetupPage(kHHPTT8810, {});
    RegisterSlideImageDevice(kHHPTT8810, {});
    TT8810Test::TearDown();
  }
  // Takes the bare file name and returns the C: path that the code under test expects. The file is
  // first created empty under that path; the picture is then saved over it through the host path,
  // because QImage knows nothing of the test's prefix.
  std::string Bitmap(const std::string& name, int width, int height) {
    const std::string path = "C:\\logos\\" + name;
    prefix_.writeFile(path, "");
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(image.save(QString::fromStdString(prefix_.host(path).string()), "BMP"));
    return path;
  }
  // The pad was switched off and the window and library are gone.
  void ExpectClosed() {
    // The log must hold exactly one switch-off, so a test that checks this more than once has to
    // clear the log in between.
    EXPECT_EQ(stand().calls("pad8800Off").size(), 1u);
    EXPECT_EQ(frmHHP8810Status, nullptr);
    EXPECT_EQ(padcom::HeldPadLibrary(0), nullptr);
    EXPECT_FALSE(Library().DeviceInitialized);
  }
};

TEST_F(TT8810Setup, ALogoOfTheScreensSizeIsStoredAnyOtherRefused) {
  // The wrong size is refused before the logo call is reached, but the pad has been opened by then
  // and must still be closed.
  EXPECT_EQ(HHP8810_LoadLogo(0, Bitmap("big.bmp", 640, 480), 3), 4);
  EXPECT_EQ(BoxTexts(ui_), Names{"Invalid image resolution.  The image must be 320x240"});
  EXPECT_EQ(ui_.messages.front().title, "PIN Pad Setup");
  EXPECT_TRUE(stand().calls("pad8800SetLogoBmpFile").empty());
  ExpectClosed();

  // Log and messages start afresh, so the counts below belong to the second load alone.
  stand().clearLog();
  ui_.messages.clear();
  // A colour picture is taken: this pad sets no condition on the depth.
  EXPECT_EQ(HHP8810_LoadLogo(0, Bitmap("logo.bmp", 320, 240), 3), 0);
  EXPECT_TRUE(ui_.messages.empty());
  ASSERT_EQ(stand().calls("pad8800SetLogoBmpFile").size(), 1u);
  EXPECT_EQ(stand().calls("pad8800SetPort"), Names{"pad8800SetPort\t3\t-> 1"});
  ExpectClosed();

  // A refusal by the pad gives the same result, 4, as a picture of the wrong size.
  stand().script({"logo\t0"});
  EXPECT_EQ(HHP8810_LoadLogo(0, Bitmap("logo.bmp", 320, 240), 3), 4) << "the pad refused it";
}

TEST_F(TT8810Setup, ThePageTestsLoadsAndEditsOnItsPort) {
  SetupDialogServices services;
  // The service callbacks below hold references to these two lists, which is why they are declared
  // before the dialog and outlive it.
  std::vector<std::string> opened;
  std::vector<std::pair<int32_t, int32_t>> managers;
  services.GetConfiguredDevice = [] { return int32_t{kHHPTT8810}; };
  services.ShellOpenFile = [&](const std::string& f) { opened.push_back(f); };
  // Only the device type and the port are recorded here; the manager itself is tested separately
  // below.
  services.RunSlideShowManager = [&](int32_t t, int32_t p) { managers.push_back({t, p}); };
  TfrmPinPadSetup dialog(services);
  Pick(dialog, "HHP TT8810");
  TfrmPinPadSetup::Page* page = dialog.PageOf("HHP TT8810");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->port->currentText(), "3");

  stand().script({"text\tHELLO"});
  Press(dialog, "HHP TT8810", "&Test...");
  // The answer is queued before the press, because the action asks for its file while the press is
  // being handled.
  ui_.openAnswers = {Bitmap("logo.bmp", 320, 240)};
  Press(dialog, "HHP TT8810", "&Load Default Logo...");
  ui_.saveAsAnswers = {std::string("C:\\logos\\Template.bmp")};
  Press(dialog, "HHP TT8810", "&Edit Logo Template...");
  Press(dialog, "HHP TT8810", "Slide Show...");
  // The size is asserted because the boxes are read by index next.
  ASSERT_GE(BoxTexts(ui_).size(), 2u);
  EXPECT_EQ(BoxTexts(ui_)[0], "The test was successful. \n\nText returned from device:  'HELLO'");
  EXPECT_EQ(BoxTexts(ui_)[1], "Logo loaded successfully");
  EXPECT_EQ(opened, Names{"C:\\logos\\Template.bmp"});
  const QImage templ(QString::fromStdString(prefix_.host("C:\\logos\\Template.bmp").string()));
  // The template handed to the opener is a one-bit picture of the display's size, whereas the logo
  // load also takes colour.
  EXPECT_EQ(templ.size(), QSize(320, 240));
  EXPECT_EQ(templ.depth(), 1);
  EXPECT_EQ(managers, (std::vector<std::pair<int32_t, int32_t>>{{kHHPTT8810, 3}}));
  EXPECT_EQ(frmHHP8810Status, nullptr) << "each action closed the pad again";

  // A pad that does not connect: the test says why.
  ui_.messages.clear();
  // The messages were cleared first, so the failure text must be the only box this press raises.
  stand().script({"connect\t0"});
  Press(dialog, "HHP TT8810", "&Test...");
  EXPECT_EQ(BoxTexts(ui_), Names{"The test was unsuccessful:  Device initialization error"});
}

TEST_F(TT8810Setup, TheSlideShowManagerKeepsThePadsImages) {
  const std::string slide = Bitmap("slide.bmp", 320, 240);
  {
    TfrmSlideShow form(kHHPTT8810, 3);
    form.show();
    // The test runs no event loop, so events posted to the form are delivered by hand.
    QCoreApplication::sendPostedEvents(&form);  // the list loads once shown
    EXPECT_EQ(form.lbImages->count(), 0);
    EXPECT_EQ(form.lblMemory->text().toStdString(), "512 KB");
    // The same file is added twice and must be stored as two images with numbers of their own.
    ui_.openAnswers = {slide, slide};
    form.btnAddClick();
    form.btnAddClick();
    ASSERT_EQ(form.lbImages->count(), 2);
    EXPECT_EQ(form.lbImages->item(1)->text(), "Image - 2");
    EXPECT_EQ(stand().calls("pad8800MemLoadBitmapFile").size(), 2u);
    // Row 1 holds image 2, so the display and delete calls below must carry the image's number and
    // not the row.
    form.lbImages->setCurrentRow(1);
    stand().clearLog();
    form.btnDisplayClick();
    EXPECT_EQ(stand().calls("pad8800DisplayObject"), Names{"pad8800DisplayObject\t2\t0,0\t-> 1"});
    // This Yes answers the question that comes up before the image is deleted.
    ui_.messageAnswers = {platform::kIdYes};
    form.btnDeleteClick();
    EXPECT_EQ(form.lbImages->count(), 1);
    EXPECT_EQ(stand().calls("pad8800MemDelete"), Names{"pad8800MemDelete\t2\t-> 1"});
    form.btnOKClick();
  }
  // The check waits until the form has been destroyed with its block. The log was cleared before
  // the image was displayed, so the one switch-off it must hold comes from closing the manager.
  ExpectClosed();
}

}  // namespace
}  // namespace pinpad::tt8810
