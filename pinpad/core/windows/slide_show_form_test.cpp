// The slide-show image manager as a real window offscreen: real slide files and settings in a
// temporary prefix, a recording pad for the families that keep their images themselves, the
// library's idle slide show for the test button, and recorded boxes and file dialogs.
#include "pinpad/core/windows/slide_show_form.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pinpad/core/device/library_state.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/select_opos_slide_show_form.h"
#include "pinpad/core/windows/slide_files.h"
#include "pinpad/core/windows/slide_image_device.h"
#include "pinpad/core/windows/slide_show.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using namespace std::chrono_literals;
using testing_support::RecordingUi;
using testing_support::TempPrefix;
using Names = std::vector<std::string>;

constexpr int32_t kHHP3100 = 2, kTT8810 = 4, kTT8500 = 6, kIng6780 = 8, kMx850 = 13, kMx870 = 14;
constexpr const char* kSetup = "Debit PIN Pad Setup";

std::string Picture(int w, int h, const char* format, Qt::GlobalColor colour, bool mono = false) {
  QImage image(w, h, mono ? QImage::Format_Mono : QImage::Format_RGB32);
  if (mono) {
    image.setColorCount(2);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(1);
  } else {
    image.fill(colour);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// A pad that keeps numbered images, recording what the manager asks of it.
struct RecordingImagePad {
  std::set<int32_t> stored;
  int32_t openResult = 0;
  bool storeSucceeds = true;
  std::optional<int32_t> freeKB = 512;
  std::vector<std::string> calls;
  bool blankSavedBeforeDelete = false;

  SlideImageDevice device() {
    return {
        .Open =
            [this](platform::HWND window, int32_t port) {
              calls.push_back("Open " + std::to_string(port) +
                              (platform::IsWindow(window) ? " window" : " none"));
              return openResult;
            },
        .Close = [this] { calls.push_back("Close"); },
        .ImageStored = [this](int32_t n) { return stored.count(n) > 0; },
        .FreeMemoryKB = [this] { return freeKB; },
        .StoreImage =
            [this](int32_t n, const std::string& file) {
              calls.push_back("Store " + std::to_string(n) + " " + file);
              if (storeSucceeds) stored.insert(n);
              return storeSucceeds;
            },
        .DeleteImage =
            [this](int32_t n) {
              blankSavedBeforeDelete = platform::fileExists(platform::tempFolder() + "Blank.jpg");
              calls.push_back("Delete " + std::to_string(n));
              return stored.erase(n) > 0;
            },
        .DisplayImage = [this](int32_t n) { calls.push_back("Display " + std::to_string(n)); },
        .ShowLogo = [this] { calls.push_back("ShowLogo"); },
    };
  }
};

// The idle show's part of a pad: records the logo step; its waits last until the show is
// stopped (bounded), so no slide is shown while a test looks.
struct RecordingSlidePad {
  std::atomic<int> logos{0};
  SlideDevice device() {
    return {.IsStored = [](int32_t, const std::atomic<bool>&) { return false; },
            .Show = [](int32_t, const std::atomic<bool>&) {},
            .ReturnToLogo = [this] { ++logos; }};
  }
};

class SlideShowFormTest : public ::testing::Test {
 protected:
  SlideShowFormTest() {
    RegisterSlideShow(IdleSlideShowEntries());
    SetSlideShowWait([](int32_t, const std::atomic<bool>& stop) {
      const auto deadline = std::chrono::steady_clock::now() + 20s;
      while (!stop && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    });
    Library().DeviceInitialized = false;
  }
  ~SlideShowFormTest() override {
    for (int32_t t : {kHHP3100, kTT8810, kTT8500, kIng6780, kMx850})
      if (IsSlideShowRunning()) StopSlideShow(t, false);
    for (int32_t t : {kHHP3100, kTT8810, kTT8500, kIng6780, kMx850}) {
      RegisterSlideImageDevice(t, {});
      RegisterSlideDevice(t, {});
    }
    SetSlideShowWait({});
    RegisterSlideShow({});
    Library().DeviceInitialized = false;
  }

  // Shows the window and lets its posted load run, as the modal loop would.
  void open(TfrmSlideShow& form) {
    form.show();
    QCoreApplication::sendPostedEvents(&form);
  }
  static Names entries(const TfrmSlideShow& form) {
    Names out;
    for (int i = 0; i < form.lbImages->count(); ++i)
      out.push_back(form.lbImages->item(i)->text().toStdString());
    return out;
  }
  Names texts() const {
    Names out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }
  // Slide1.jpg, Slide2.jpg, ... up to the first missing number.
  Names slideFiles(int32_t type) {
    Names out;
    for (int i = 1; i <= 11; ++i) {
      auto bytes = platform::readFileBytes(SlideFolder(type) + "\\" + SlideFileName(i));
      if (!bytes) break;
      out.push_back(*bytes);
    }
    return out;
  }
  void writeSlides(int32_t type, const Names& contents) {
    platform::createFolder(SlideFolder(type));
    for (size_t i = 0; i < contents.size(); ++i)
      ASSERT_TRUE(platform::writeFileBytes(SlideFolder(type) + "\\" + SlideFileName(int32_t(i) + 1),
                                           contents[i]));
    ASSERT_TRUE(WriteSlideCount(DeviceDisplayName(type), int32_t(contents.size())));
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = "C:\\pictures\\" + name;
    prefix.writeFile(path, bytes);
    return path;
  }
  SlideShowSettings settings(int32_t type) {
    SlideShowSettings s;
    EXPECT_TRUE(ReadSlideShowSettings(DeviceDisplayName(type), s));
    return s;
  }

  TempPrefix prefix;
  RecordingUi ui;
  const std::string red = Picture(320, 240, "JPEG", Qt::red),
                    green = Picture(320, 240, "JPEG", Qt::green),
                    blue = Picture(320, 240, "JPEG", Qt::blue),
                    gray = Picture(320, 240, "JPEG", Qt::gray);
};

// --- Settings -----------------------------------------------------------------------------------

TEST_F(SlideShowFormTest, OpeningShowsTheSettingsAndTheCheckBoxWritesThemAtOnce) {
  WriteSlideShowSettings("VeriFone Mx 850", {.startDelay = 12, .pause = 0, .enabled = true});
  TfrmSlideShow form(kMx850, 0);
  open(form);
  EXPECT_EQ(form.windowTitle().toStdString(), "Image Slide Show");
  EXPECT_EQ(form.txtWait->text().toStdString(), "12");
  EXPECT_EQ(form.txtPause->text().toStdString(), "5");  // a stored 0 reads as 5
  EXPECT_TRUE(form.chkSlideShow->isChecked());
  EXPECT_TRUE(form.btnAdd->isEnabled());

  // Unchecking writes "SlideShow Enabled" false before OK, and disables the slide controls.
  form.chkSlideShow->click();
  EXPECT_FALSE(settings(kMx850).enabled);
  EXPECT_EQ(settings(kMx850).startDelay, 12);
  for (QWidget* w : std::initializer_list<QWidget*>{
           form.btnAdd, form.btnDelete, form.btnDisplay, form.btnTestSlideShow, form.updownWait,
           form.updownPause, form.txtWait, form.txtPause, form.lbImages})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

  form.chkSlideShow->click();
  form.updownPause->setValue(30);
  EXPECT_EQ(form.txtPause->text().toStdString(), "30");
  form.btnOKClick();
  EXPECT_EQ(settings(kMx850).pause, 30);
  EXPECT_TRUE(settings(kMx850).enabled);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SlideShowFormTest, ASettingsKeyThatCannotBeWrittenIsReported) {
  TfrmSlideShow form(kMx850, 0);
  open(form);
  // A hive that is no file: every registry call on it fails.
  std::filesystem::remove(prefix.root() / "user.reg");
  std::filesystem::create_directory(prefix.root() / "user.reg");
  ui.messages.clear();
  form.btnOKClick();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Error opening registry key: SOFTWARE\\Keystrel\\VeriFone Mx 850");
  EXPECT_EQ(ui.messages[0].title, "Keystrel");
  EXPECT_EQ(ui.messages[0].style & 0xF0, platform::kMbIconWarning);
}

// --- Mx slide files ---------------------------------------------------------------------------

TEST_F(SlideShowFormTest, MxAddCopiesACheckedPictureAsTheNextSlideFile) {
  writeSlides(kMx850, {red, green});
  TfrmSlideShow form(kMx850, 0);
  open(form);
  EXPECT_EQ(entries(form), (Names{"Slide1.jpg", "Slide2.jpg"}));

  ui.openAnswers = {file("blue.jpg", blue)};
  form.btnAddClick();
  ASSERT_EQ(ui.openRequests.size(), 1u);
  EXPECT_EQ(ui.openRequests[0].filter, "JPEG|*.jpg");
  EXPECT_EQ(slideFiles(kMx850), (Names{red, green, blue}));
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 3);
  EXPECT_EQ(entries(form), (Names{"Slide1.jpg", "Slide2.jpg", "Slide3.jpg"}));
  EXPECT_EQ(texts(), (Names{"Image loaded successfully"}));
  EXPECT_EQ(ui.messages[0].title, kSetup);

  // Refused pictures and a cancelled dialog change nothing.
  ui.messages.clear();
  ui.openAnswers = {file("big.jpg", Picture(640, 480, "JPEG", Qt::red)),
                    file("bitmap.jpg", Picture(320, 240, "BMP", Qt::red)), std::nullopt};
  form.btnAddClick();
  form.btnAddClick();
  form.btnAddClick();
  EXPECT_EQ(texts(), (Names{"Invalid image resolution.  The image must be 320x240",
                            "Invalid image format.  The image must be a JPEG picture"}));
  EXPECT_EQ(ui.messages[0].title, "PIN Pad Setup");
  EXPECT_EQ(slideFiles(kMx850).size(), 3u);
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 3);
}

TEST_F(SlideShowFormTest, MxTakesTenSlidesAndRefusesTheEleventh) {
  writeSlides(kMx870, Names(10, gray));
  TfrmSlideShow form(kMx870, 0);
  open(form);
  ui.openAnswers = {file("right.jpg", Picture(320, 234, "JPEG", Qt::red))};
  form.btnAddClick();
  EXPECT_EQ(texts(), (Names{"Image capacity reached.  Unable to add more images."}));
  EXPECT_EQ(ui.messages[0].title, kSetup);
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 870"), 10);
  EXPECT_FALSE(platform::fileExists(SlideFolder(kMx870) + "\\Slide11.jpg"));
}

TEST_F(SlideShowFormTest, MxDeleteMovesTheLaterSlidesDownAndKeepsTheCountTrue) {
  writeSlides(kMx850, {red, green, blue, gray});
  TfrmSlideShow form(kMx850, 0);
  open(form);
  form.lbImages->setCurrentRow(1);
  ui.messageAnswers = {platform::kIdNo};
  form.btnDeleteClick();
  EXPECT_EQ(slideFiles(kMx850).size(), 4u);

  form.btnDeleteClick();  // answered Yes
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, "Delete Slide2.jpg?");
  EXPECT_EQ(ui.messages[1].style, platform::kMbYesNo | platform::kMbIconQuestion);
  EXPECT_EQ(slideFiles(kMx850), (Names{red, blue, gray}));
  EXPECT_FALSE(platform::fileExists(SlideFolder(kMx850) + "\\Slide4.jpg"));
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 3);
  EXPECT_EQ(entries(form), (Names{"Slide1.jpg", "Slide2.jpg", "Slide3.jpg"}));

  // Nothing selected: nothing asked, nothing deleted.
  form.lbImages->setCurrentRow(-1);
  form.btnDeleteClick();
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(SlideShowFormTest, MxDeleteOfAFileAlreadyGoneStillLeavesListAndCountTrue) {
  writeSlides(kMx850, {red, green, blue});
  TfrmSlideShow form(kMx850, 0);
  open(form);
  ASSERT_TRUE(
      platform::deleteFile(SlideFolder(kMx850) + "\\Slide2.jpg"));  // removed behind its back
  form.lbImages->setCurrentRow(0);
  form.btnDeleteClick();
  EXPECT_EQ(slideFiles(kMx850), (Names{blue}));
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 1);
  EXPECT_EQ(entries(form), (Names{"Slide1.jpg"}));
}

