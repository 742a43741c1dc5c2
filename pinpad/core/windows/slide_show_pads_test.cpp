// The slide-show image manager with pads that keep their slides themselves: numbered images in
// the pad's memory, and slide slots switched on in the settings.
#include <gtest/gtest.h>

#include "pinpad/core/windows/slide_show_form_fixture.h"

namespace {

using namespace slide_show_test;

// --- Pads that keep their images --------------------------------------------------------------

TEST_F(SlideShowFormTest, AnHHPPadListsItsImagesAndGetsTheFirstFreeNumber) {
  RecordingImagePad pad;
  pad.stored = {1, 2, 4};
  RegisterSlideImageDevice(kHHP3100, pad.device(kHHP3100));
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
  RegisterSlideImageDevice(kTT8810, pad.device(kTT8810));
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
  RegisterSlideImageDevice(kTT8500, pad.device(kTT8500));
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
    RegisterSlideImageDevice(c.type, pad.device(c.type));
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
    RegisterSlideImageDevice(kHHP3100, pad.device(kHHP3100));
    TfrmSlideShow form(kHHP3100, 2);
    form.show();
    form.reject();
    QCoreApplication::sendPostedEvents(&form);
    EXPECT_TRUE(pad.calls.empty());
  }

  // A pad whose family registered no slides: an empty list, nothing opened, nothing said.
  ui.messages.clear();
  {
    TfrmSlideShow form(kTT8810, 1);
    open(form);
    EXPECT_TRUE(entries(form).empty());
  }
  EXPECT_TRUE(texts().empty());
}

// --- Ingenico slots ---------------------------------------------------------------------------

TEST_F(SlideShowFormTest, IngenicoAddOffersOnlyFreeSlotsAndOnlySetsTheFlag) {
  RecordingImagePad pad;
  RegisterSlideImageDevice(kIng6780, pad.device(kIng6780));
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

}  // namespace
