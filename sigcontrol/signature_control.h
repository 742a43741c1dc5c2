#pragma once
// The signature-capture control's surface and behaviour: the window a host places, the tablet
// sequence, and the signature image written for the invoice number or shop reference the host
// gave it. The COM class UserControl1 (user_control1.h) is a thin face over it.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "components/tablet/lcd_picture.h"
#include "components/tablet/tablet_control.h"
#include "platform/com/variant.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace sigcontrol {

inline constexpr char kLibraryName[] = "Quorra";
inline constexpr char kNoSignature[] = "No Signature Captured!";

class SignatureControl : public QWidget {
  Q_OBJECT
 public:
  explicit SignatureControl(std::unique_ptr<tablet::TabletControl> tablet,
                            QWidget* parent = nullptr);
  ~SignatureControl() override;

  // controlShutdown(CANC): 0 once the signature image was written; 1 after Decline, and after
  // an accepted signature that could not be written.
  std::function<void(int16_t canc)> controlShutdown;

  // What OkayClick did: saved the image, found no signature to save (the clerk may sign and try
  // again), or could not save it (`failure` says why; the host was told with controlShutdown 1).
  struct Acceptance {
    bool saved = false;
    std::string failure;
  };

  // Properties a host sets.
  platform::com::Variant xInvNumber;    // the invoice number or shop reference
  int32_t Shop = 0;                     // non-zero: a shop reference
  platform::com::Variant xInvolRecord;  // persisted only

  // Takes the number text from xInvNumber and shows it in Label2.
  void setinvnumber();
  void InitRoutine();
  Acceptance OkayClick();
  void btnCancel_Click();
  void btnClear_Click();
  // The host showed the control: version text, engine start, tablet prepared, focus on OK.
  void UserControl_Show();
  // The control goes away: the tablet cleared and off, the shared engine released. Runs once.
  void UserControl_Terminate();

  const std::string& numberText() const { return numberText_; }
  // The image path OkayClick writes to, for the number text and Shop as they are now.
  std::string imagePath() const;
  tablet::TabletControl& SigPlus1() { return *tablet_; }
  QLabel* Label2() const { return label2_; }
  QLabel* lblLCD() const { return lblLCD_; }
  QLabel* lblVersion() const { return lblVersion_; }
  QPushButton* btnOkay() const { return btnOkay_; }
  QPushButton* btnClear() const { return btnClear_; }
  QPushButton* btnCancel() const { return btnCancel_; }

 private:
  void PadHotSpotEvent();
  void closingSequence();
  // Runs a step that calls the tablet; a failure is shown, never thrown into the host.
  template <class F>
  void guarded(F&& step);

  std::unique_ptr<tablet::TabletControl> tablet_;
  tablet::LcdPicture image1_;  // accepted screen
  tablet::LcdPicture image2_;  // start screen
  std::string numberText_;
  bool terminated_ = false;
  QLabel* label1_ = nullptr;
  QLabel* lblVersion_ = nullptr;
  QTextEdit* text1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* lblLCD_ = nullptr;
  QLabel* lblHardware_ = nullptr;
  QPushButton* btnOkay_ = nullptr;
  QPushButton* btnClear_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

}  // namespace sigcontrol
