/*
 * Drives the real window with simulated clicks and checks the colours it holds, the palettes it
 * paints and the texts it leaves in the registry. The fixture supplies a temporary prefix with a
 * settings file and a store folder, and a recording UI that answers the colour dialog and collects
 * messages. A test that needs a logo or a stored colour writes it before Form_Load, which is where
 * the window first looks for them.
 */
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/known_folders.h"
#include "platform/registry.h"
#include "programs/colours/colour_settings.h"
#include "programs/colours/palvo_app.h"
#include "programs/colours/palvo_window.h"
#include "testing/programs.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using palvo::PalvoWindow;

constexpr char kStore[] = "\\\\S1\\VOXHUB\\tresk2\\";

// The fallback text tells a value that was never written from one that holds a default.
std::string setting(const char* key) {
  return platform::GetSetting("Posteris", "SendEmail\\Settings", key, "<missing>");
}

// PNG is lossless, so the pixel colours the tests compare exactly survive the round trip through
// the file.
QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The test framework builds a new fixture for each test, so prefix and ui exist before SetUp
// writes into them and no messages carry over from another test.
class PalvoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server and share named here are the first two parts of kStore, the folder in which the
    // window looks for logos.
    prefix.writeFile(platform::tempFolder() + "KelCatalog.ini",
                     "[Zennel]\r\nServer=S1\r\nDirectory=KEL2\r\nCatalogShare=VOXHUB\r\n");
    std::filesystem::create_directories(prefix.host(kStore));
  }
  // A 2 x 2 logo: red, green / blue, white.
  void writeLogo(const std::string& name) {
    QImage logo(2, 2, QImage::Format_RGB32);
    logo.setPixel(0, 0, qRgb(255, 0, 0));
    logo.setPixel(1, 0, qRgb(0, 255, 0));
    logo.setPixel(0, 1, qRgb(0, 0, 255));
    logo.setPixel(1, 1, qRgb(255, 255, 255));
    prefix.writeFile(std::string(kStore) + name, pngOf(logo).toStdString());
  }
  static QColor textColour(QWidget* w) { return w->palette().color(QPalette::WindowText); }
  static QColor fillColour(QWidget* w) { return w->palette().color(QPalette::Window); }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
};

// The -1 row pins down the signed arithmetic: red and green come out as -1, while blue is masked
// first and gives 255.
TEST(PalvoColours, RgbSplit) {
  struct Case {
    int32_t colour;
    int32_t red, green, blue;
  } cases[] = {
      {0, 0, 0, 0},
      {255, 255, 0, 0},
      {16773328, 208, 240, 255},
      {15329791, 255, 233, 233},
      {16777215, 255, 255, 255},
      {-1, -1, -1, 255},
      {0x123456, 0x56, 0x34, 0x12},
  };
  for (const auto& c : cases) {
    const palvo::ColourParts p = palvo::Get_RGB(c.colour);
    EXPECT_EQ(p.red, c.red) << c.colour;
    EXPECT_EQ(p.green, c.green) << c.colour;
    EXPECT_EQ(p.blue, c.blue) << c.colour;
  }
}

TEST_F(PalvoTest, FirstRunClosedAtOnceWritesTheSixDefaults) {
  {
    PalvoWindow w;
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), "Posteris Color Selector          Version 1.0.00");
    EXPECT_EQ(w.label4()->text().toStdString(), palvo::kHelpText);
    EXPECT_TRUE(w.optInvoice()->isChecked());
    EXPECT_TRUE(w.optFore()->isChecked());
    // The window is not shown yet, so isVisible would be false for every child; isHidden reports
    // the explicit hide() alone.
    EXPECT_TRUE(w.optShade()->isHidden());
    EXPECT_EQ(fillColour(w.shape1()), QColor(208, 240, 255));
    EXPECT_EQ(w.lblRed()->text(), "Red: 0");
    EXPECT_FALSE(w.command3()->isEnabled());  // no logo
    w.show();
    // The Close button leads to closeEvent, the one place that writes, so the six values below
    // exist only after this click.
    QTest::mouseClick(w.btnExit(), Qt::LeftButton);
  }
  EXPECT_EQ(setting("ForeGroundColor"), "0");
  EXPECT_EQ(setting("BackGroundColor"), "16773328");
  EXPECT_EQ(setting("InvoiceShade"), "-1");
  EXPECT_EQ(setting("ForeGroundColorSTMT"), "0");
  EXPECT_EQ(setting("BackGroundColorSTMT"), "16777215");
  EXPECT_EQ(setting("StmtShade"), "15329791");
}

// The program's exit code: 0 after a close that saved the colours, 2 when they could not be
// saved (the message says so too).
TEST_F(PalvoTest, TheExitCodeSaysWhetherTheColoursWereSaved) {
  // The zero timer is queued before Run starts its event loop and fires once the loop is running.
  // Closing the last visible window then ends the loop, so Run can return.
  const auto closeSoon = [] {
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->close();
    });
  };
  closeSoon();
  EXPECT_EQ(palvo::Run(), 0);
  EXPECT_EQ(setting("StmtShade"), "15329791");
  EXPECT_TRUE(ui.messages.empty());

  // A user hive that is a folder takes no write.
  std::filesystem::remove(prefix.root() / "user.reg");
  // create_directory cannot replace an existing file, which is why user.reg is removed first.
  std::filesystem::create_directory(prefix.root() / "user.reg");
  closeSoon();
  EXPECT_EQ(palvo::Run(), palvo::kExitFailed);
  // The save reports once as a whole, however many of the six values were refused.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The colour settings could not be saved.");
}

