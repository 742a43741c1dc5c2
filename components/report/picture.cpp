#include "components/report/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>

#include "platform/errors.h"
#include "platform/paths.h"

namespace report {

struct Picture::Data {
  QImage image;
  Twips width = 0;
  Twips height = 0;
  std::mutex partsMutex;
  std::map<std::tuple<int, int, int, int>, QImage> parts;
};

namespace {

// The format whose signature the data starts with (the marks Qt's readers of these formats look
// for), or empty. Named to the reader, only that format's reader is asked, rather than every
// plugin loaded and asked in turn.
QByteArray formatBySignature(const QByteArray& data) {
  if (data.startsWith("\xFF\xD8")) return "jpeg";
  if (data.startsWith("\x89PNG\r\n\x1A\n")) return "png";
  if (data.startsWith("BM")) return "bmp";
  return {};
}

double dotsPerInch(int dotsPerMeter) {
  double dpi = dotsPerMeter * 0.0254;
  // Files without a usable resolution are taken at screen resolution.
  return (dpi < 24 || dpi > 4800) ? 96.0 : dpi;
}

}  // namespace

Picture::Picture(QImage image) {
  if (image.isNull()) return;
  data_ = std::make_shared<Data>();
  data_->width = static_cast<Twips>(
      std::lround(image.width() * kTwipsPerInch / dotsPerInch(image.dotsPerMeterX())));
  data_->height = static_cast<Twips>(
      std::lround(image.height() * kTwipsPerInch / dotsPerInch(image.dotsPerMeterY())));
  data_->image = std::move(image);
}

Picture Picture::load(std::string_view winPath) {
  auto host = platform::toHostPath(winPath);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec))
    throw platform::Error::runtime(53, "Picture");
  std::ifstream in(*host, std::ios::binary);
  if (!in) throw platform::Error::runtime(75, "Picture");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  QByteArray data = QByteArray::fromStdString(bytes.str());
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // Decided by content: by the signature, else by every reader Qt has.
  const QByteArray signature = formatBySignature(data);
  QImageReader reader(&buffer, signature);
  reader.setAutoDetectImageFormat(signature.isEmpty());
  QByteArray format = reader.format();
  if (format != "jpeg" && format != "bmp" && format != "png")
    throw platform::Error::runtime(481, "Picture");
  QImage image = reader.read();
  if (image.isNull()) throw platform::Error::runtime(481, "Picture");
  return Picture(std::move(image));
}

void preparePictureReaders() {
  // A one-pixel JPEG written and read back: the reader's plugin and its decoder library are
  // loaded, and the decoder's per-thread state is set up, on this thread.
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImage pixel(1, 1, QImage::Format_RGB32);
  pixel.fill(Qt::white);
  pixel.save(&buffer, "jpeg");
  buffer.close();
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  reader.setAutoDetectImageFormat(false);
  reader.read();
}

const QImage& Picture::image() const {
  static const QImage none;
  return data_ ? data_->image : none;
}

Twips Picture::naturalWidth() const { return data_ ? data_->width : 0; }
Twips Picture::naturalHeight() const { return data_ ? data_->height : 0; }

QImage Picture::part(const QRect& source) const {
  if (!data_) return {};
  if (source == data_->image.rect()) return data_->image;
  std::lock_guard lock(data_->partsMutex);
  auto key = std::make_tuple(source.x(), source.y(), source.width(), source.height());
  auto it = data_->parts.find(key);
  if (it == data_->parts.end()) it = data_->parts.emplace(key, data_->image.copy(source)).first;
  return it->second;
}

PicturePlacement placePicture(const Picture& picture, const Rect& box, SizeMode mode,
                              PictureAlignment alignment) {
  PicturePlacement out;
  if (picture.isNull() || box.w <= 0 || box.h <= 0) return out;
  const QImage& image = picture.image();
  const double nw = std::max(1, picture.naturalWidth());
  const double nh = std::max(1, picture.naturalHeight());
  if (mode == SizeMode::Stretch) {
    out.dest = box;
    out.source = image.rect();
    return out;
  }
  double scale = 1.0;
  if (mode == SizeMode::Zoom) scale = std::min(box.w / nw, box.h / nh);
  const double w = nw * scale, h = nh * scale;
  // Top left of the (possibly larger than the box) picture, by alignment.
  double x = box.x, y = box.y;
  switch (alignment) {
    case PictureAlignment::TopLeft: break;
    case PictureAlignment::TopRight: x = box.x + box.w - w; break;
    case PictureAlignment::Center:
      x = box.x + (box.w - w) / 2;
      y = box.y + (box.h - h) / 2;
      break;
    case PictureAlignment::BottomLeft: y = box.y + box.h - h; break;
    case PictureAlignment::BottomRight:
      x = box.x + box.w - w;
      y = box.y + box.h - h;
      break;
  }
  // Cut to the box; the source follows the cut in pixels.
  const double left = std::max<double>(x, box.x), top = std::max<double>(y, box.y);
  const double right = std::min<double>(x + w, box.x + box.w),
               bottom = std::min<double>(y + h, box.y + box.h);
  if (right <= left || bottom <= top) return out;
  const double pxPerTwipX = image.width() / w, pxPerTwipY = image.height() / h;
  QRect source(static_cast<int>(std::floor((left - x) * pxPerTwipX + 1e-6)),
               static_cast<int>(std::floor((top - y) * pxPerTwipY + 1e-6)), 0, 0);
  source.setRight(static_cast<int>(std::ceil((right - x) * pxPerTwipX - 1e-6)) - 1);
  source.setBottom(static_cast<int>(std::ceil((bottom - y) * pxPerTwipY - 1e-6)) - 1);
  source = source.intersected(image.rect());
  out.dest = Rect{static_cast<Twips>(std::lround(left)), static_cast<Twips>(std::lround(top)),
                  static_cast<Twips>(std::lround(right - left)),
                  static_cast<Twips>(std::lround(bottom - top))};
  out.source = source;
  return out;
}

}  // namespace report
