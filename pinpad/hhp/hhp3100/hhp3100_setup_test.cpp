// The HHP 3100 in the set-up dialog and the slide-show image manager, offscreen: the logo load
// with its picture checks, the test prompt, the logo template, and the pad's slide images, each
// on the page's port and closed again afterwards.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "pinpad/hhp/hhp3100/hhp3100_driver.h"
#include "pinpad/hhp/hhp3100/hhp3100_setup_page.h"
#include "pinpad/hhp/hhp3100/hhp3100_slides.h"
#include "pinpad/hhp/hhp3100/hhp_test_fixture.h"
#include "pinpad/penware/commands/pw_connect.h"
#include "pinpad/penware/display/pw_display.h"
#include "platform/ui_services.h"

namespace hhp_test {
namespace {

using namespace pinpad;
using namespace pinpad::hhp;
using pinpad_test::BoxTexts;
using pinpad_test::Pick;
using pinpad_test::Press;
using Names = std::vector<std::string>;

// Registers the driver, the set-up page and the slide images, then plugs in one pad and writes
// port 3 to its settings. The pad is not initialised here: the calls under test open the
// connection themselves, which is why their closing can be checked.
class HHP3100Setup : public PadFixture {
 protected:
  void SetUp() override {
    RegisterDriverEntries("HHP3100", HHP3100DriverEntries());
    RegisterSetupPage(kWelchAllynHHP3100, HHP3100SetupPage());
    RegisterSlideImageDevice(kWelchAllynHHP3100, HHP3100SlideImages());
    Plug(HHP3100Pad(), "WelchAllyn HHP 3100");
    WriteHHP3100Settings("3");
  }
  // The page and the slide device are replaced by empty ones, so a later test in the same process
  // does not find them; the base class cleans up last.
  void TearDown() override {
    RegisterSetupPage(kWelchAllynHHP3100, {});
    RegisterSlideImageDevice(kWelchAllynHHP3100, {});
    PadFixture::TearDown();
  }
  // A bitmap at a Windows path in the prefix: monochrome or in colour.
  std::string Bitmap(const std::string& name, int width, int height, bool mono) {
    const std::string path = "C:\\logos\\" + name;
    // The empty file puts the path into the prefix; the image is then saved over it through the
    // host path.
    prefix.writeFile(path, "");
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Draws a black diagonal that starts again at the top when it reaches the bottom: at 640 x
    // 480, column 500 is black in row 20.
    for (int x = 0; x < width; ++x) image.setPixelColor(x, x % height, Qt::black);
    // Both kinds of bitmap show the same black and white picture, so a refusal of the colour one
    // can only come from its depth, not from its content.
    if (mono) image = image.convertToFormat(QImage::Format_Mono);
    EXPECT_TRUE(image.save(QString::fromStdString(prefix.host(path).string()), "BMP"));
    return path;
  }
  // The pad's connection is closed again.
  void ExpectClosed() {
    EXPECT_FALSE(penware::PwConnected());
    EXPECT_TRUE(Received(0x1000)) << "the pad heard its close";
  }
};

// A refused picture gives result 4, one warning box for each check it fails and no 0x32F2 command,
// and the connection is closed all the same. The third case fails both checks and so expects both
// boxes, resolution first.
TEST_F(HHP3100Setup, ALogoIsCheckedThenStoredAsTheIdleImage) {
  struct Case {
    int width, height;
    bool mono;
    Names boxes;
  } cases[] = {
      {640, 480, true, {"Invalid image resolution.  The image must be 320x240"}},
      {320, 240, false, {"Invalid color depth.  The image must be monochrome"}},
      {640,
       480,
       false,
       {"Invalid image resolution.  The image must be 320x240",
        "Invalid color depth.  The image must be monochrome"}},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    const std::string file = Bitmap("refused.bmp", c.width, c.height, c.mono);
    EXPECT_EQ(HHP3100_LoadLogo(0, file, 3), 4);
    EXPECT_EQ(BoxTexts(ui), c.boxes);
    EXPECT_EQ(ui.messages.front().title, "PIN Pad Setup");
    EXPECT_EQ(ui.messages.front().style & platform::kMbIconWarning, platform::kMbIconWarning);
    EXPECT_TRUE(With(0x32F2).empty());
    ExpectClosed();
    // Without this, the 0x1000 of one case would satisfy the close check of the next.
    pad().clearRecords();
  }
  ui.messages.clear();
  EXPECT_EQ(HHP3100_LoadLogo(0, Bitmap("logo.bmp", 320, 240, true), 3), 0);
  EXPECT_TRUE(ui.messages.empty());
  const auto idle = With(0x32F2);
  ASSERT_EQ(idle.size(), 1u);
  // Width and height are little-endian: 40 01 is 0x0140 = 320 and F0 00 is 0x00F0 = 240. The
  // explicit length keeps the last zero byte, which a plain literal would lose.
  EXPECT_EQ(idle[0].payload.substr(0, 4), std::string("\x40\x01\xF0\x00", 4));  // 320 x 240
  ExpectClosed();
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(HHP3100Setup, ALogoNeedsThePadAndAPicture) {
  // Nothing is plugged in at port 5, which gives result 7; a picture that does not exist throws
  // instead of giving a result.
  EXPECT_EQ(HHP3100_LoadLogo(0, Bitmap("logo.bmp", 320, 240, true), 5), 7);
  EXPECT_THROW(HHP3100_LoadLogo(0, "C:\\logos\\missing.bmp", 3), KeystrelError);
  EXPECT_FALSE(penware::PwConnected()) << "closed also after the error";
}

TEST_F(HHP3100Setup, TheTestPromptReadsTheTextAndClosesThePad) {
  // With another device configured, the prompt can reach this pad only through the port passed to
  // the call.
  WriteConfiguredDeviceName("VeriFone Mx 850");  // whatever is configured
  pad().setEntry("HELLO");
  std::string text = "old";
  EXPECT_EQ(HHP3100_TestPrompt(0, "Test - Enter text", &text, 3), 0);
  EXPECT_EQ(text, "HELLO");
  const auto entry = With(0x6080);
  ASSERT_EQ(entry.size(), 1u);
  EXPECT_NE(entry[0].payload.find("Test - Enter text"), std::string::npos);
  ExpectClosed();

  pad().setEntry(std::nullopt);  // the customer cancels on the pad
  // The text still holds HELLO from the first prompt; a cancel gives result 3 and must empty it,
  // so that an old answer is not taken for a new one.
  EXPECT_EQ(HHP3100_TestPrompt(0, "Test - Enter text", &text, 3), 3);
  EXPECT_EQ(text, "");
  EXPECT_EQ(HHP3100_TestPrompt(0, "Test - Enter text", &text, 6), 7);  // no pad there
}

// Presses the page's four buttons in turn. The shell and the slide-show manager are replaced by
// recorders, so the test can see which file and which device and port they were given.
TEST_F(HHP3100Setup, ThePageTestsLoadsAndEditsOnItsPort) {
  SetupDialogServices services;
  std::vector<std::string> opened;
  std::vector<std::pair<int32_t, int32_t>> managers;
  services.GetConfiguredDevice = [] { return int32_t{kWelchAllynHHP3100}; };
  services.ShellOpenFile = [&](const std::string& f) { opened.push_back(f); };
  services.RunSlideShowManager = [&](int32_t t, int32_t p) { managers.push_back({t, p}); };
  TfrmPinPadSetup dialog(services);
  Pick(dialog, "WelchAllyn HHP 3100");
  TfrmPinPadSetup::Page* page = dialog.PageOf("WelchAllyn HHP 3100");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->port->currentText(), "3");

  pad().setEntry("ABC");
  Press(dialog, "WelchAllyn HHP 3100", "&Test...");
  const std::string logo = Bitmap("logo.bmp", 320, 240, true);
  // File dialogs are answered from these lists while the click is handled, so an answer has to be
  // in place before its button is pressed.
  ui.openAnswers = {logo};
  Press(dialog, "WelchAllyn HHP 3100", "&Load Default Logo...");
  ui.saveAsAnswers = {std::string("C:\\logos\\Template.bmp")};
  Press(dialog, "WelchAllyn HHP 3100", "&Edit Logo Template...");
  Press(dialog, "WelchAllyn HHP 3100", "Slide Show...");
  // The boxes come in the order of the presses; the template and slide-show buttons are checked
  // through the opened file and the recorded manager call.
  EXPECT_EQ(BoxTexts(ui).at(0), "The test was successful. \n\nText returned from device:  'ABC'");
  EXPECT_EQ(BoxTexts(ui).at(1), "Logo loaded successfully");
  EXPECT_EQ(opened, Names{"C:\\logos\\Template.bmp"});
  const QImage templ(QString::fromStdString(prefix.host("C:\\logos\\Template.bmp").string()));
  // The template has the size and depth that the logo load insists on, so an edited copy that
  // keeps both can be loaded.
  EXPECT_EQ(templ.size(), QSize(320, 240));
  EXPECT_EQ(templ.depth(), 1);
  EXPECT_EQ(managers, (std::vector<std::pair<int32_t, int32_t>>{{kWelchAllynHHP3100, 3}}));

  // With no pad on the page's port the test says why.
  ui.messages.clear();
  // The page reads its port at each click, so changing the box is enough to send the next test
  // elsewhere.
  page->port->setCurrentText("5");
  Press(dialog, "WelchAllyn HHP 3100", "&Test...");
  EXPECT_EQ(BoxTexts(ui), Names{"The test was unsuccessful:  Device initialization error"});
}

TEST_F(HHP3100Setup, TheSlideShowManagerKeepsThePadsImages) {
  const std::string slide = Bitmap("slide.bmp", 320, 240, true);
  {
    TfrmSlideShow form(kWelchAllynHHP3100, 3);
    form.show();
    QCoreApplication::sendPostedEvents(&form);  // the list loads once shown
    EXPECT_EQ(form.lbImages->count(), 0);
    EXPECT_EQ(form.lblMemory->text().toStdString(), "30000 KB");
    // Each add uses up one answer; the same file added twice must still give two separate images.
    ui.openAnswers = {slide, slide};
    form.btnAddClick();
    form.btnAddClick();
    ASSERT_EQ(form.lbImages->count(), 2);
    EXPECT_EQ(form.lbImages->item(1)->text(), "Image - 2");
    EXPECT_EQ(pad().storedImages().size(), 2u);
    form.lbImages->setCurrentRow(1);
    form.btnDisplayClick();
    // Deleting asks for confirmation first, so the Yes is queued before the click.
    ui.messageAnswers = {platform::kIdYes};
    form.btnDeleteClick();
    EXPECT_EQ(form.lbImages->count(), 1);
    EXPECT_EQ(pad().storedImages().size(), 1u);
    const auto shown = With(0x32A0);
    ASSERT_EQ(shown.size(), 1u);
    // Three little-endian 16-bit values: image number 2, from the second row of the list, drawn at
    // position 0, 0.
    EXPECT_EQ(shown[0].payload, std::string("\x02\x00\x00\x00\x00\x00", 6));
    form.btnOKClick();
  }
  // Checked once the form is gone, because the manager keeps the pad open while it is in use.
  ExpectClosed();
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(HHP3100Setup, TheIdleSlideShowShowsTheStoredImages) {
  ASSERT_EQ(HHP3100_InitOnPort(0, 3), 0);
  ASSERT_TRUE(penware::PwStoreImageFile(4, Bitmap("slide.bmp", 320, 240, true)));
  const SlideDevice device = HHP3100SlideDevice();
  // The callbacks' signatures ask for a stop flag, but this device's callbacks do not look at it.
  const std::atomic<bool> stop{false};
  EXPECT_TRUE(device.IsStored(4, stop));
  EXPECT_FALSE(device.IsStored(5, stop));
  // Storing and looking up images also sends commands; with those dropped, the list below is
  // exactly clear, draw image, idle screen.
  pad().clearRecords();
  device.Show(4, stop);
  device.ReturnToLogo();
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{0x3240, 0x32A0, 0x32F0}));
  EXPECT_EQ(HHP3100_Close(0), 0);
}

}  // namespace
}  // namespace hhp_test
