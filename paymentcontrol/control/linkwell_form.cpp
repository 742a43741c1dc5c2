#include "paymentcontrol/control/linkwell_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace paymentcontrol {
namespace {

QPixmap Logo() {
  QPixmap logo(TLinkwellForm::kSide, TLinkwellForm::kSide);
  logo.fill(QColor(0x1F, 0x4E, 0x79));
  QPainter p(&logo);
  p.setPen(QPen(Qt::white, 3));
  p.drawLine(7, 16, 13, 23);
  p.drawLine(13, 23, 25, 9);
  return logo;
}

}  // namespace

TLinkwellForm::TLinkwellForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName("TLinkwellForm");
  setWindowTitle("LinkwellForm");
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(Logo());
  Image1->move(0, 0);
  Image1->adjustSize();  // sized to its picture
  // Fixed: every resize, by a host or a layout, is answered with 32 by 32.
  setFixedSize(kSide, kSide);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace paymentcontrol