// --- Pads that keep their images --------------------------------------------------------------

TEST_F(SlideShowFormTest, AnHHPPadListsItsImagesAndGetsTheFirstFreeNumber) {
  RecordingImagePad pad;
  pad.stored = {1, 2, 4};
  RegisterSlideImageDevice(kHHP3100, pad.device());
  TfrmSlideShow form(kHHP3100, 3);
  open(form);
  EXPECT_EQ(pad.calls, (Names{"Open 3 window"}));
  EXPECT_EQ(entries(form), (Names{"Image - 1", "Image - 2", "Image - 4"}));
  EXPECT_EQ(form.lbImages->currentRow(), 0);
  EXPECT_EQ(form.lblMemory->text().toStdString(), "512 KB");
  EXPECT_EQ(form.NextFreeImageNumber(), 3);

  // A colour bitmap is refused for the HHP 3100; a monochrome one is stored as number 3.
  pad.calls.clear();
  const std::string colour = file("colour.bmp", Picture(320, 240, "BMP", Qt::red));
  const std::string mono = file("mono.bmp", Picture(320, 240, "BMP", Qt::black, true));
  ui.openAnswers = {colour, mono};
  form.btnAddClick();
  form.btnAddClick();
  EXPECT_EQ(ui.openRequests[0].filter, "Bitmaps|*.bmp");
  EXPECT_EQ(pad.calls, (Names{"Store 3 " + mono}));
  EXPECT_EQ(texts(), (Names{"Invalid color depth.  The image must be monochrome",
                            "Image loaded successfully"}));
  EXPECT_EQ(entries(form), (Names{"Image - 1", "Image - 2", "Image - 3", "Image - 4"}));
  EXPECT_EQ(form.NextFreeImageNumber(), 5);

  // Display and delete act on the selected number.
  pad.calls.clear();
  form.lbImages->setCurrentRow(3);
  form.btnDisplayClick();
  form.btnDeleteClick();
  EXPECT_EQ(pad.calls, (Names{"Display 4", "Delete 4"}));
  EXPECT_EQ(entries(form), (Names{"Image - 1", "Image - 2", "Image - 3"}));
}

