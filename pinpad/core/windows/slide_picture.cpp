#include "pinpad/core/windows/slide_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cctype>

#include "platform/paths.h"

namespace pinpad {
namespace {

bool IsSignedBitmapName(std::string_view name) {
  if (name.size() < 5) return false;
  std::string tail(name.substr(name.size() - 5));
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".SBMP";
}

SlidePictureCheck Examine(const SlidePictureRule& rule, QIODevice& source) {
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

SlidePictureCheck CheckSlidePictureBytes(const SlidePictureRule& rule, std::string_view name,
                                         std::string_view bytes) {
  if (rule.signedBitmapsUnexamined && IsSignedBitmapName(name)) return SlidePictureCheck::Accepted;
  if (rule.width == 0) return SlidePictureCheck::Accepted;
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return SlidePictureCheck::Unreadable;
  return Examine(rule, buffer);
}

SlidePictureCheck CheckSlidePicture(const SlidePictureRule& rule, std::string_view winPath) {
  if (rule.signedBitmapsUnexamined && IsSignedBitmapName(winPath))
    return SlidePictureCheck::Accepted;
  if (rule.width == 0) return SlidePictureCheck::Accepted;
  const auto host = platform::toHostPath(winPath);
  if (!host) return SlidePictureCheck::Unreadable;
  QFile file(QString::fromStdString(host->string()));
  if (!file.open(QIODevice::ReadOnly)) return SlidePictureCheck::Unreadable;
  return Examine(rule, file);
}

std::string SlidePictureMessage(const SlidePictureRule& rule, SlidePictureCheck check) {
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
