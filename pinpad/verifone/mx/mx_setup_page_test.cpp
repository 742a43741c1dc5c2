// The Mx pages of the set-up dialog offscreen: the logo's choice against each model's picture
// size, with recorded boxes and file dialogs. (The tests, the form load and the slide-show button
// through the library's exports are in pinpad/keystrel/setup_pages_test.cpp.)
#include "pinpad/verifone/mx/mx_setup_page.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/verifone/mx/mx_family.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using pinpad_test::BoxTexts;
using pinpad_test::Pick;
using pinpad_test::Press;

// Runs the dialog against a temporary prefix and a recording interface, so file choices are
// answered from a queue and message boxes are read back as text. The prefix is declared first and
// therefore destroyed last, after the members that may depend on it.
class MxSetupPageTest : public ::testing::Test {
 protected:
  MxSetupPageTest() {
    RegisterMxFamily();
    // Reads the member at each call, so a test sets `configured` before it builds the dialog and
    // needs no new services.
    services.GetConfiguredDevice = [this] { return configured; };
  }
  ~MxSetupPageTest() override {
    // Registers an empty page for every model, so that this fixture's pages don't carry over into
    // later tests in the same process.
    for (const mx::Model& m : mx::Models()) RegisterSetupPage(m.DeviceType, {});
  }

  // A picture file at a Windows path in the prefix.
  void picture(const std::string& winPath, int width, int height) {
    // QImage::save creates no folders, so the prefix first puts an empty file at the path and the
    // picture then overwrites it.
    prefix.writeFile(winPath, "");
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels; filling it makes the content defined.
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(QString::fromStdString(prefix.host(winPath).string()),
                           winPath.ends_with("jpg") ? "JPG" : "BMP"));
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
  int32_t configured = 0;
  SetupDialogServices services;
};

// Compares the captions as a whole list, so a missing, extra or reordered button fails, as does a
// changed accelerator mark.
TEST_F(MxSetupPageTest, EachModelHasItsPageAndItsButtons) {
  TfrmPinPadSetup dialog(services);
  for (const mx::Model& m : mx::Models()) {
    TfrmPinPadSetup::Page* page = dialog.PageOf(std::string(m.DeviceName));
    ASSERT_NE(page, nullptr) << m.DeviceName;
    std::vector<std::string> captions;
    for (const QPushButton* b : page->buttons) captions.push_back(b->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Se&lect Logo File...", "&Test...",
                                                  "Slide Show...", "Load Forms to Device..."}));
    // findText returns -1 for a missing entry, so 0 or more means the model can be picked from the
    // list.
    EXPECT_GE(dialog.cmbDeviceType->findText(QString::fromStdString(std::string(m.DeviceName))), 0);
  }
  EXPECT_EQ(dialog.PageOf("VeriFone Mx 860")->widget->objectName(), "tabMX860");
}

// Each case presses the logo button once and expects two boxes, the size hint and then the
// outcome. The 870 and 880 cases use pictures with the right width but the wrong height, 240 for
// 234 and 234 for 240, so checking the width alone would not pass.
TEST_F(MxSetupPageTest, TheLogoChoiceChecksTheModelsSizeAndCopiesToTheDevicesFolder) {
  picture("C:\\pics\\320x240.jpg", 320, 240);
  picture("C:\\pics\\480x272.jpg", 480, 272);
  picture("C:\\pics\\320x234.jpg", 320, 234);
  prefix.writeFile("C:\\pics\\any.sbmp", "signed");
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
    // Cases for one model share a target. The Mx 860 accepts 480x272 and then refuses 320x240, and
    // a logo left by the first would make the refusal look like a copy. Removing a file that isn't
    // there is no error.
    std::filesystem::remove(prefix.host(target));
    configured = c.type;
    TfrmPinPadSetup dialog(services);
    Pick(dialog, name);
    // Drops what building the dialog and picking the device may have recorded, leaving only what
    // the button press causes.
    ui.messages.clear();
    ui.openRequests.clear();
    ui.openAnswers.push_back(std::string(c.file));
    Press(dialog, name, "Se&lect Logo File...");
    EXPECT_EQ(BoxTexts(ui), (std::vector<std::string>{c.hint, c.outcome})) << name << " " << c.file;
    ASSERT_EQ(ui.openRequests.size(), 1u);
    EXPECT_EQ(ui.openRequests[0].filter, "JPEG|*.jpg");
    EXPECT_EQ(ui.openRequests[0].fileName, "");
    // Derived from the expected text, so the table needs no separate flag for whether the file
    // should be there.
    const bool copied = c.outcome.starts_with("Image selected");
    EXPECT_EQ(std::filesystem::exists(prefix.host(target)), copied) << name << " " << c.file;
    if (copied) {
      // The copy is byte for byte, with no conversion: for any.sbmp the target logo.jpg holds the
      // text "signed".
      EXPECT_EQ(prefix.readFile(target), prefix.readFile(c.file));
    } else {
      EXPECT_EQ(ui.messages.back().title, "PIN Pad Setup");
    }
    dialog.btnCancelClick();
  }
}

// Covers the two ways out that come before the size check: choosing the file already in place, and
// choosing none.
TEST_F(MxSetupPageTest, TheLogoAlreadyInPlaceOrNoneChosenCopiesNothing) {
  configured = kVeriFoneMx830;
  const std::string target = GetDataFolder() + "\\Keystrel\\VeriFone Mx 830\\logo.jpg";
  picture(target, 320, 240);
  const std::string before = prefix.readFile(target);
  TfrmPinPadSetup dialog(services);
  Pick(dialog, "VeriFone Mx 830");
  // The capitalised path differs from the target only in case, so the first press passes only if
  // the comparison ignores case.
  std::string upper = target;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Answers are used in order: the first press gets the path, the second gets no file.
  ui.openAnswers = {upper, std::nullopt};
  Press(dialog, "VeriFone Mx 830", "Se&lect Logo File...");
  Press(dialog, "VeriFone Mx 830", "Se&lect Logo File...");
  const std::string hint = "The logo file must be a .jpg file with a size of 320 x 240 pixels.";
  EXPECT_EQ(BoxTexts(ui), (std::vector<std::string>{hint, "This logo file was already selected.",
                                                    hint, "Canceled."}));
  EXPECT_EQ(prefix.readFile(target), before);
  // The JPEG choice leaves the dialog's own logo dialog as it was.
  EXPECT_EQ(dialog.PictureDialog().filter, "Bitmaps|*.bmp");
  EXPECT_EQ(dialog.PictureDialog().fileName, "logo.bmp");
}

}  // namespace
