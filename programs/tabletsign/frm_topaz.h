#pragma once
// Stilloe's form: captures one signature on the tablet for an invoice or a shop reference,
// writes the signature image into the link directory and answers on the clipboard.
#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

#include "common/signature_command.h"
#include "components/tablet/lcd_picture.h"
#include "components/tablet/tablet_control.h"

class QFrame;
class QLabel;
class QPushButton;

namespace stilloe {

inline constexpr char kProgramTitle[] = "Stilloe";
inline constexpr char kNoSignature[] = "No Signature Captured!";
inline constexpr char kResultOkay[] = "OKAY";
inline constexpr char kResultCancel[] = "CANCEL";

class FrmTopaz : public QDialog {
  Q_OBJECT
 public:
  explicit FrmTopaz(std::unique_ptr<tablet::TabletControl> tablet, QWidget* parent = nullptr);
  ~FrmTopaz() override;

  // Start: command text, shop flag, settings, image path, tablet prepared. False when the
  // program is to end at once: a refused number or no settings file (each after its message).
  bool Form_Load(std::string_view commandLine);
  void InitRoutine();
  void OkayClick();
  void btnCancel_Click();
  void btnClear_Click();
  // Closes the form the way every close goes: the tablet cleared and off, the result text on
  // the clipboard. Runs once.
  void Unload();

  const common::SignatureCommand& command() const { return command_; }
  int shopFlag() const { return command_.shop ? 1 : 0; }
  const std::string& imagePath() const { return imagePath_; }
  const std::string& resultText() const { return resultText_; }
  bool unloaded() const { return unloaded_; }
  // False when the clipboard answer could not be handed over.
  bool answered() const { return answered_; }
  // True when OK was pressed on a signature that could not be saved.
  bool saveFailed() const { return saveFailed_; }

  tablet::TabletControl& SigPlus1() { return *tablet_; }
  QPushButton* btnOkay() const { return btnOkay_; }
  QPushButton* btnClear() const { return btnClear_; }
  QPushButton* btnCancel() const { return btnCancel_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape does not end the signing: a stray key must not lose the customer's signature.
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void PadHotSpotEvent();
  void closingSequence();
  // Runs a step that calls the tablet; a tablet failure is shown, never thrown into Qt.
  template <class F>
  void guarded(F&& step);

  std::unique_ptr<tablet::TabletControl> tablet_;
  tablet::LcdPicture image1_;  // accepted screen
  tablet::LcdPicture image2_;  // start screen
  common::SignatureCommand command_;
  std::string imagePath_;
  std::string resultText_;
  bool unloaded_ = false;
  bool answered_ = false;
  bool saveFailed_ = false;

  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QFrame* shape1_ = nullptr;
  QPushButton* btnOkay_ = nullptr;
  QPushButton* btnClear_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

}  // namespace stilloe