TEST_F(SlideShowFormTest, AFullPadRefusesBeforeThePictureIsExaminedAndAFailedStoreIsReported) {
  RecordingImagePad pad;
  for (int i = 1; i <= 10; ++i) pad.stored.insert(i);
  pad.freeKB = std::nullopt;
  RegisterSlideImageDevice(kTT8810, pad.device());
  TfrmSlideShow form(kTT8810, 1);
  open(form);
  EXPECT_EQ(form.lblMemory->text().toStdString(), "N/A");  // the pad did not answer
  ui.openAnswers = {file("big.bmp", Picture(640, 480, "BMP", Qt::red))};
  form.btnAddClick();
  EXPECT_EQ(texts(), (Names{"Image capacity reached.  Unable to add more images."}));

  ui.messages.clear();
  pad.stored = {1};
  pad.storeSucceeds = false;
  form.LoadImageList(false, false);
  ui.openAnswers = {file("colour.bmp", Picture(320, 240, "BMP", Qt::red))};  // colour is fine here
  form.btnAddClick();
  EXPECT_EQ(texts(), (Names{"An error was encountered while loading the Image"}));
  EXPECT_EQ(entries(form), (Names{"Image - 1"}));
}

TEST_F(SlideShowFormTest, ATT8500DeleteLeavesTheBlankPictureForThePadAndAFailedStoreBlamesMemory) {
  RecordingImagePad pad;
  pad.stored = {0, 1};
  pad.storeSucceeds = false;
  RegisterSlideImageDevice(kTT8500, pad.device());
  TfrmSlideShow form(kTT8500, -1);
  open(form);
  EXPECT_EQ(pad.calls, (Names{"Open -1 window"}));
  EXPECT_EQ(form.lblMemory->text().toStdString(), "N/A");
  EXPECT_EQ(form.NextFreeImageNumber(), 2);
  form.btnDeleteClick();  // "Image - 0", selected on opening
  EXPECT_TRUE(pad.blankSavedBeforeDelete);
  EXPECT_EQ(entries(form), (Names{"Image - 1"}));

  ui.messages.clear();
  ui.openAnswers = {file("a.bmp", Picture(320, 240, "BMP", Qt::red))};
  form.btnAddClick();
  EXPECT_EQ(texts(), (Names{"Unable to load image possibly because of insufficient free memory."}));
}

