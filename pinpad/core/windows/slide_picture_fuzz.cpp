// Fuzz target: the picture check of a slide file. The first byte picks the pad's rule; the rest
// is the file. Any bytes must give one of the check's answers, never a crash, and a
// picture the check accepts must be of the pad's size.
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pinpad/core/windows/slide_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const pinpad::SlidePictureRule kRules[] = {
      {.width = 320, .height = 240, .monochrome = true, .format = "bmp"},
      {.width = 320, .height = 240, .format = "bmp", .signedBitmapsUnexamined = true},
      {.width = 320, .height = 240, .format = "jpeg"},
      {.width = 320, .height = 234, .format = "jpeg"},
      {.width = 480, .height = 272, .format = "jpeg"},
  };
  const pinpad::SlidePictureRule& rule = kRules[data[0] % (sizeof kRules / sizeof kRules[0])];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const pinpad::SlidePictureCheck check = pinpad::CheckSlidePictureBytes(rule, "slide.pic", bytes);
  if (check == pinpad::SlidePictureCheck::Accepted) {
    QByteArray copy(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.size() != QSize(rule.width, rule.height)) std::abort();
  }
  return 0;
}