TEST_F(PalvoTest, StatementSampleDialogAndDefaults) {
  platform::SaveSetting("Posteris", "SendEmail\\Settings", "StmtShade", "-1");
  platform::SaveSetting("Posteris", "SendEmail\\Settings", "BackGroundColorSTMT", "not a colour");
  PalvoWindow w;
  w.Form_Load();
  // The text that is no number was skipped on reading, so the member keeps its default of white.
  EXPECT_EQ(w.colours().backGroundColorSTMT, 16777215);
  w.optStatement()->click();
  EXPECT_EQ(w.label2()->text(), "Statement Logo");
  EXPECT_FALSE(w.optShade()->isHidden());
  EXPECT_EQ(fillColour(w.shade1()), QColor(255, 233, 233));  // -1 shows the default shade

  // Background from the colour dialog, then shade.
  w.optBack()->click();
  // Each click on the colour button takes the next answer; the empty one stands for a cancelled
  // dialog.
  ui.colorAnswers = {0x00112233u, 0x00445566u, std::nullopt};
  QTest::mouseClick(w.command1(), Qt::LeftButton);
  EXPECT_EQ(w.colours().backGroundColorSTMT, 0x112233);
  // Red is the low byte, so 0x112233 is red 0x33, green 0x22, blue 0x11.
  EXPECT_EQ(fillColour(w.shape1()), QColor(0x33, 0x22, 0x11));
  EXPECT_EQ(w.lblRed()->text(), "Red: 51");
  w.optShade()->click();
  QTest::mouseClick(w.command1(), Qt::LeftButton);
  EXPECT_EQ(w.colours().stmtShade, 0x445566);
  EXPECT_EQ(fillColour(w.shadeLabel(2)), QColor(0x66, 0x55, 0x44));
  // Cancelled: nothing changes.
  QTest::mouseClick(w.command1(), Qt::LeftButton);
  EXPECT_EQ(w.colours().stmtShade, 0x445566);
  // The dialog opens on the colour being edited, here the shade chosen one step earlier.
  EXPECT_EQ(ui.colorRequests.back(), 0x445566u);

  QTest::mouseClick(w.btnDefaults(), Qt::LeftButton);
  EXPECT_EQ(w.colours().stmtShade, 15329791);
  EXPECT_EQ(w.colours().backGroundColorSTMT, 16777215);
  EXPECT_EQ(w.colours().foreGroundColorSTMT, 0);
  // Restoring defaults reruns the statement handler, so the form type must not jump back to
  // Invoice.
  EXPECT_TRUE(w.optStatement()->isChecked());
  // Invoice defaults leave the invoice shade alone.
  w.optInvoice()->click();
  w.optFore()->click();
  ui.colorAnswers = {0x0000FF00u};
  QTest::mouseClick(w.command1(), Qt::LeftButton);
  EXPECT_EQ(textColour(w.headerLabel(1)), QColor(0, 255, 0));
  QTest::mouseClick(w.btnDefaults(), Qt::LeftButton);
  EXPECT_EQ(w.colours().foreGroundColor, 0);
  EXPECT_EQ(w.colours().backGroundColor, 16773328);
  EXPECT_EQ(w.colours().invoiceShade, -1);
}

