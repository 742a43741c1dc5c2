#pragma once
// A picture for image controls and the watermark. Loaded by content (JPEG, BMP or PNG), whatever
// the file's name; copies share the image.
#include <memory>
#include <string_view>

#include <QImage>
#include <QRect>

#include "components/report/units.h"

namespace report {

// How a picture fills its box; the values are the ones the layouts set.
enum class SizeMode { Clip = 0, Stretch = 1, Zoom = 2 };
enum class PictureAlignment {
  TopLeft = 0,
  TopRight = 1,
  Center = 2,
  BottomLeft = 3,
  BottomRight = 4
};

class Picture {
 public:
  Picture() = default;  // the empty picture
  explicit Picture(QImage image);

  // Loads the file at a Windows path. Raises platform::Error 53 "File not found" when there is no
  // such file and 481 "Invalid picture" when its content is not a JPEG, BMP or PNG image.
  static Picture load(std::string_view winPath);

  bool isNull() const { return !data_; }
  const QImage& image() const;
  // The picture's own size in twips, from its resolution (96 dots per inch when it has none).
  Twips naturalWidth() const;
  Twips naturalHeight() const;
  // The part `source` (pixels) of the image; computed once per part and kept with the picture.
  QImage part(const QRect& source) const;

 private:
  struct Data;
  std::shared_ptr<Data> data_;
};

// Loads Qt's picture plugins and the JPEG library now, and sets up its per-thread state on this
// thread (a JPEG is written and read), for a program that reads pictures and draws them into a
// PDF (which writes them as JPEG) while another thread may be loading a library: loading a
// library, and a loaded library's first per-thread data, wait for a library being loaded.
void preparePictureReaders();

// Where a picture goes inside `box` under a size mode and alignment: the destination rectangle
// (inside the box) and the part of the image shown there.
struct PicturePlacement {
  Rect dest;
  QRect source;  // pixels
  bool empty() const { return dest.w <= 0 || dest.h <= 0 || source.isEmpty(); }
};
PicturePlacement placePicture(const Picture& picture, const Rect& box, SizeMode mode,
                              PictureAlignment alignment);

}  // namespace report
