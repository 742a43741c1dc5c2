// The slide-show image manager: its settings, slides kept as files, the test show and the modal
// run.
#include <gtest/gtest.h>

#include "pinpad/core/windows/slide_show_form_fixture.h"

namespace {

using namespace slide_show_test;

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

// --- Test show --------------------------------------------------------------------------------

TEST_F(SlideShowFormTest, TheTestButtonRunsTheShowAndTheUpDownsStopItWithoutTheLogo) {
  RecordingImagePad pad;
  RecordingSlidePad slides;
  RegisterSlideImageDevice(kHHP3100, pad.device(kHHP3100));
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

// A device that has no part in the idle show: the test starts nothing, so the button keeps
// offering the test and no show is left behind.
TEST_F(SlideShowFormTest, TheTestButtonSaysStopOnlyWhileAShowRuns) {
  WriteSlideShowSettings("VeriFone Mx 850", {.startDelay = 5, .pause = 5, .enabled = true});
  TfrmSlideShow form(kMx850, 0);
  open(form);
  ASSERT_TRUE(form.btnTestSlideShow->isEnabled());
  form.btnTestSlideShow->click();
  EXPECT_EQ(form.btnTestSlideShow->text().toStdString(), "Test Slide Show");
  EXPECT_FALSE(IsSlideShowRunning());
}

// Every text of the window is shown whole in its fixed size.
TEST_F(SlideShowFormTest, NoLabelIsCutOff) {
  TfrmSlideShow form(kMx850, 0);
  open(form);
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    const QRect room = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(
        room, Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0),
        label->text());
    EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
    EXPECT_LE(needed.height(), room.height()) << label->text().toStdString();
  }
}

// A negative start delay or pause stored by someone else opens as the default.
TEST_F(SlideShowFormTest, NegativeStoredTimesShowAsTheDefault) {
  WriteSlideShowSettings("VeriFone Mx 850", {.startDelay = -7, .pause = -3, .enabled = true});
  TfrmSlideShow form(kMx850, 0);
  open(form);
  EXPECT_EQ(form.txtWait->text().toStdString(), "5");
  EXPECT_EQ(form.txtPause->text().toStdString(), "5");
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
// A page's "Slide Show..." opens the manager itself unless the dialog's services replace it.
TEST_F(SlideShowFormTest, ASetupPagesSlideShowButtonOpensTheManagerOnThePagesPort) {
  RecordingImagePad pad;
  RegisterSlideImageDevice(kHHP3100, pad.device(kHHP3100));
  SetupPage stand;
  stand.caption = "HHP TT3101";
  stand.objectName = "tab3101";
  stand.Build = [](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& w) {
    dialog.AddButton(w, "Slide Show...", [&dialog, &w] {
      dialog.OpenSlideShowManager(kHHP3100, w.port->currentText().toInt());
    });
  };
  RegisterSetupPage(kHHP3100, stand);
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
  RegisterSetupPage(kHHP3100, {});
  EXPECT_EQ(type, kHHP3100);
  EXPECT_EQ(port, 4);
  EXPECT_EQ(frmSlideShow, nullptr);
  EXPECT_EQ(pad.calls.back(), "Close");
}

}  // namespace