TEST_F(PalvoTest, ColourMatchOnA2x2Logo) {
  writeLogo("logo");
  PalvoWindow w;
  w.Form_Load();
  w.show();
  ASSERT_TRUE(w.command3()->isEnabled());
  EXPECT_EQ(w.matchPicture().size(), QSize(2, 2));
  // The label has exactly the picture's size, so a click position in it is also a pixel position
  // in the logo.
  EXPECT_EQ(w.picture1()->size(), QSize(2, 2));

  // Without the crosshair a click does nothing.
  QTest::mouseClick(w.picture1(), Qt::LeftButton, {}, QPoint(0, 0));
  EXPECT_EQ(w.colours().foreGroundColor, 0);

  // The rows build on each other: the right click in the third changes nothing, so it still
  // expects the 0xFF0000 set by the second. That value is the blue pixel, since blue sits in the
  // third byte.
  struct Case {
    QPoint at;
    Qt::MouseButton button;
    int32_t fore;       // the invoice header text colour afterwards
    const char* shown;  // the right button's message, if any
  } cases[] = {
      {{1, 0}, Qt::LeftButton, 0x00FF00, nullptr},
      {{0, 1}, Qt::LeftButton, 0xFF0000, nullptr},
      {{0, 0}, Qt::RightButton, 0xFF0000, "Red: 255   Green: 0  Blue: 0"},
      {{1, 1}, Qt::LeftButton, 0xFFFFFF, nullptr},
  };
  for (const auto& c : cases) {
    ui.messages.clear();
    // A successful pick switches the crosshair off, so each row has to switch it on again.
    QTest::mouseClick(w.command3(), Qt::LeftButton);
    EXPECT_TRUE(w.colourMatchPointer());
    EXPECT_EQ(w.picture1()->cursor().shape(), Qt::CrossCursor);
    QTest::mouseClick(w.picture1(), c.button, {}, c.at);
    EXPECT_EQ(w.colours().foreGroundColor, c.fore) << c.at.x() << "," << c.at.y();
    EXPECT_FALSE(w.colourMatchPointer());
    if (c.shown) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, c.shown);
    } else {
      EXPECT_TRUE(ui.messages.empty());
    }
  }
  // Left on a pixel sets the background when "Background" is chosen.
  w.optBack()->click();
  QTest::mouseClick(w.command3(), Qt::LeftButton);
  w.Picture1_MouseDown(Qt::LeftButton, QPoint(1, 0));
  EXPECT_EQ(w.colours().backGroundColor, 0x00FF00);
  EXPECT_EQ(fillColour(w.shape1()), QColor(0, 255, 0));
  // Off the picture there is no colour: nothing changes and the crosshair stays.
  QTest::mouseClick(w.command3(), Qt::LeftButton);
  // The handler is called directly because (5, 5) lies outside the 2 x 2 label, where a real click
  // would not reach it.
  w.Picture1_MouseDown(Qt::LeftButton, QPoint(5, 5));
  EXPECT_TRUE(w.colourMatchPointer());
  EXPECT_EQ(w.colours().backGroundColor, 0x00FF00);
  // Nothing was written on the C: drive.
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\logopic.bmp")));
}

TEST_F(PalvoTest, LogoChoiceAndStatementLogoFromItsFolder) {
  writeLogo("logo");
  QImage wide(40, 10, QImage::Format_RGB32);
  wide.fill(Qt::black);
  // The window asks for "logowide"; the upper-case file name checks that the search ignores case.
  prefix.writeFile(std::string(kStore) + "LOGOWIDE", pngOf(wide).toStdString());
  // At 700 pixels this picture is taller than the 500-pixel frame, which gives the vertical scroll
  // bar a range.
  QImage stmt(30, 700, QImage::Format_RGB32);
  stmt.fill(Qt::blue);
  prefix.writeFile(std::string(kStore) + "stmtlogo", pngOf(stmt).toStdString());

  PalvoWindow w;
  w.Form_Load();
  EXPECT_EQ(w.matchPicture().size(), QSize(40, 10));  // the wide logo wins
  w.optStatement()->click();
  EXPECT_EQ(w.matchPicture().size(), QSize(30, 700));
  // The pixel colour shows that the statement file itself was decoded, as both invoice logos here
  // have other colours at that spot.
  EXPECT_EQ(w.matchPicture().pixelColor(0, 0), QColor(Qt::blue));
  // The scroll range covers what the frame cannot show; scrolling moves the picture.
  EXPECT_EQ(w.vScroll1()->maximum(), 700 - w.frame1()->height());
  EXPECT_EQ(w.vScroll1()->singleStep(), 50);
  EXPECT_EQ(w.vScroll1()->pageStep(), 100);
  w.vScroll1()->setValue(100);
  // The picture moves against the scroll value inside the fixed frame, so 100 puts its top at
  // -100.
  EXPECT_EQ(w.picture1()->y(), -100);
}

TEST_F(PalvoTest, WithoutTheSettingsFileTheColoursStillWork) {
  std::filesystem::remove(prefix.host(platform::tempFolder() + "KelCatalog.ini"));
  PalvoWindow w;
  w.Form_Load();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "DudError");
  // Without a store folder no logo is searched for, and the match button stays disabled as the
  // constructor left it.
  EXPECT_TRUE(w.storePictureFolder().empty());
  EXPECT_FALSE(w.command3()->isEnabled());
  ui.colorAnswers = {0x00000080u};
  QTest::mouseClick(w.command1(), Qt::LeftButton);
  // Form_Load preselects Invoice and Foreground, so the dialog's answer lands in this member
  // without another click.
  EXPECT_EQ(w.colours().foreGroundColor, 0x80);
}

TEST_F(PalvoTest, TheFrameFollowsTheWindowWidth) {
  PalvoWindow w;
  w.Form_Load();
  w.resize(1000, 700);
  // Qt holds back the resize event of a hidden widget until it is shown, so the frame has its new
  // width only after this call.
  w.show();
  // For 1000 pixels this is (15000 - 5520 - 625) / 15 = 8855 / 15, cut to 590.
  EXPECT_EQ(w.frame1()->width(), (1000 * 15 - 5520 - 625) / 15);
  EXPECT_EQ(w.hScroll1()->width(), w.frame1()->width());
  // QRect::right() is the last column inside the frame, so the bar starts one pixel further on.
  EXPECT_EQ(w.vScroll1()->x(), w.frame1()->geometry().right() + 1);
}

}  // namespace
