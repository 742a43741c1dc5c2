/*
 * Drives the tablet by its numbered properties and methods and checks captured points, events,
 * screen pixels and written files. SignatureTablet gets mouse events through QTest, at two window
 * pixels to one screen pixel, while ScriptedTablet produces its own pen input with sign, touch and
 * tap. Tests of signing begin with startSigning, which leaves the tablet on with windows, picture
 * and touch areas in place; imageSettings switches it off and so has to follow the signing.
 * darkPixels measures what was drawn, and errorOf turns a thrown error into its number.
 */
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "components/tablet/lcd_picture.h"
#include "components/tablet/signature_tablet.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "sim/tablet/scripted_tablet.h"
#include "testing/temp_prefix.h"

namespace {

using tablet::TabletControl;
using testing_support::TempPrefix;

// The signing forms' start sequence: screen mapping, logical area, windows, start screen,
// touch areas CLEAR (1) and OK (0).
void startSigning(TabletControl& t, const tablet::LcdPicture& start) {
  t.putProperty(28, 1);
  t.callMethod(99, {0, 240, 128, 200, 250, 2000, 1300});
  // 2150 and 1700 are the spans of the area: 2650 - 500 and 2100 - 400.
  for (auto [id, v] : {std::pair{7, 500}, {9, 2650}, {8, 400}, {10, 2100}, {5, 2150}, {6, 1700}})
    t.putProperty(id, v);
  t.callMethod(101, {0, 0, 1, 1});
  t.callMethod(100, {1, 0, 0, 1, 1});
  // Clearing has to precede the picture, since method 105 whitens the picture layer too.
  t.callMethod(105, {0, 0, 0, 240, 128});
  t.putProperty(60, 2);
  t.putProperty(28, 1);
  t.callMethod(67, {});
  t.callMethod(104, {0, 2, 0, 0, 240, 128, start.handle()});
  t.callMethod(101, {32, 36, 200, 50});
  // The signing window covers x 32 to 231 and y 36 to 85; both touch areas start at y 95, so no
  // press can mean both.
  t.callMethod(100, {1, 32, 36, 200, 50});
  t.callMethod(106, {1, 1, 10, 95, 63, 24});
  t.callMethod(106, {0, 1, 184, 95, 47, 24});
  t.callMethod(113, {1});
}

void imageSettings(TabletControl& t) {
  // Turns pen input off; the captured strokes stay and are what method 71 draws.
  t.putProperty(28, 0);
  for (auto [id, v] : {std::pair{2, 1500}, {3, 500}, {30, 10}, {31, 10}, {1, 4}, {4, 8}, {32, 5}})
    t.putProperty(id, v);
}

// Gray below 100 of 255 counts as dark, which leaves out the white background and the faint edge
// pixels of antialiasing.
int darkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++n;
  return n;
}

// Gives 0 when nothing was thrown; an exception of another type passes through and fails the test.
long errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(SignatureTablet, PenStrokeInTheSigningWindowIsCapturedAndRaisesEvent10) {
  tablet::SignatureTablet t;
  tablet::LcdPicture start(tablet::SignScreenPicture(false));
  std::vector<int32_t> events;
  t.setEventHandler([&](int32_t e) { events.push_back(e); });
  startSigning(t, start);
  t.show();

  // Screen (40, 60) to (200, 60) at scale 2; the widget takes mouse presses as the pen.
  QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(80, 120));
  // Sixteen moves that zigzag between window y 140 and 120, all inside the signing window, so
  // press and moves make 17 positions. The release adds none.
  for (int x = 100; x <= 400; x += 20) QTest::mouseMove(&t, QPoint(x, 120 + (x % 40)));
  QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(400, 120));
  EXPECT_EQ(events, std::vector<int32_t>{10});
  EXPECT_GE(t.callMethod(70, {}), 6);
  EXPECT_EQ(t.callMethod(72, {}), 1);
  EXPECT_EQ(t.callMethod(107, {0}), 0);
  EXPECT_EQ(t.callMethod(107, {1}), 0);
  // The ink shows on the tablet's screen inside the screen window.
  EXPECT_GT(darkPixels(t.model().screen().copy(40, 40, 170, 40)), 20);

  // A touch on the OK area: no ink, event 10, area 0 reads as touched until method 113.
  const int before = t.callMethod(70, {});
  // Window (400, 210) is screen (200, 105): inside OK's 184 to 230 by 95 to 118 and below the
  // signing window.
  QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(2 * 200, 2 * 105));
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(t.callMethod(107, {0}), 1);
  EXPECT_EQ(t.callMethod(107, {1}), 0);
  EXPECT_EQ(t.callMethod(70, {}), before);
  t.callMethod(113, {1});
  EXPECT_EQ(t.callMethod(107, {0}), 0);

  // Method 67 drops the signature and its ink.
  t.callMethod(67, {});
  EXPECT_EQ(t.callMethod(70, {}), 0);
  EXPECT_EQ(darkPixels(t.model().screen().copy(40, 40, 170, 40)), 0);
}

