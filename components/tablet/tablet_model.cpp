/*
 * Answers the numbered property and method calls of a signature tablet and turns pen input into
 * strokes and pictures. Pen positions arrive in screen pixels; addPoint stores each one in tablet
 * units in strokes_ and paints it on ink_, a layer kept apart from the pictures in base_. The
 * signature image is drawn from strokes_, so wiping ink off the screen does not remove a captured
 * point. Pen input counts only while the tablet is on, and a stroke needs a signing window set
 * before it.
 */
#include "components/tablet/tablet_model.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "components/tablet/lcd_picture.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace tablet {
namespace {

constexpr char kSource[] = "SignatureTablet";

[[noreturn]] void fail(long number) { throw platform::Error::runtime(number, kSource); }

// callMethod checks the count before it reads an argument, because intArg and rectArg index the
// vector without a bounds check.
void expectCount(const std::vector<Variant>& args, size_t count) {
  if (args.size() != count) fail(450);
}

int32_t intArg(const std::vector<Variant>& args, size_t i) {
  int32_t v = 0;
  HRESULT hr = args[i].toInt32(v);
  if (FAILED(hr)) fail(hr == DISP_E_OVERFLOW ? 6 : 13);
  return v;
}

// A rectangle of the screen from (x, y, width, height) at `first`.
QRect rectArg(const std::vector<Variant>& args, size_t first) {
  int32_t x = intArg(args, first), y = intArg(args, first + 1);
  int32_t w = intArg(args, first + 2), h = intArg(args, first + 3);
  if (x < 0 || y < 0 || w < 0 || h < 0 || x > 4 * kScreenWidth || y > 4 * kScreenHeight ||
      w > 4 * kScreenWidth || h > 4 * kScreenHeight)
    fail(5);
  return QRect(x, y, w, h);
}

// An id added here also needs a start value in the constructor: getProperty reads the map with
// at(), which throws std::out_of_range for a missing key.
bool isProperty(int32_t id) {
  switch (id) {
    case kImageFormat:
    case kImageWidth:
    case kImageHeight:
    case kImageCompression:
    case kLogicalWidth:
    case kLogicalHeight:
    case kLogicalLeft:
    case kLogicalTop:
    case kLogicalRight:
    case kLogicalBottom:
    case kTabletState:
    case kImageBorderX:
    case kImageBorderY:
    case kImagePenWidth:
    case kCaptureMode: return true;
    default: return false;
  }
}

constexpr int kLargestImageSide = 10000;

}  // namespace

TabletModel::TabletModel()
    : base_(kScreenWidth, kScreenHeight, QImage::Format_RGB32),
      ink_(kScreenWidth, kScreenHeight, QImage::Format_ARGB32_Premultiplied) {
  properties_ = {{kImageFormat, 0},      {kImageWidth, 600},    {kImageHeight, 200},
                 {kImageCompression, 0}, {kLogicalWidth, 2400}, {kLogicalHeight, 1280},
                 {kLogicalLeft, 0},      {kLogicalTop, 0},      {kLogicalRight, 2400},
                 {kLogicalBottom, 1280}, {kTabletState, 0},     {kImageBorderX, 0},
                 {kImageBorderY, 0},     {kImagePenWidth, 1},   {kCaptureMode, 1}};
  base_.fill(Qt::white);
  ink_.fill(Qt::transparent);
}

void TabletModel::putProperty(int32_t id, int32_t value) {
  if (!isProperty(id)) fail(438);
  properties_[id] = value;
  // Switching off ends the open stroke but keeps its points; after switching on again a new
  // penDown is needed before moves count.
  if (id == kTabletState && value == 0) inStroke_ = false;
}

int32_t TabletModel::getProperty(int32_t id) const {
  if (!isProperty(id)) fail(438);
  return properties_.at(id);
}

