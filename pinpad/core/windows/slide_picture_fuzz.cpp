// Fuzz target: the picture check of a slide file. The first byte picks the device type; the
// rest is the file. Any bytes must give one of the check's answers, never a crash, and a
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
  static const int32_t kTypes[] = {2, 4, 6, 7, 13, 14, 15, 16, 17};
  const int32_t type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const pinpad::SlidePictureCheck check = pinpad::CheckSlidePictureBytes(type, "slide.pic", bytes);
  if (check == pinpad::SlidePictureCheck::Accepted) {
    QByteArray copy(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const pinpad::SlidePictureRule rule = pinpad::SlidePictureRuleOf(type);
    if (reader.size() != QSize(rule.width, rule.height)) std::abort();
  }
  return 0;
}
