#include "pinpad/hhp/status/hhp_kept_status_form.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "pinpad/core/device/pinpad_device.h"

namespace pinpad::hhp {

void TKeptStatusForm::StartSignatureLayout() {
  if (DisplayCapturedSignature) {
    ShowSignatureLayout();
  } else {
    ShowProgressLayout();
    btnCancel->setText(QStringLiteral("&OK"));
    btnCancel->setEnabled(false);
  }
  ImageSignature->setPixmap(QPixmap::fromImage(ImageBlank));
  btnAccept->setEnabled(false);
  btnRetry->setEnabled(false);
  btnDecline->setEnabled(true);
}

void TKeptStatusForm::StartSwipeLayout() {
  ShowProgressLayout();
  btnCancel->setText(QStringLiteral("&Cancel"));
  btnCancel->setEnabled(true);
  btnCancel->show();
  Card.Clear();
}

void TKeptStatusForm::WaitForOperator() {
  if (!operatorLimit_) {
    operatorLimit_ = new QTimer(this);
    operatorLimit_->setSingleShot(true);
    connect(operatorLimit_, &QTimer::timeout, this, [this] { Finish(2); });
  }
  operatorLimit_->start(static_cast<int>(kLongestWaitMs));
}

void TKeptStatusForm::StopWaitingForOperator() {
  if (operatorLimit_) operatorLimit_->stop();
}

}  // namespace pinpad::hhp
