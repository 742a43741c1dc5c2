/*
 * Runs two modal dialogs on the PC: one takes a card from a keyboard-like reader or from typing,
 * the other asks for credit or debit. In the swipe window an event filter sees keys before the
 * edits do; the first printable key starts a timer, and when it fires the collected text is parsed
 * into a card holder. Pressing OK checks the edits and refills the same holder from them. The
 * wrapper functions create a window, publish it in a global pointer while it lives, and copy card
 * data out only after OK.
 */
#include "pinpad/core/windows/card_dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/card/process_cc.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/application_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/device/window_rule.h"
#include "pinpad/core/settings/device_settings.h"
#include "platform/ui_services.h"

namespace pinpad {

TfrmCreditCardSwipe* frmCreditCardSwipe = nullptr;
TfrmCardType* frmCardType = nullptr;

namespace {

// Passed to done() and compared with what exec() returns. Escape, the close box and the time limit
// end in reject(), which gives 0, so callers test for OK and treat every other value as a cancel.
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

// Without systemMenu the window asks for no close button, which leaves the choice to the dialog's
// own buttons. The position centres the window in the primary screen's free area.
void FixedDialog(QDialog& d, const char* caption, int width, int height, bool systemMenu) {
  d.setWindowTitle(caption);
  Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint;
  if (systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  d.setWindowFlags(flags);
  d.setFixedSize(width, height);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    d.move(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
}

// The limit of a window no one answers: it closes as its cancel would.
QTimer* OperatorLimit(QDialog& d, const char* what) {
  // The timer belongs to the dialog and is returned stopped; the caller starts it. The pointer in
  // what is kept until the timeout, so it must outlive the dialog, as a string literal does.
  auto* t = new QTimer(&d);
  t->setSingleShot(true);
  t->setInterval(static_cast<int>(kLongestWaitMs));
  QObject::connect(t, &QTimer::timeout, &d, [&d, what] {
    WriteDebugLog(std::string(what) + ": no answer in time");
    d.reject();
  });
  return t;
}

// Tells a swipe in progress from typed digits, so that Enter can be read either way: "%B4111" or
// ";4111" counts as a track, while "4111" and the prompt, which begins with "-", do not.
bool IsTrackStart(const QString& text) {
  if (text.isEmpty()) return false;
  const QChar c = text.at(0);
  return c == '%' || c == ';' || c == 'B' || c == 'b';
}

}  // namespace

// ---- TfrmCreditCardSwipe ----

TfrmCreditCardSwipe::TfrmCreditCardSwipe(QWidget* owner) : QDialog(owner) {
  FixedDialog(*this, "Credit Card", 365, 176, true);
  lblCreditCard = new QLabel("Credit Card Number", this);
  lblCreditCard->setGeometry(16, 10, 200, 18);
  txtCreditCard = new QLineEdit(this);
  txtCreditCard->setObjectName("txtCreditCard");
  txtCreditCard->setGeometry(16, 30, 333, 24);
  lblExpiration = new QLabel("Expiration (MMYY)", this);
  lblExpiration->setGeometry(16, 64, 200, 18);
  txtExpiration = new QLineEdit(this);
  txtExpiration->setObjectName("txtExpiration");
  txtExpiration->setGeometry(16, 84, 80, 24);
  txtExpiration->setMaxLength(4);
  btnOk = new QPushButton("&OK", this);
  btnOk->setGeometry(186, 134, 75, 28);
  btnOk->setAutoDefault(false);
  btnCancel = new QPushButton("&Cancel", this);
  btnCancel->setGeometry(274, 134, 75, 28);
  btnCancel->setAutoDefault(false);
  TimerSwipe = new QTimer(this);
  TimerSwipe->setSingleShot(true);
  TimerSwipe->setInterval(3000);
  limit_ = OperatorLimit(*this, "Card swipe");

  connect(btnOk, &QPushButton::clicked, this, &TfrmCreditCardSwipe::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmCreditCardSwipe::btnCancelClick);
  connect(TimerSwipe, &QTimer::timeout, this, &TfrmCreditCardSwipe::TimerSwipeTimer);
  // The filter has to be on both edits: the swipe timer, the prompt handling and the expiry's
  // digit check all hang on events it sees first.
  txtCreditCard->installEventFilter(this);
  txtExpiration->installEventFilter(this);

  // FormCreate.
  holder_ = std::make_unique<TProcessCC>();
  txtCreditCard->setText(kSwipePrompt);
  // The prompt stays selected so that the first character typed or swiped replaces it instead of
  // being added to it.
  txtCreditCard->selectAll();
  // Replaces the 3000 ms set above with the configured delay.
  TimerSwipe->setInterval(ReadCardSwipeDelay());
  txtCreditCard->setFocus();
  // The limit counts from construction, and keys do not restart it.
  limit_->start();
}

TfrmCreditCardSwipe::~TfrmCreditCardSwipe() {
  // The edits held card data: overwrite them before they go.
  txtCreditCard->setText(QString(txtCreditCard->text().size(), QChar('0')));
  txtCreditCard->clear();
}

// Returning true swallows an event; anything else goes on to the edit. State read here is
// therefore the state before the key takes effect.
bool TfrmCreditCardSwipe::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtCreditCard) {
    switch (event->type()) {
      case QEvent::KeyPress: return CardEditKey(static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn:  // txtCreditCardEnter
        if (txtCreditCard->text().isEmpty() || txtCreditCard->text() == kSwipePrompt) {
          txtCreditCard->setText(kSwipePrompt);
          // The edit handles the focus event after this filter and may change the selection, so
          // selecting waits for the next turn of the event loop.
          QTimer::singleShot(0, txtCreditCard, [e = txtCreditCard] { e->selectAll(); });
        }
        break;
      case QEvent::MouseButtonRelease:  // txtCreditCardClick
        txtCreditCard->selectAll();
        break;
      case QEvent::FocusOut:  // txtCreditCardExit
        // Clears the prompt on leaving, so that it is not taken for a card number when OK is
        // pressed.
        if (txtCreditCard->text().contains(kSwipePrompt)) txtCreditCard->clear();
        break;
      default: break;
    }
  } else if (watched == txtExpiration) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        btnOKClick();  // OK is the default button once the expiry was entered
        return true;
      }
      const QString text = key->text();
      // Drops printable characters that are not digits, so typing "12x30" leaves "1230". Keys
      // without printable text, such as Tab and the arrows, pass through.
      if (!text.isEmpty() && text.at(0).isPrint() && !IsDigitOrBackspace(text.at(0).toLatin1()))
        return true;
    } else if (event->type() == QEvent::FocusIn) {  // txtExpirationEnter
      btnOk->setDefault(true);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Decides what a key in the card edit means. Enter after track text is the reader ending a track,
// and becomes "|"; any other Enter moves the focus. A printable key is left for the edit to
// insert, after starting the timer if it is the first.
bool TfrmCreditCardSwipe::CardEditKey(QKeyEvent* key) {
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (enter && !IsTrackStart(txtCreditCard->text())) return FormEnter(key);
  const QString typed = enter ? QString("|") : key->text();
  if (typed.isEmpty() || !typed.at(0).isPrint()) return false;  // editing keys work as usual
  const QString now = txtCreditCard->text();
  // The delay runs from the first character, not the last, so a whole swipe must arrive within it.
  // Text already in the edit keeps the timer from starting: after a failed parse the edit must be
  // emptied before another swipe is parsed.
  if ((now.isEmpty() || now == kSwipePrompt) && !TimerSwipe->isActive()) TimerSwipe->start();
  if (enter) {
    txtCreditCard->insert(typed);  // the reader's track separator stays in the text
    return true;
  }
  return false;
}

// An Enter that is not part of a swipe moves the focus (backwards with Shift).
bool TfrmCreditCardSwipe::FormEnter(QKeyEvent* key) {
  focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
  return true;
}

// Parses what the edit holds once the delay is over. A result of 0 with an account may close the
// window; any other outcome leaves it open for the operator.
void TfrmCreditCardSwipe::TimerSwipeTimer() {
  TimerSwipe->stop();
  SecureText swipe(txtCreditCard->text().toStdString());
  const int32_t result = holder_->Parse(swipe.view(), ignoreTrackErrors_);
  if (result == 0) {
    // A parse that succeeds without finding an account is no card: the holder is emptied and the
    // window stays.
    if (holder_->Account.empty()) {
      holder_->Clear();
      txtCreditCard->setFocus();
      return;
    }
    const auto text = [](const SecureText& t) {
      return QString::fromUtf8(t.view().data(), static_cast<qsizetype>(t.size()));
    };
    // The bare account replaces the raw track text, so if the window stays open the operator sees
    // the number and has only the expiry to add.
    txtCreditCard->setText(text(holder_->Account));
    if (!holder_->ExpMonth.empty()) {
      txtExpiration->setText(text(holder_->ExpMonth) + text(holder_->ExpYear));
      // The holder keeps the parsed tracks here, and the wrapper reads them after exec() returns.
      done(kModalOk);
    } else if (holder_->Account.view().substr(0, 6) == "499999") {
      done(kModalOk);
    }
  } else if (result == 1) {
    // Nothing is parsed again at this point; the flag takes effect when the timer next fires and
    // then lasts as long as the window.
    ignoreTrackErrors_ = true;  // the next parse takes what tracks are whole
  }
}

// Checks the number first, then the expiry, and shows at most one message per press. A refusal
// puts the focus on the faulty edit with its text selected and leaves the holder as it was.
void TfrmCreditCardSwipe::btnOKClick() {
  SecureText number(txtCreditCard->text().toStdString());
  if (!IsValidCardNumber(number.view())) {
    platform::ui().messageBox("Invalid Credit Card", "Credit Card",
                              platform::kMbOk | platform::kMbIconWarning);
    txtCreditCard->setFocus();
    txtCreditCard->selectAll();
    return;
  }
  const std::string expiry = txtExpiration->text().toStdString();
  std::string message;
  if (!IsValidExpiry(expiry, message)) {
    platform::ui().messageBox(message, "Credit Card", platform::kMbOk | platform::kMbIconWarning);
    txtExpiration->setFocus();
    txtExpiration->selectAll();
    return;
  }
  // Tracks from an earlier parse must not be returned alongside typed values, so the manual path
  // gives only account and expiry.
  holder_->Clear();
  holder_->Account = number;
  // "1230" splits into month "12" and year "30"; the size test gives an empty year when two
  // characters or fewer were accepted.
  holder_->ExpMonth.assign(expiry.substr(0, 2));
  holder_->ExpYear.assign(expiry.size() > 2 ? expiry.substr(2, 2) : std::string());
  done(kModalOk);
}

void TfrmCreditCardSwipe::btnCancelClick() { done(kModalCancel); }

// ---- TfrmCardType ----

TfrmCardType::TfrmCardType(QWidget* owner) : QDialog(owner) {
  FixedDialog(*this, "Credit or Debit", 321, 97, false);
  imgCardType = new QLabel(this);
  imgCardType->setGeometry(12, 12, 32, 32);
  imgCardType->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  lblCardType = new QLabel("Credit or Debit?", this);
  lblCardType->setGeometry(56, 18, 250, 20);
  btnCredit = new QPushButton("&Credit", this);
  btnCredit->setGeometry(136, 58, 80, 28);
  btnCredit->setAutoDefault(false);
  btnDebit = new QPushButton("&Debit", this);
  btnDebit->setGeometry(228, 58, 80, 28);
  btnDebit->setAutoDefault(false);
  // Takes the first focus, so that a stray Enter or Space when the window opens picks neither
  // answer; no handler is connected to it.
  btnInitialFocus =
      new QPushButton(this);  // outside the client area: neither choice is preselected
  btnInitialFocus->setGeometry(-200, -200, 10, 10);
  btnInitialFocus->setAutoDefault(false);
  btnInitialFocus->setFocus();
  connect(btnCredit, &QPushButton::clicked, this, &TfrmCardType::btnCreditClick);
  connect(btnDebit, &QPushButton::clicked, this, &TfrmCardType::btnDebitClick);
  limit_ = OperatorLimit(*this, "Card type");
  limit_->start();
}

void TfrmCardType::btnCreditClick() {
  CardType = 1;
  done(kModalOk);
}

void TfrmCardType::btnDebitClick() {
  CardType = 0;
  done(kModalOk);
}

// ---- The wrappers ----

bool RunCardSwipeDialog(platform::HWND callerWindow, const std::string& caption,
                        std::string* trackData, std::string* track1, std::string* track2,
                        std::string* track3, std::string* ccNum, std::string* expMonth,
                        std::string* expYear, std::string* name) {
  // Must come first, since Qt widgets need an application object before they are constructed.
  EnsureApplicationObject();
  ApplicationWindowScope scope(callerWindow, ApplicationWindowScope::kCallerWindow);
  // Declared after the scope, so it is destroyed first: the form goes before the application
  // window is restored. It also clears the global pointer when the constructor or exec() throws.
  struct Instance {
    std::unique_ptr<TfrmCreditCardSwipe> form;
    ~Instance() {
      frmCreditCardSwipe = nullptr;
      form.reset();
    }
  } instance;
  instance.form =
      std::make_unique<TfrmCreditCardSwipe>(platform::widgetOf(Library().ApplicationWindow));
  frmCreditCardSwipe = instance.form.get();
  if (!caption.empty()) frmCreditCardSwipe->setWindowTitle(QString::fromStdString(caption));
  if (frmCreditCardSwipe->exec() != kModalOk) return false;
  // The holder belongs to the form, so its values have to be copied before instance goes out of
  // scope.
  TProcessCC& card = frmCreditCardSwipe->Holder();
  auto put = [](std::string* out, const SecureText& value) {
    if (out) {
      // Old contents are wiped before the new value is stored, and an output passed as null is
      // skipped.
      WipeText(*out);
      out->assign(value.view());
    }
  };
  put(trackData, card.TrackData);
  put(track1, card.Track1);
  put(track2, card.Track2);
  put(track3, SecureText());
  put(ccNum, card.Account);
  put(expMonth, card.ExpMonth);
  put(expYear, card.ExpYear);
  put(name, card.Name);
  return true;
}

int32_t RunCardTypeDialog(platform::HWND callerWindow) {
  EnsureApplicationObject();
  ApplicationWindowScope scope(callerWindow, ApplicationWindowScope::kCallerWindow);
  struct Instance {
    std::unique_ptr<TfrmCardType> form;
    ~Instance() {
      frmCardType = nullptr;
      form.reset();
    }
  } instance;
  instance.form = std::make_unique<TfrmCardType>(platform::widgetOf(Library().ApplicationWindow));
  frmCardType = instance.form.get();
  frmCardType->exec();
  // The result of exec() is not needed: CardType is still -1 when no button was pressed, which
  // becomes 3, while Credit gives 1 and Debit 0. The value is read before the form is destroyed.
  return frmCardType->CardType < 0 ? kCardTypeCanceled : frmCardType->CardType;
}

void RegisterCardDialogs() {
  SetPCCardSwipeDialog([](platform::HWND owner, std::string* trackData, std::string* track1,
                          std::string* track2, std::string* track3, std::string* ccNum,
                          std::string* expMonth, std::string* expYear, std::string* name) {
    // The empty caption keeps the dialog's own title.
    return RunCardSwipeDialog(owner, std::string(), trackData, track1, track2, track3, ccNum,
                              expMonth, expYear, name);
  });
}

}  // namespace pinpad
