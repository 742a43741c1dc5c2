#include "components/opos/sig_display_control.h"

#include <QPainter>
#include <algorithm>

#include "components/opos/opos_constants.h"
#include "pinpad/penware/ink/ink.h"
#include "pinpad/penware/ink/ink_bitmap.h"
#include "pinpad/penware/ink/ink_drawing.h"
#include "pinpad/penware/ink/painter_canvas.h"
#include "platform/files.h"

namespace opos {
namespace {

constexpr int32_t kFormatBitmap = 1;
constexpr int32_t kMaxSide = 4096;
// The largest coordinate an ink point holds.
constexpr int32_t kMaxCoordinate = 16383;

// The strokes as an ink whose extent reaches from the origin to the farthest point, at the
// screen's resolution (one point a pixel); null without points.
penware::PwInkPtr MakeInk(const std::vector<SignatureStroke>& strokes) {
  int32_t right = 0, bottom = 0;
  size_t points = 0;
  for (const SignatureStroke& stroke : strokes)
    for (const SignaturePoint& p : stroke) {
      right = std::max(right, std::min<int32_t>(p.x, kMaxCoordinate));
      bottom = std::max(bottom, std::min<int32_t>(p.y, kMaxCoordinate));
      ++points;
    }
  if (points == 0) return nullptr;
  penware::PwInkPtr ink(penware::PwCreateInk(right + 1, bottom + 1, penware::kScreenPixelsPerInch,
                                             penware::kScreenPixelsPerInch));
  if (!ink || !penware::PwReserveInkPoints(ink.get(), static_cast<uint32_t>(points)))
    return nullptr;
  for (const SignatureStroke& stroke : strokes) {
    bool connected = false;
    for (const SignaturePoint& p : stroke) {
      penware::PwAddInkPoint(ink.get(), std::min<int32_t>(p.x, kMaxCoordinate),
                             std::min<int32_t>(p.y, kMaxCoordinate), connected ? 1 : 0);
      connected = true;
    }
  }
  return ink;
}

}  // namespace

SigDisplayWidget::SigDisplayWidget(QWidget* parent) : QWidget(parent) {}

void SigDisplayWidget::setStrokes(std::vector<SignatureStroke> strokes) {
  strokes_ = std::move(strokes);
  update();
}

void SigDisplayWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  penware::PwInkPtr ink = MakeInk(strokes_);
  if (!ink) return;
  penware::PwPainterCanvas canvas(painter);
  penware::PwDrawInk(&canvas, ink.get(), 0, 0, width() - 1, height() - 1);
}

bool WriteStrokesBitmap(const std::vector<SignatureStroke>& strokes, const std::string& fileName,
                        int32_t width, int32_t height) {
  penware::PwInkPtr ink = MakeInk(strokes);
  if (!ink) return false;
  // The bitmap writers render with the library's render settings: fitted into the size asked
  // for, at the ink's own resolution, then the settings go back as they were.
  const penware::PwRenderSettings saved = penware::PwGetRenderSettings();
  penware::PwSetRenderSettings(width, height, -1, -1);
  const bool written = penware::PwWriteInkBitmapInfo(ink.get(), fileName.c_str()) == 1;
  penware::PwSetRenderSettings(saved.width, saved.height, saved.resolutionX, saved.resolutionY);
  if (!written) platform::deleteFile(fileName);
  return written;
}

SigDisplayControl::SigDisplayControl() : widget_(new SigDisplayWidget) {}

SigDisplayControl::~SigDisplayControl() {
  // A widget still without a parent window is the control's own.
  if (widget_ && !widget_->parent()) delete widget_.data();
}

HRESULT SigDisplayControl::SetOPOSBCNIBBLESignatureData(const std::string& data, int32_t* result) {
  if (!result) return E_POINTER;
  const std::optional<std::string> bytes = NibbleDecode(data);
  std::optional<std::vector<SignatureStroke>> strokes;
  if (bytes) strokes = DecodePoints(*bytes);
  if (!strokes) {
    // Not point data at all (a blank clears the display): nothing is shown.
    strokes_.clear();
    if (widget_) widget_->setStrokes({});
    *result = OPOS_E_ILLEGAL;
    return S_OK;
  }
  strokes_ = std::move(*strokes);
  if (widget_) widget_->setStrokes(strokes_);
  *result = OPOS_SUCCESS;
  return S_OK;
}

HRESULT SigDisplayControl::WriteSignatureToFile(const std::string& fileName, int32_t format,
                                                int32_t width, int32_t height, bool,
                                                int32_t* result) {
  if (!result) return E_POINTER;
  if (format != kFormatBitmap || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
      fileName.empty())
    *result = OPOS_E_ILLEGAL;
  else if (strokes_.empty())
    *result = OPOS_E_NOEXIST;
  else
    *result = WriteStrokesBitmap(strokes_, fileName, width, height) ? OPOS_SUCCESS : OPOS_E_FAILURE;
  return S_OK;
}

HRESULT SigDisplayControl::GetWidget(QWidget** widget) {
  if (!widget) return E_POINTER;
  *widget = widget_.data();
  return *widget ? S_OK : E_UNEXPECTED;
}

HRESULT SigDisplayControl::SetParentWidget(QWidget* parent) {
  if (!widget_) return E_UNEXPECTED;
  widget_->setParent(parent);
  return S_OK;
}

HRESULT SigDisplayControl::Shown() {
  if (!widget_) return E_UNEXPECTED;
  widget_->show();
  return S_OK;
}

}  // namespace opos
