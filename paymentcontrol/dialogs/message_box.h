#pragma once
// The control's own message box, TDialogMessageBox, and the routines that show every error the
// control reports to the user through it.
#include <QDialog>
#include <exception>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace paymentcontrol {

class TDialogMessageBox : public QDialog {
  Q_OBJECT
 public:
  // The form with `owner` as its owner, `msg` in its memo and `title` in its caption. Plays the
  // system sound "SystemExclamation" without waiting for it. The caller shows it modally.
  TDialogMessageBox(QWidget* owner, const std::string& msg, const std::string& title);

 private:
  QLabel* imgLogo_;
  QLabel* imgIcon_;
  QPlainTextEdit* memMessage_;
  QPushButton* btnOK_;
};

// Beeps and shows `msg` in the message box titled "Message", modally, owned by `owner`. On the
// offscreen platform, where nobody can press OK, the text goes to standard error instead and the
// call returns at once (the rule of the platform's message boxes; a test that drives the box
// turns it off with platform::setOffscreenBoxesAnswerAtOnce(false)).
void ShowMessageBox(const std::string& msg, QWidget* owner = nullptr);
// ShowMessageBox without an owner.
void ShowMessageText(const std::string& msg);
// ShowMessageText of the error's message.
void ShowExceptionMessage(const std::exception& error);

}  // namespace paymentcontrol
