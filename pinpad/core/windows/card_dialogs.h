#pragma once
// The PC-side card dialogs, for devices that cannot read a card or ask for the card type
// themselves. TfrmCreditCardSwipe reads a swipe from a reader that types like a keyboard, or
// lets the operator key in the number and expiry. TfrmCardType asks "Credit or Debit?". Both are
// modal, live for one call, and are owned by the library's application window; the window rule
// applies to the caller's window around them.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window_handles.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pinpad {

class TProcessCC;

class TfrmCreditCardSwipe : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kSwipePrompt = "-- Swipe Credit Card --";

  // Makes the card-data holder (KeystrelError when the card-data object cannot be created) and
  // reads the swipe delay ("Card Swipe Delay").
  explicit TfrmCreditCardSwipe(QWidget* owner = nullptr);
  ~TfrmCreditCardSwipe() override;

  // The result after OK: the holder's fields (track data, tracks, account, expiry, name).
  TProcessCC& Holder() { return *holder_; }
  bool IgnoreTrackErrors() const { return ignoreTrackErrors_; }

  QLabel* lblCreditCard = nullptr;
  QLineEdit* txtCreditCard = nullptr;
  QLabel* lblExpiration = nullptr;
  QLineEdit* txtExpiration = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QTimer* TimerSwipe = nullptr;

  void TimerSwipeTimer();
  void btnOKClick();
  void btnCancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool CardEditKey(class QKeyEvent* key);
  bool FormEnter(class QKeyEvent* key);

  std::unique_ptr<TProcessCC> holder_;
  bool ignoreTrackErrors_ = false;
  QTimer* limit_ = nullptr;  // no operator: the window ends as Cancel after kLongestWaitMs
};

class TfrmCardType : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCardType(QWidget* owner = nullptr);

  // 1 credit, 0 debit; -1 until a button is pressed.
  int32_t CardType = -1;

  QLabel* imgCardType = nullptr;
  QLabel* lblCardType = nullptr;
  QPushButton* btnCredit = nullptr;
  QPushButton* btnDebit = nullptr;
  QPushButton* btnInitialFocus = nullptr;

  void btnCreditClick();
  void btnDebitClick();

 private:
  QTimer* limit_ = nullptr;
};

// The window of the call under way (none between calls).
extern TfrmCreditCardSwipe* frmCreditCardSwipe;
extern TfrmCardType* frmCardType;

// A card swiped or typed: true with the outputs filled (track 3 always empty) when the window
// closed with OK; false with the outputs untouched on Cancel, Escape or a close. An empty caption
// keeps "Credit Card".
bool RunCardSwipeDialog(platform::HWND callerWindow, const std::string& caption,
                        std::string* trackData, std::string* track1, std::string* track2,
                        std::string* track3, std::string* ccNum, std::string* expMonth,
                        std::string* expYear, std::string* name);

// What RunCardTypeDialog gives when the window closed without a choice: a cancel, the
// TranResult "Function Canceled", never debit.
inline constexpr int32_t kCardTypeCanceled = 3;
// 1 credit, 0 debit, or kCardTypeCanceled.
int32_t RunCardTypeDialog(platform::HWND callerWindow);

// Makes RunCardSwipeDialog the PC card swipe of the device base class.
void RegisterCardDialogs();

}  // namespace pinpad