int32_t TabletModel::callMethod(int32_t id, const std::vector<Variant>& args) {
  switch (id) {
    case kClearSignature:
      expectCount(args, 0);
      strokes_.clear();
      // Must go with the strokes: a later penMove would otherwise call strokes_.back() on an empty
      // vector.
      inStroke_ = false;
      ink_.fill(Qt::transparent);
      return 0;
    case kPointCount: expectCount(args, 0); return pointCount();
    case kStrokeCount: expectCount(args, 0); return strokeCount();
    case kWriteImageFile: {
      expectCount(args, 1);
      std::string path;
      if (FAILED(args[0].toText(path))) fail(13);
      if (path.empty()) return 0;
      std::optional<std::string> bytes = encodedSignatureImage();
      return bytes && platform::writeFileBytes(path, *bytes) ? 1 : 0;
    }
    case kScreenMapping: {
      expectCount(args, 7);
      int32_t v[6];
      for (size_t i = 0; i < 6; ++i) v[i] = intArg(args, i + 1);
      intArg(args, 0);
      // The first two values are divisors in toTablet, so zero must not get through. The copy
      // comes after the checks, and a failed call leaves the old mapping in force.
      if (v[0] <= 0 || v[1] <= 0 || v[4] <= 0 || v[5] <= 0) fail(5);
      std::copy(std::begin(v), std::end(v), mapping_);
      return 0;
    }
    case kSigningWindow:
      expectCount(args, 5);
      intArg(args, 0);
      signingWindow_ = rectArg(args, 1);
      return 0;
    case kScreenWindow:
      expectCount(args, 4);
      screenWindow_ = rectArg(args, 0);
      return 0;
    case kShowPicture: {
      expectCount(args, 7);
      intArg(args, 0);
      intArg(args, 1);
      QRect at = rectArg(args, 2);
      std::optional<QImage> picture = LcdPictureByHandle(intArg(args, 6));
      if (!picture) fail(481);
      QPainter p(&base_);
      p.drawImage(at, *picture);
      return 0;
    }
    case kClearScreenArea: {
      expectCount(args, 5);
      intArg(args, 0);
      QRect area = rectArg(args, 1);
      QPainter(&base_).fillRect(area, Qt::white);
      QPainter p(&ink_);
      // The default mode would blend transparent over the ink and change nothing; Source
      // overwrites the pixels. strokes_ keeps its points.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(area, Qt::transparent);
      return 0;
    }
    case kAddTouchArea: {
      expectCount(args, 6);
      int32_t area = intArg(args, 0);
      intArg(args, 1);
      touchAreas_[area] = rectArg(args, 2);
      return 0;
    }
    case kTouchAreaTouched: expectCount(args, 1); return touched_.count(intArg(args, 0)) ? 1 : 0;
    case kClearInk:
      expectCount(args, 1);
      intArg(args, 0);
      ink_.fill(Qt::transparent);
      return 0;
    case kArmEvents:
      expectCount(args, 1);
      intArg(args, 0);
      // Touches pile up in touched_ until this call; clearing the signature does not reset them.
      touched_.clear();
      return 0;
    default: fail(438);
  }
}

std::optional<QRect> TabletModel::touchArea(int32_t area) const {
  auto it = touchAreas_.find(area);
  if (it == touchAreas_.end()) return std::nullopt;
  return it->second;
}

int TabletModel::pointCount() const {
  size_t n = 0;
  for (const auto& s : strokes_) n += s.size();
  return static_cast<int>(n);
}

// Scales the position and then adds the offset. With the mapping 240, 128, 200, 250, 2000, 1300,
// screen (120, 64) becomes (200 + 120 * 2000 / 240, 250 + 64 * 1300 / 128) = (1200, 900).
QPointF TabletModel::toTablet(QPointF s) const {
  return {mapping_[2] + s.x() * mapping_[4] / mapping_[0],
          mapping_[3] + s.y() * mapping_[5] / mapping_[1]};
}

