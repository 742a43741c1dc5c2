#pragma once
// The signature tablet control as its hosts reach it: properties and methods by number, and
// event 10, the tablet's pen or touch event. The numbers, arguments and values are those the
// signature forms use; `TabletModel` gives them their meaning.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/com/variant.h"

class QWidget;

namespace tablet {

using platform::com::Variant;

// Properties.
enum TabletProperty : int32_t {
  kImageFormat = 1,  // format of the written image: 4 = JPEG, anything else a bitmap
  kImageWidth = 2,   // written image size in pixels
  kImageHeight = 3,
  kImageCompression = 4,  // JPEG compression step: quality = 100 - 5 x step
  kLogicalWidth = 5,      // the tablet's logical signing area, in tablet units
  kLogicalHeight = 6,
  kLogicalLeft = 7,
  kLogicalTop = 8,
  kLogicalRight = 9,
  kLogicalBottom = 10,
  kTabletState = 28,   // 1 on (capture and events), 0 off
  kImageBorderX = 30,  // blank border of the written image, in pixels
  kImageBorderY = 31,
  kImagePenWidth = 32,  // ink width of the written image, in pixels
  kCaptureMode = 60,    // 2 while signing with the screen, 1 otherwise
};

// Methods (arguments in call order; all whole numbers except the path of 71).
enum TabletMethod : int32_t {
  kClearSignature = 67,     // (): drops the captured points and the ink on the screen
  kPointCount = 70,         // (): the number of captured points
  kWriteImageFile = 71,     // (path): writes the signature image; 1 when written, 0 when not
  kStrokeCount = 72,        // (): the number of captured strokes
  kScreenMapping = 99,      // (0, screen width, height, tablet x, y, width, height)
  kSigningWindow = 100,     // (1, x, y, width, height): where the pen captures, in screen pixels
  kScreenWindow = 101,      // (x, y, width, height): where the ink is shown, in screen pixels
  kShowPicture = 104,       // (0, 2, x, y, width, height, picture handle)
  kClearScreenArea = 105,   // (0, x, y, width, height)
  kAddTouchArea = 106,      // (area, 1, x, y, width, height)
  kTouchAreaTouched = 107,  // (area): 1 when the last pen event touched the area, else 0
  kClearInk = 109,          // (1): clears the ink shown on the screen
  kArmEvents = 113,         // (1): forgets the touches of the last pen event
};

// Event numbers.
inline constexpr int32_t kPenEvent = 10;

// The tablet's screen in pixels.
inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 128;

class TabletControl {
 public:
  using EventHandler = std::function<void(int32_t event)>;
  virtual ~TabletControl() = default;

  // A property by number. An unknown number fails with platform::Error 438.
  virtual void putProperty(int32_t id, int32_t value) = 0;
  virtual int32_t getProperty(int32_t id) = 0;
  // A method by number with its arguments in call order; its result (0 for a method without
  // one). Unknown numbers fail with error 438, a wrong argument count with 450, a bad
  // argument with 5 (13 for a type mismatch, 481 for an unknown picture handle).
  virtual int32_t callMethod(int32_t id, std::vector<Variant> args) = 0;
  // The handler receives kPenEvent after each pen or touch event while the tablet is on. It
  // runs on the thread that delivered the input and may call the members again.
  virtual void setEventHandler(EventHandler handler) = 0;
  // The control's window, for the host form to place, show and hide.
  virtual QWidget* widget() = 0;
};

}  // namespace tablet