TEST(SignatureTablet, NothingIsTakenWhileTheTabletIsOff) {
  tablet::SignatureTablet t;
  tablet::LcdPicture start(tablet::SignScreenPicture(false));
  int events = 0;
  t.setEventHandler([&](int32_t) { ++events; });
  startSigning(t, start);
  t.putProperty(28, 0);
  QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(80, 120));
  QTest::mouseMove(&t, QPoint(300, 130));
  QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(300, 130));
  // The same spot on OK that counts as a touch when the tablet is on.
  QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(400, 210));
  EXPECT_EQ(events, 0);
  EXPECT_EQ(t.callMethod(70, {}), 0);
  EXPECT_EQ(t.callMethod(107, {0}), 0);
}

TEST(SignatureTablet, WritesTheSignatureAsAJpegOfTheImageSettings) {
  TempPrefix prefix;
  // Puts a file in the folder first, because method 71 answers 0 where the folder is missing.
  prefix.writeFile("\\\\S1\\KELLINK\\KEL2\\sign\\shop\\keep.txt", "x");
  sim::ScriptedTablet t;
  tablet::LcdPicture start(tablet::SignScreenPicture(false));
  startSigning(t, start);
  t.sign(10);
  EXPECT_EQ(t.callMethod(70, {}), 10);
  imageSettings(t);
  const std::string path = "\\\\S1\\KELLINK\\KEL2\\sign\\shop\\SR88.jpg";
  EXPECT_EQ(t.callMethod(71, {path}), 1);

  std::string bytes = prefix.readFile(path);
  ASSERT_GT(bytes.size(), 3u);
  EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF"));  // a JPEG
  QImage image;
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                 static_cast<int>(bytes.size())));
  EXPECT_EQ(image.size(), QSize(1500, 500));
  EXPECT_GT(darkPixels(image), 500);                     // the stroke, 5 pixels wide
  EXPECT_EQ(darkPixels(image.copy(0, 0, 1500, 10)), 0);  // the border stays blank

  // Format other than 4: a bitmap under whatever name.
  t.putProperty(1, 0);
  ASSERT_EQ(t.callMethod(71, {"\\\\S1\\KELLINK\\KEL2\\sign\\shop\\SR89.jpg"}), 1);
  EXPECT_EQ(prefix.readFile("\\\\S1\\KELLINK\\KEL2\\sign\\shop\\SR89.jpg").substr(0, 2), "BM");
}

TEST(SignatureTablet, AFolderThatIsMissingGivesNoFileAndAnswersZero) {
  TempPrefix prefix;
  sim::ScriptedTablet t;
  tablet::LcdPicture start(tablet::SignScreenPicture(false));
  startSigning(t, start);
  t.sign(8);
  imageSettings(t);
  const std::string path = "\\\\S1\\KELLINK\\KEL2\\sign\\invoice\\77.jpg";
  EXPECT_EQ(t.callMethod(71, {path}), 0);
  EXPECT_FALSE(platform::fileExists(path));
  // An empty path is answered before an image is made.
  EXPECT_EQ(t.callMethod(71, {""}), 0);
}