void TabletModel::addPoint(QPointF at) {
  strokes_.back().push_back(toTablet(at));
  // On a stroke's first point lastInk_ is still the end of the stroke before; the clip keeps
  // whatever is drawn inside the screen window.
  if (screenWindow_.contains(at.toPoint()) || screenWindow_.contains(lastInk_.toPoint())) {
    QPainter p(&ink_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(screenWindow_);
    p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (strokes_.back().size() == 1)
      p.drawPoint(at);
    else
      p.drawLine(lastInk_, at);
  }
  lastInk_ = at;
}

void TabletModel::penDown(QPointF at) {
  if (!isOn()) return;
  inStroke_ = false;
  // The signing window comes first: a press inside it starts a stroke and touches no area, even
  // where the two overlap.
  if (signingWindow_.contains(at.toPoint())) {
    strokes_.emplace_back();
    inStroke_ = true;
    addPoint(at);
    return;
  }
  for (const auto& [number, rect] : touchAreas_)
    if (rect.contains(at.toPoint())) touched_.insert(number);
}

void TabletModel::penMove(QPointF at) {
  if (!isOn() || !inStroke_) return;
  // A position outside is skipped without ending the stroke, so on return a straight line joins
  // the last inside point to the new one.
  if (!signingWindow_.contains(at.toPoint())) return;
  addPoint(at);
}

bool TabletModel::penUp(QPointF) {
  if (!isOn()) return false;
  inStroke_ = false;
  return true;
}

QImage TabletModel::screen() const {
  QImage shown = base_;
  QPainter(&shown).drawImage(0, 0, ink_);
  return shown;
}

QImage TabletModel::signatureImage() const {
  const int w = getProperty(kImageWidth), h = getProperty(kImageHeight);
  if (w < 1 || h < 1 || w > kLargestImageSide || h > kLargestImageSide) fail(5);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  const double left = getProperty(kLogicalLeft), top = getProperty(kLogicalTop);
  const double lw = getProperty(kLogicalRight) - left, lh = getProperty(kLogicalBottom) - top;
  const int bx = std::clamp(getProperty(kImageBorderX), 0, w / 2);
  const int by = std::clamp(getProperty(kImageBorderY), 0, h / 2);
  const double tw = w - 2 * bx, th = h - 2 * by;
  if (lw <= 0 || lh <= 0 || tw <= 0 || th <= 0) return image;
  // The logical area, kept in proportion, fills the image inside its border.
  const double scale = std::min(tw / lw, th / lh);
  // Centres the scaled area. By the starting properties, 2400 by 1280 in 600 by 200 gives scale
  // min(0.25, 0.15625) = 0.15625, a width of 375 and ox = 112.5.
  const double ox = bx + (tw - lw * scale) / 2, oy = by + (th - lh * scale) / 2;
  auto place = [&](QPointF t) {
    return QPointF(ox + (t.x() - left) * scale, oy + (t.y() - top) * scale);
  };
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(bx, by, w - 2 * bx, h - 2 * by);
  p.setPen(QPen(Qt::black, std::clamp(getProperty(kImagePenWidth), 1, 50), Qt::SolidLine,
                Qt::RoundCap, Qt::RoundJoin));
  for (const auto& stroke : strokes_) {
    // A path of one point has no line to draw, so a tap is drawn as a dot. Strokes are never
    // empty: penDown adds a point as soon as it opens one.
    if (stroke.size() == 1) {
      p.drawPoint(place(stroke[0]));
      continue;
    }
    QPainterPath path(place(stroke[0]));
    for (size_t i = 1; i < stroke.size(); ++i) path.lineTo(place(stroke[i]));
    p.drawPath(path);
  }
  return image;
}

std::optional<std::string> TabletModel::encodedSignatureImage() const {
  QImage image = signatureImage();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const bool jpeg = getProperty(kImageFormat) == 4;
  QImageWriter writer(&buffer, jpeg ? "jpg" : "bmp");
  // Compression 0 gives quality 100, 8 gives 60 and 19 reaches the floor of 5.
  if (jpeg) writer.setQuality(std::clamp(100 - 5 * getProperty(kImageCompression), 5, 100));
  if (!writer.write(image)) return std::nullopt;
  return buffer.data().toStdString();
}

}  // namespace tablet
