#pragma once
// The signature display control (ProgID "ENForm.SigDisplay"): a visible control that shows a
// signature given as nibble-converted OPOS point data and writes it as a monochrome bitmap. The
// points become a signature ink (pinpad/penware/ink), which draws the display and renders the
// file, so a signature looks the same here as from any other pad.
#include <QPointer>
#include <QWidget>

#include "components/opos/opos_controls.h"
#include "components/opos/point_array.h"
#include "platform/com/com.h"
#include "platform/com/control_site.h"

namespace opos {

// The display's surface: the signature fitted into the widget, on white.
class SigDisplayWidget final : public QWidget {
 public:
  explicit SigDisplayWidget(QWidget* parent = nullptr);
  void setStrokes(std::vector<SignatureStroke> strokes);
  const std::vector<SignatureStroke>& strokes() const { return strokes_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<SignatureStroke> strokes_;
};

// Writes strokes fitted into width x height pixels as a monochrome bitmap file (Windows path);
// false when there are no strokes or the file cannot be written (nothing is left then).
bool WriteStrokesBitmap(const std::vector<SignatureStroke>& strokes, const std::string& fileName,
                        int32_t width, int32_t height);

class SigDisplayControl final
    : public platform::com::ComObject<SigDisplayControl, ISigDisplay, IControlSite> {
 public:
  SigDisplayControl();
  ~SigDisplayControl() override;

  HRESULT SetOPOSBCNIBBLESignatureData(const std::string& data, int32_t* result) override;
  HRESULT WriteSignatureToFile(const std::string& fileName, int32_t format, int32_t width,
                               int32_t height, bool unused, int32_t* result) override;

  HRESULT GetWidget(QWidget** widget) override;
  HRESULT SetParentWidget(QWidget* parent) override;
  HRESULT Shown() override;

 private:
  QPointer<SigDisplayWidget> widget_;
  std::vector<SignatureStroke> strokes_;
};

}  // namespace opos