// What the window opened is closed when it closes, and DeviceInitialized cleared, whatever the
// configured device is, after a good and after a failed opening.
TEST_F(SlideShowFormTest, WhatTheWindowOpenedIsClosedWithItAndTheFlagCleared) {
  struct Case {
    int32_t type;
    int32_t openResult;
    Names boxes;
  };
  const Case cases[] = {
      {kHHP3100, 0, {}},
      {kHHP3100, 7, {"Unable to initialize device:  " + TranResultText(7)}},
      {kTT8500, 2, {"Unable to initialize device"}},
  };
  WriteConfiguredDeviceName("VeriFone Mx 850");
  for (const Case& c : cases) {
    WriteSlideShowSettings(DeviceDisplayName(c.type),
                           {.startDelay = 5, .pause = 5, .enabled = true});
    RecordingImagePad pad;
    pad.openResult = c.openResult;
    RegisterSlideImageDevice(c.type, pad.device());
    ui.messages.clear();
    {
      TfrmSlideShow form(c.type, 2);
      open(form);
      Library().DeviceInitialized = true;  // as the pad's opening leaves it
      EXPECT_EQ(texts(), c.boxes) << c.type;
      EXPECT_EQ(form.btnAdd->isEnabled(), c.openResult == 0);
      EXPECT_EQ(form.chkSlideShow->isEnabled(), c.openResult == 0);
      if (c.openResult != 0) {
        EXPECT_EQ(ui.messages[0].title, kSetup);
      }
      form.btnOKClick();
      EXPECT_EQ(pad.calls.back(), "Close") << c.type;
      EXPECT_FALSE(Library().DeviceInitialized);
    }
    EXPECT_EQ(std::count(pad.calls.begin(), pad.calls.end(), "Close"), 1) << "closed once";
  }

  // A window closed before its load came: nothing is opened afterwards.
  {
    RecordingImagePad pad;
    RegisterSlideImageDevice(kHHP3100, pad.device());
    TfrmSlideShow form(kHHP3100, 2);
    form.show();
    form.reject();
    QCoreApplication::sendPostedEvents(&form);
    EXPECT_TRUE(pad.calls.empty());
  }

  // A pad whose family is not built yet: its opening answers 1, shown to the user.
  ui.messages.clear();
  {
    TfrmSlideShow form(kTT8810, 1);
    open(form);
  }
  EXPECT_EQ(texts(), (Names{"Unable to initialize device:  " + TranResultText(1)}));
}

