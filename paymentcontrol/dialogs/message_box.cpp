/*
 * Builds a fixed-size message window in code and shows it modally. ShowMessageText and
 * ShowExceptionMessage both end in ShowMessageBox, which either writes the text to standard error
 * or runs a TDialogMessageBox until it closes. The box lives on the stack of that call, so its
 * child widgets go with it.
 */
#include "paymentcontrol/dialogs/message_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <iostream>

#include "paymentcontrol/dialogs/dialog_support.h"
#include "platform/system_sound.h"
#include "platform/ui_services.h"

namespace paymentcontrol {

TDialogMessageBox::TDialogMessageBox(QWidget* owner, const std::string& msg,
                                     const std::string& title)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setObjectName("TDialogMessageBox");
  setWindowTitle(QString::fromStdString(title));
  SetBackground(*this, Qt::white);
  setFont(DialogFont("MS Sans Serif", 11, true));

  imgLogo_ = new QLabel(this);
  imgLogo_->setObjectName("imgLogo");
  imgLogo_->setGeometry(0, 0, 105, 96);
  imgLogo_->setPixmap(LogoPicture());

  imgIcon_ = new QLabel(this);
  imgIcon_->setObjectName("imgIcon");
  // Right-aligned with a margin of 8: 373 - 51 - 8 puts the left edge at 314.
  imgIcon_->setGeometry(373 - 51 - 8, 8, 51, 49);
  imgIcon_->setPixmap(MessageIconPicture());

  memMessage_ = new QPlainTextEdit(this);
  memMessage_->setObjectName("memMessage");
  memMessage_->setGeometry(3, 100, 367, 94);
  memMessage_->setFrameShape(QFrame::NoFrame);
  memMessage_->setReadOnly(true);
  memMessage_->setFont(DialogFont("MS Sans Serif", 13, true));
  // The text goes in before the centring below, because the block format is merged into paragraphs
  // that already exist.
  memMessage_->setPlainText(QString::fromStdString(msg));
  // Every paragraph centred.
  QTextCursor all(memMessage_->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  all.mergeBlockFormat(centred);

  btnOK_ = new QPushButton("OK", this);
  btnOK_->setObjectName("btnOK");
  // Bottom right corner with margins of 8: left 290, top 207, which is 13 below the memo's end at
  // 194.
  btnOK_->setGeometry(373 - 75 - 8, 263 - 48 - 8, 75, 48);
  btnOK_->setDefault(true);
  connect(btnOK_, &QPushButton::clicked, this, [this] { done(1); });

  PlaceDialog(*this, 373, 263);
  platform::playSystemSound("SystemExclamation");
}

void ShowMessageBox(const std::string& msg, QWidget* owner) {
  // Comes first because Qt needs an application object before any widget is constructed.
  EnsureDialogApplication();
  if (platform::boxesAnswerAtOnce()) {
    std::cerr << "Message: " << msg << std::endl;
    return;
  }
  platform::messageBeep();
  TDialogMessageBox box(owner, msg, "Message");
  box.exec();
}

void ShowMessageText(const std::string& msg) { ShowMessageBox(msg, nullptr); }

void ShowExceptionMessage(const std::exception& error) { ShowMessageText(error.what()); }

}  // namespace paymentcontrol
