/*
 * Holds the fixed order of tablet calls for a signature: put the screen up, write the image, leave
 * the tablet blank and off.
 */
#include "components/tablet/signing_screen.h"

#include "platform/files.h"

namespace tablet {

void ShowSigningScreen(TabletControl& t, const SigningScreen& screen, int32_t startPicture) {
  if (screen.switchOffFirst) t.putProperty(kTabletState, 0);
  t.putProperty(kTabletState, 1);
  t.callMethod(kScreenMapping, {0, 240, 128, 200, 250, 2000, 1300});
  t.putProperty(kLogicalLeft, 500);
  t.putProperty(kLogicalRight, 2650);
  t.putProperty(kLogicalTop, 400);
  t.putProperty(kLogicalBottom, 2100);
  // Width and height must agree with the edges above: 2650 - 500 = 2150 and 2100 - 400 = 1700.
  t.putProperty(kLogicalWidth, 2150);
  t.putProperty(kLogicalHeight, 1700);
  // Both windows shrink to one pixel until the picture stands; their real size follows below.
  t.callMethod(kScreenWindow, {0, 0, 1, 1});
  t.callMethod(kSigningWindow, {1, 0, 0, 1, 1});
  t.callMethod(kClearScreenArea, {0, 0, 0, 240, 128});
  t.putProperty(kCaptureMode, 2);
  if (screen.switchOnBeforeClear) t.putProperty(kTabletState, 1);
  t.callMethod(kClearSignature, {});
  t.callMethod(kShowPicture, {0, 2, 0, 0, 240, 128, startPicture});
  t.callMethod(kScreenWindow, {screen.signingLeft, 36, 200, 50});
  // Same rectangle as the ink window, so ink appears where the pen captures.
  t.callMethod(kSigningWindow, {1, screen.signingLeft, 36, 200, 50});
  // Area 1 is CLEAR and area 0 is OK, matching the drawn boxes.
  t.callMethod(kAddTouchArea, {1, 1, 10, 95, 63, 24});
  t.callMethod(kAddTouchArea, {0, 1, 184, 95, 47, 24});
  t.callMethod(kArmEvents, {1});
}

bool WriteSignatureImage(TabletControl& t, const std::string& path) {
  t.putProperty(kTabletState, 0);
  t.putProperty(kImageWidth, 1500);
  t.putProperty(kImageHeight, 500);
  t.putProperty(kImageBorderX, 10);
  t.putProperty(kImageBorderY, 10);
  t.putProperty(kImageFormat, 4);
  // Step 8 gives quality 100 - 5 x 8 = 60.
  t.putProperty(kImageCompression, 8);
  t.putProperty(kImagePenWidth, 5);
  const bool cleared = !platform::fileExists(path) || platform::deleteFile(path);
  // If the old file cannot be deleted, nothing is written and the result is false.
  return cleared && t.callMethod(kWriteImageFile, {path}) > 0 && platform::fileExists(path);
}

void CloseSigningScreen(TabletControl& t) {
  t.putProperty(kTabletState, 1);
  t.callMethod(kClearScreenArea, {0, 0, 0, 240, 128});
  t.putProperty(kCaptureMode, 1);
  t.putProperty(kTabletState, 0);
}

}  // namespace tablet
