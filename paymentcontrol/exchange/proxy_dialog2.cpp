#include "paymentcontrol/exchange/proxy_dialog2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "platform/pumping_wait.h"

namespace paymentcontrol {
namespace {

QPixmap Draw() {
  QPixmap logo(16, 16);
  logo.fill(QColor(0x1F, 0x4E, 0x79));
  QPainter p(&logo);
  p.setPen(Qt::white);
  p.drawLine(3, 8, 7, 12);
  p.drawLine(7, 12, 13, 4);
  return logo;
}

// The small logo beside the labels, drawn once.
const QPixmap& Logo() {
  static const QPixmap logo = Draw();
  return logo;
}

}  // namespace

TProxyDialog2::TProxyDialog2(OwnerLinkRef lw, TVlxSocket& vlxSocket, std::string request,
                             uint32_t timeoutMs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      lw_(std::move(lw)),
      vlxSocket_(vlxSocket),
      request_(std::move(request)),
      timeout_(timeoutMs) {
  setObjectName("TProxyDialog2");
  setAttribute(Qt::WA_DeleteOnClose, false);
  lblCommunicating = new QLabel("Communicating", this);
  lblCommunicating->setObjectName("lblCommunicating");
  lblVersion = new QLabel("Version", this);
  lblVersion->setObjectName("lblVersion");
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(Logo());
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->hide();
  Button1 = new QPushButton("Communicate", this);
  Button1->setObjectName("Button1");
  Button1->hide();
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // Fixed places, so that showing the window measures no text.
  Image1->setGeometry(0, 0, 16, 16);
  lblCommunicating->setGeometry(20, 0, 240, 16);
  lblVersion->setGeometry(20, 16, 240, 16);
  // The window is one pixel: it is there for the modal loop, not to be read.
  setFixedSize(1, 1);
  move(30, 30);
}

void TProxyDialog2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  // The exchange starts once the modal loop runs.
  QMetaObject::invokeMethod(Button1, &QPushButton::click, Qt::QueuedConnection);
}

void TProxyDialog2::Button1Click() {
  lblCommunicating->setText(QString("Communicating Through Port %1").arg(vlxSocket_.port));
  std::string version;
  if (lw_) {
    try {
      lw_->control().get_ProxyVersion(&version);
    } catch (const std::exception&) {
      // The control is gone: the exchange still runs, the label keeps its caption.
    }
  }
  if (!version.empty()) lblVersion->setText(QString::fromStdString(version));
  res = vlxSocket_.getRequest(request_, timeout_);
  finished_ = true;
  QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

void TProxyDialog2::reject() {
  if (finished_) QDialog::reject();
}

void TProxyDialog2::closeEvent(QCloseEvent* event) {
  if (finished_)
    QDialog::closeEvent(event);
  else
    event->ignore();
}

void TProxyDialog2::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  QDialog::mousePressEvent(event);
}

void TProxyDialog2::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragOffset_);
  QDialog::mouseMoveEvent(event);
}

std::string RunExchangeDialog(const OwnerLinkRef& lw, TVlxSocket& socket,
                              const std::string& request, uint32_t timeoutMs) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !platform::onUiThread())
    return socket.getRequest(request, timeoutMs);
  TProxyDialog2 dialog(lw, socket, request, timeoutMs);
  dialog.exec();
  return dialog.res;
}

}  // namespace paymentcontrol
