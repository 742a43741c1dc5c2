#pragma once
// The picture check of a slide before it is stored: the picture must be of the kind the pad
// takes (a bitmap for the HHP pads, a JPEG for the Mx 8xx) and exactly the size of the pad's
// screen; the HHP 3100 takes monochrome pictures only; a TT8501 signed bitmap (".sbmp", any
// case) passes unexamined. Only the file's header is read, so a picture whose header claims a
// huge size is refused without being decoded.
#include <cstdint>
#include <string>
#include <string_view>

namespace pinpad {

enum class SlidePictureCheck {
  Accepted,
  WrongResolution,  // not the pad's screen size
  NotMonochrome,    // HHP 3100: more than one bit per pixel
  WrongFormat,      // a picture, but not of the pad's kind
  Unreadable,       // missing, unreadable, or not a picture at all
};

struct SlidePictureRule {
  int width = 0, height = 0;  // 0: no picture is taken (Ingenico slots)
  bool monochrome = false;
  const char* format = "";  // "bmp" or "jpeg"
};

// The rule of a device type: 2, 4, 6, 7 bitmaps of 320 x 240 (2 monochrome); 13, 15, 16 JPEG
// 320 x 240; 14 JPEG 320 x 234; 17 JPEG 480 x 272; other types take no picture.
SlidePictureRule SlidePictureRuleOf(int32_t type);

// Examines the picture at a Windows path for the device type.
SlidePictureCheck CheckSlidePicture(int32_t type, std::string_view winPath);
// Examines picture bytes (the check without the file).
SlidePictureCheck CheckSlidePictureBytes(int32_t type, std::string_view name,
                                         std::string_view bytes);

// The box text of a refusal ("Invalid image resolution.  The image must be 320x240"); empty for
// Accepted.
std::string SlidePictureMessage(int32_t type, SlidePictureCheck check);

}  // namespace pinpad
