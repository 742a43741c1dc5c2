#include "pinpad/core/windows/slide_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cctype>

#include "pinpad/core/base/device_types.h"
#include "platform/paths.h"

namespace pinpad {
namespace {

bool IsSignedBitmapName(std::string_view name) {
  if (name.size() < 5) return false;
  std::string tail(name.substr(name.size() - 5));
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".SBMP";
}

SlidePictureCheck Examine(int32_t type, QIODevice& source) {
  const SlidePictureRule rule = SlidePictureRuleOf(type);
  QImageReader reader(&source);
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) return SlidePictureCheck::Unreadable;
  if (reader.format() != QByteArray(rule.format)) return SlidePictureCheck::WrongFormat;
  // The size from the header: nothing is decoded for a picture of the wrong size.
  const QSize size = reader.size();
  if (!size.isValid()) return SlidePictureCheck::Unreadable;
  if (size.width() != rule.width || size.height() != rule.height)
    return SlidePictureCheck::WrongResolution;
  // A picture of the screen's size is small: decode it, so that a broken one is refused too.
  const QImage image = reader.read();
  if (image.isNull()) return SlidePictureCheck::Unreadable;
  if (rule.monochrome && image.depth() != 1) return SlidePictureCheck::NotMonochrome;
  return SlidePictureCheck::Accepted;
}

}  // namespace

SlidePictureRule SlidePictureRuleOf(int32_t type) {
  switch (type) {
    case kWelchAllynHHP3100: return {320, 240, true, "bmp"};
    case kHHPTT8810:
    case kHHPTT8500:
    case kHHPTT8501: return {320, 240, false, "bmp"};
    case kVeriFoneMx850:
    case kVeriFoneMx830:
    case kVeriFoneMx880: return {320, 240, false, "jpeg"};
    case kVeriFoneMx870: return {320, 234, false, "jpeg"};
    case kVeriFoneMx860: return {480, 272, false, "jpeg"};
    default: return {};
  }
}

SlidePictureCheck CheckSlidePictureBytes(int32_t type, std::string_view name,
                                         std::string_view bytes) {
  if (type == kHHPTT8501 && IsSignedBitmapName(name)) return SlidePictureCheck::Accepted;
  if (SlidePictureRuleOf(type).width == 0) return SlidePictureCheck::Accepted;
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return SlidePictureCheck::Unreadable;
  return Examine(type, buffer);
}

SlidePictureCheck CheckSlidePicture(int32_t type, std::string_view winPath) {
  if (type == kHHPTT8501 && IsSignedBitmapName(winPath)) return SlidePictureCheck::Accepted;
  if (SlidePictureRuleOf(type).width == 0) return SlidePictureCheck::Accepted;
  const auto host = platform::toHostPath(winPath);
  if (!host) return SlidePictureCheck::Unreadable;
  QFile file(QString::fromStdString(host->string()));
  if (!file.open(QIODevice::ReadOnly)) return SlidePictureCheck::Unreadable;
  return Examine(type, file);
}

std::string SlidePictureMessage(int32_t type, SlidePictureCheck check) {
  const SlidePictureRule rule = SlidePictureRuleOf(type);
  const std::string kind = std::string(rule.format) == "jpeg" ? "a JPEG" : "a bitmap";
  switch (check) {
    case SlidePictureCheck::Accepted: return {};
    case SlidePictureCheck::WrongResolution:
      return "Invalid image resolution.  The image must be " + std::to_string(rule.width) + "x" +
             std::to_string(rule.height);
    case SlidePictureCheck::NotMonochrome:
      return "Invalid color depth.  The image must be monochrome";
    case SlidePictureCheck::WrongFormat:
      return "Invalid image format.  The image must be " + kind + " picture";
    case SlidePictureCheck::Unreadable:
      return "Unable to read the image.  The image must be " + kind + " picture";
  }
  return {};
}

}  // namespace pinpad
