/*
 * Prepares the shared status window for a signature capture or a card swipe, setting the captions
 * and enabled states that the layouts leave alone.
 */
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
    // btnCancelClick reads this caption: with "&OK" the button ends the run with 1 instead of 2.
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

}  // namespace pinpad::hhp