// --- Ingenico slots ---------------------------------------------------------------------------

TEST_F(SlideShowFormTest, IngenicoAddOffersOnlyFreeSlotsAndOnlySetsTheFlag) {
  RecordingImagePad pad;
  RegisterSlideImageDevice(kIng6780, pad.device());
  for (int slot : {1, 2, 4}) WriteUseSlideShowForm(kIng6780, slot, true);
  TfrmSlideShow form(kIng6780, 0);
  open(form);
  EXPECT_EQ(entries(form), (Names{"Image - 1", "Image - 2", "Image - 4"}));
  EXPECT_TRUE(pad.calls.empty());  // listing needs no pad

  Names offered;
  QTimer::singleShot(0, [&] {
    ASSERT_NE(frmSelectOPOSSlideShowForm, nullptr);
    for (int i = 0; i < frmSelectOPOSSlideShowForm->lbForms->count(); ++i)
      offered.push_back(frmSelectOPOSSlideShowForm->lbForms->item(i)->text().toStdString());
    frmSelectOPOSSlideShowForm->lbForms->setCurrentRow(1);
    frmSelectOPOSSlideShowForm->btnOK->click();
  });
  QTimer::singleShot(10000, [] {  // bound: a picker nobody closed
    if (frmSelectOPOSSlideShowForm) frmSelectOPOSSlideShowForm->reject();
  });
  form.btnAddClick();
  EXPECT_EQ(offered, (Names{"Image - 3", "Image - 5"}));
  EXPECT_TRUE(ReadUseSlideShowForm(kIng6780, 5));
  EXPECT_FALSE(ReadUseSlideShowForm(kIng6780, 3));
  EXPECT_EQ(entries(form), (Names{"Image - 1", "Image - 2", "Image - 4", "Image - 5"}));
  EXPECT_TRUE(ui.openRequests.empty());
  EXPECT_TRUE(pad.calls.empty());

  // Cancel in the picker adds nothing; display opens the pad for the test and shows the slot.
  QTimer::singleShot(0, [] { frmSelectOPOSSlideShowForm->btnCancel->click(); });
  form.btnAddClick();
  EXPECT_EQ(entries(form).size(), 4u);
  form.lbImages->setCurrentRow(2);
  form.btnDisplayClick();
  EXPECT_EQ(pad.calls, (Names{"Open 0 window", "Display 4"}));

  ui.messages.clear();
  form.btnDeleteClick();
  EXPECT_FALSE(ReadUseSlideShowForm(kIng6780, 4));
  EXPECT_EQ(entries(form), (Names{"Image - 1", "Image - 2", "Image - 5"}));
  Library().DeviceInitialized = true;
  form.btnOKClick();
  EXPECT_EQ(pad.calls.back(), "Close");
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(SlideShowFormTest, ThePickerWithEverySlotInUseGivesNothing) {
  for (int slot = 1; slot <= 5; ++slot) WriteUseSlideShowForm(kIng6780, slot, true);
  int count = -1;
  QTimer::singleShot(0, [&] {
    count = frmSelectOPOSSlideShowForm->lbForms->count();
    frmSelectOPOSSlideShowForm->btnOK->click();
  });
  int32_t slot = 9;
  EXPECT_FALSE(SelectDeviceImageSlot(kIng6780, slot));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(frmSelectOPOSSlideShowForm, nullptr);
}

// --- Test show --------------------------------------------------------------------------------

TEST_F(SlideShowFormTest, TheTestButtonRunsTheShowAndTheUpDownsStopItWithoutTheLogo) {
  RecordingImagePad pad;
  RecordingSlidePad slides;
  RegisterSlideImageDevice(kHHP3100, pad.device());
  RegisterSlideDevice(kHHP3100, slides.device());
  WriteSlideShowSettings("WelchAllyn HHP 3100", {.startDelay = 5, .pause = 5, .enabled = true});
  TfrmSlideShow form(kHHP3100, 1);
  open(form);

  form.btnTestSlideShow->click();
  EXPECT_TRUE(IsSlideShowRunning());
  EXPECT_EQ(form.btnTestSlideShow->text().toStdString(), "Stop Slide Show");
  EXPECT_EQ(pad.calls.back(), "ShowLogo");  // the logo first

  form.updownWait->stepUp();
  EXPECT_FALSE(IsSlideShowRunning());
  EXPECT_EQ(slides.logos, 0);
  EXPECT_EQ(form.txtWait->text().toStdString(), "6");
  EXPECT_EQ(form.btnTestSlideShow->text().toStdString(), "Test Slide Show");

  form.btnTestSlideShow->click();
  ASSERT_TRUE(IsSlideShowRunning());
  QTest::keyClick(form.txtPause, Qt::Key_A);  // a key in either edit stops it too
  EXPECT_FALSE(IsSlideShowRunning());
  EXPECT_EQ(form.txtPause->text().toStdString(), "5");

  form.btnTestSlideShow->click();
  form.btnTestSlideShow->click();  // stop: back to the logo
  EXPECT_FALSE(IsSlideShowRunning());
  EXPECT_EQ(slides.logos, 1);
  EXPECT_EQ(form.btnTestSlideShow->text().toStdString(), "Test Slide Show");

  // Closing the window stops a show it left running, with the logo, before the pad is closed.
  form.btnTestSlideShow->click();
  form.btnOKClick();
  EXPECT_FALSE(IsSlideShowRunning());
  EXPECT_EQ(slides.logos, 2);
  EXPECT_EQ(pad.calls.back(), "Close");
}

// --- The modal run ----------------------------------------------------------------------------

TEST_F(SlideShowFormTest, RunSlideShowManagerShowsTheWindowModallyAndFreesIt) {
  writeSlides(kMx850, {red});
  Names seen;
  QTimer::singleShot(0, [&] {
    ASSERT_NE(frmSlideShow, nullptr);
    EXPECT_TRUE(frmSlideShow->isModal());
    EXPECT_EQ(frmSlideShow->DeviceType(), kMx850);
    QCoreApplication::sendPostedEvents(frmSlideShow);
    seen = entries(*frmSlideShow);
    frmSlideShow->btnOK->click();
  });
  QTimer::singleShot(10000, [] {  // bound: a window nobody closed
    if (frmSlideShow) frmSlideShow->reject();
  });
  RunSlideShowManager(kMx850, 0);
  EXPECT_EQ(seen, (Names{"Slide1.jpg"}));
  EXPECT_EQ(frmSlideShow, nullptr);
}

// The set-up dialog's "Slide Show..." buttons open this window when the dialog is given no
// manager of its own, as in the library.
TEST_F(SlideShowFormTest, TheSetupPagesSlideShowButtonOpensTheManagerOnThePagesPort) {
  RecordingImagePad pad;
  RegisterSlideImageDevice(kHHP3100, pad.device());
  TfrmPinPadSetup setup(SetupDialogServices{});
  TfrmPinPadSetup::Page* page = setup.PageOf("WelchAllyn HHP 3100");
  ASSERT_NE(page, nullptr);
  page->port->setCurrentText("4");
  QPushButton* button = setup.ButtonOf("WelchAllyn HHP 3100", "Slide Show...");
  ASSERT_NE(button, nullptr);
  int32_t type = 0, port = 0;
  QTimer::singleShot(0, [&] {
    ASSERT_NE(frmSlideShow, nullptr);
    QCoreApplication::sendPostedEvents(frmSlideShow);  // its load
    type = frmSlideShow->DeviceType();
    port = frmSlideShow->ComPort();
    frmSlideShow->btnOK->click();
  });
  QTimer::singleShot(10000, [] {  // bound: a window nobody closed
    if (frmSlideShow) frmSlideShow->reject();
  });
  button->click();
  EXPECT_EQ(type, kHHP3100);
  EXPECT_EQ(port, 4);
  EXPECT_EQ(frmSlideShow, nullptr);
  EXPECT_EQ(pad.calls.back(), "Close");
}

}  // namespace
