// The signature display as the status window uses it: point data in, a bitmap file out.
#include <QImage>
#include <QWidget>

#include "components/opos/opos_test_fixture.h"
#include "components/opos/point_array.h"
#include "platform/com/control_site.h"

namespace opos_test {
namespace {

// Takes plain words, so a test can write its points and stroke ends as x, y pairs.
std::string Nibbles(std::initializer_list<uint16_t> words) {
  return opos::NibbleEncode(PointWords(words));
}

// Counts dark pixels by grey value, which works for the monochrome file and for a grabbed widget
// with softened edges alike.
int InkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  return n;
}

class SigDisplay : public OposTest {
 protected:
  void SetUp() override {
    OposTest::SetUp();
    // Created by ProgID, so each test also passes through the server's class list and factory.
    display = create<ISigDisplay>(opos::kProgIdSigDisplay);
  }
  ComPtr<ISigDisplay> display;
};

TEST_F(SigDisplay, WritesTheSignatureFittedIntoTheSizeAsked) {
  int32_t rc = -1;
  // Two crossing diagonals. The farthest point is 200, 100, so the ink measures 201 by 101 before
  // it is fitted.
  display->SetOPOSBCNIBBLESignatureData(
      Nibbles({10, 10, 200, 100, 0xFFFF, 0xFFFF, 10, 100, 200, 10, 0xFFFF, 0xFFFF}), &rc);
  ASSERT_EQ(rc, opos::OPOS_SUCCESS);
  const std::string path = "C:\\Users\\Test\\Signature.bmp";
  // The folder has to exist first: writing into a missing one fails, as RefusesWhatItCannotWrite
  // shows.
  std::filesystem::create_directories(prefix.host("C:\\Users\\Test"));
  display->WriteSignatureToFile(path, 1, 345, 149, false, &rc);
  ASSERT_EQ(rc, opos::OPOS_SUCCESS);
  QImage image(QString::fromStdString(prefix.host(path).string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_LE(image.width(), 345);
  EXPECT_LE(image.height(), 149);
  EXPECT_GT(InkPixels(image), 100) << "both strokes drawn";
  EXPECT_EQ(image.depth(), 1);
}

TEST_F(SigDisplay, ABlankClearsWhatItShows) {
  int32_t rc = -1;
  // No stroke end here: the two points still form a stroke, so there is something to clear.
  display->SetOPOSBCNIBBLESignatureData(Nibbles({1, 1, 50, 50}), &rc);
  // One character is an odd length, so decoding fails and the strokes are dropped; the write below
  // then finds none.
  display->SetOPOSBCNIBBLESignatureData(" ", &rc);
  EXPECT_EQ(rc, opos::OPOS_E_ILLEGAL);
  display->WriteSignatureToFile("C:\\Signature.bmp", 1, 100, 50, false, &rc);
  EXPECT_EQ(rc, opos::OPOS_E_NOEXIST);
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\Signature.bmp")));
}

TEST_F(SigDisplay, RefusesWhatItCannotWrite) {
  int32_t rc = -1;
  display->SetOPOSBCNIBBLESignatureData(Nibbles({1, 1, 50, 50}), &rc);
  // Each case breaks one condition: an unknown format, a width under 1, a height over 4096.
  for (auto [format, width, height] : {std::tuple{2, 100, 50}, {1, 0, 50}, {1, 100, 5000}}) {
    display->WriteSignatureToFile("C:\\Signature.bmp", format, width, height, false, &rc);
    EXPECT_EQ(rc, opos::OPOS_E_ILLEGAL) << format << " " << width << "x" << height;
  }
  // The arguments pass the checks this time, so the failure comes from the writing itself.
  display->WriteSignatureToFile("C:\\No\\Such\\Folder\\Signature.bmp", 1, 100, 50, false, &rc);
  EXPECT_EQ(rc, opos::OPOS_E_FAILURE);
}

TEST_F(SigDisplay, IsAWidgetTheHostPlaces) {
  ComPtr<IControlSite> site = display.as<IControlSite>();
  ASSERT_TRUE(site);
  QWidget window;
  // From here the window owns the widget and deletes it when the test body ends. The control
  // outlives both, and its QPointer is null by then, so nothing is deleted twice.
  ASSERT_EQ(site->SetParentWidget(&window), S_OK);
  QWidget* widget = nullptr;
  ASSERT_EQ(site->GetWidget(&widget), S_OK);
  EXPECT_EQ(widget->parentWidget(), &window);
  int32_t rc = -1;
  display->SetOPOSBCNIBBLESignatureData(Nibbles({0, 0, 300, 140}), &rc);
  // The size is set after the strokes: the ink is fitted at painting time, so the order does not
  // matter.
  widget->setGeometry(12, 12, 345, 149);
  const QImage shot = widget->grab().toImage();
  EXPECT_GT(InkPixels(shot), 50);
}

}  // namespace
}  // namespace opos_test
