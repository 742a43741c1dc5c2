#pragma once
// The picture check of a slide before it is stored, by the pad's rule (its family registers it
// with its slide-image device): the picture must be of the kind the pad takes (a bitmap or a
// JPEG) and exactly the size of the pad's screen, monochrome where the pad says so; a signed
// bitmap (".sbmp", any case) passes unexamined where the pad takes those. Only the file's header
// is read, so a picture whose header claims a huge size is refused without being decoded.
#include <string>
#include <string_view>

namespace pinpad {

enum class SlidePictureCheck {
  Accepted,
  WrongResolution,  // not the pad's screen size
  NotMonochrome,    // more than one bit per pixel, for a pad that takes monochrome only
  WrongFormat,      // a picture, but not of the pad's kind
  Unreadable,       // missing, unreadable, or not a picture at all
};

struct SlidePictureRule {
  int width = 0, height = 0;  // 0: any picture passes (a pad that takes no picture file)
  bool monochrome = false;
  const char* format = "";               // "bmp" or "jpeg"
  bool signedBitmapsUnexamined = false;  // ".sbmp" files pass unexamined
};

// Examines the picture at a Windows path.
SlidePictureCheck CheckSlidePicture(const SlidePictureRule& rule, std::string_view winPath);
// Examines picture bytes (the check without the file).
SlidePictureCheck CheckSlidePictureBytes(const SlidePictureRule& rule, std::string_view name,
                                         std::string_view bytes);

// The box text of a refusal ("Invalid image resolution.  The image must be 320x240"); empty for
// Accepted.
std::string SlidePictureMessage(const SlidePictureRule& rule, SlidePictureCheck check);

}  // namespace pinpad