TEST(SignatureTablet, BadMembersAndArgumentsFailWithTheirErrorNumbers) {
  sim::ScriptedTablet t;
  // The cases share one tablet, and each has to throw its number: a call that succeeds makes
  // errorOf return 0 and fails with the text in what.
  struct Case {
    const char* what;
    std::function<void()> call;
    long error;
  } cases[] = {
      {"unknown property", [&] { t.putProperty(29, 1); }, 438},
      {"unknown method", [&] { t.callMethod(68, {}); }, 438},
      {"too few arguments",
       [&] {
         t.callMethod(101, {1, 2, 3});
       },
       450},
      {"too many arguments", [&] { t.callMethod(70, {1}); }, 450},
      {"text for a number", [&] { t.callMethod(107, {"OK"}); }, 13},
      {"negative width",
       [&] {
         t.callMethod(101, {0, 0, -1, 5});
       },
       5},
      {"unknown picture",
       [&] {
         t.callMethod(104, {0, 2, 0, 0, 240, 128, 12345});
       },
       481},
      {"empty screen mapping",
       [&] {
         // The zero is the screen width that toTablet divides by.
         t.callMethod(99, {0, 0, 128, 200, 250, 2000, 1300});
       },
       5},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.error) << c.what;
  // The failed calls are recorded as well.
  EXPECT_TRUE(t.called("put 29 1"));
}

TEST(SignatureTablet, PicturesAndClearingOnTheScreen) {
  sim::ScriptedTablet t;
  QImage black(240, 128, QImage::Format_RGB32);
  black.fill(Qt::black);
  tablet::LcdPicture picture(black);
  t.callMethod(104, {0, 2, 0, 0, 240, 128, picture.handle()});
  EXPECT_EQ(darkPixels(t.model().screen()), 240 * 128);
  // Whitens the left 120 columns, so half of the 240 * 128 = 30720 dark pixels remain: 15360.
  t.callMethod(105, {0, 0, 0, 120, 128});
  EXPECT_EQ(darkPixels(t.model().screen()), 120 * 128);
  // The picture is destroyed when the lambda returns, so the handle it leaves behind no longer
  // finds one.
  const int32_t gone = [] {
    return tablet::LcdPicture(QImage(1, 1, QImage::Format_RGB32)).handle();
  }();
  EXPECT_EQ(errorOf([&] { t.callMethod(104, {0, 2, 0, 0, 240, 128, gone}); }), 481);
}

TEST(ScriptedTablet, RecordsEveryCallInOrderAndScriptsThePen) {
  sim::ScriptedTablet t;
  tablet::LcdPicture start(tablet::SignScreenPicture(false));
  std::vector<std::string> seen;
  // Records the event number and then whether areas 0 and 1 read as touched, so "10:10" is a touch
  // on OK and "10:01" one on CLEAR.
  t.setEventHandler([&](int32_t e) {
    seen.push_back(std::to_string(e) + ":" + std::to_string(t.callMethod(107, {0})) +
                   std::to_string(t.callMethod(107, {1})));
    // Without this reset a touch would still show in the entries of later events.
    t.callMethod(113, {1});
  });
  startSigning(t, start);
  ASSERT_GE(t.calls().size(), 3u);
  EXPECT_EQ(t.calls()[0], "put 28 1");
  EXPECT_EQ(t.calls()[1], "call 99 0 240 128 200 250 2000 1300");
  EXPECT_EQ(t.calls().back(), "call 113 1");

  t.sign(5);
  t.touch(0);
  t.touch(1);
  t.tap(QPointF(5, 5));  // outside the signing window and every touch area
  EXPECT_EQ(seen, (std::vector<std::string>{"10:00", "10:10", "10:01", "10:00"}));
  EXPECT_EQ(t.eventsRaised(), 4);
  t.touch(7);  // never added: no pen event
  EXPECT_EQ(t.eventsRaised(), 4);
}

}  // namespace
