#include "paymentcontrol/exchange/proxy_dialog2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <memory>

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

TProxyDialog2::TProxyDialog2(const OwnerLinkRef& lw, int port, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("TProxyDialog2");
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowModality(Qt::ApplicationModal);
  lblCommunicating = new QLabel(QString("Communicating Through Port %1").arg(port), this);
  lblCommunicating->setObjectName("lblCommunicating");
  std::string version;
  if (lw) {
    try {
      lw->control().get_ProxyVersion(&version);
    } catch (const std::exception&) {
      // The control is gone: the exchange still runs, the label keeps its caption.
    }
  }
  lblVersion =
      new QLabel(version.empty() ? QString("Version") : QString::fromStdString(version), this);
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
  // Fixed places, so that showing the window measures no text.
  Image1->setGeometry(0, 0, 16, 16);
  lblCommunicating->setGeometry(20, 0, 240, 16);
  lblVersion->setGeometry(20, 16, 240, 16);
  // The window is one pixel: it is there to hold the host's windows, not to be read.
  setFixedSize(1, 1);
  move(30, 30);
}

void TProxyDialog2::Finish() {
  finished_ = true;
  close();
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
  // Made when the exchange first waits: a reply that is there at once needs no window.
  std::unique_ptr<TProxyDialog2> window;
  socket.whileWaiting = [&] {
    if (!window) {
      window = std::make_unique<TProxyDialog2>(lw, socket.port);
      window->show();
    }
    QCoreApplication::processEvents();
  };
  std::string reply = socket.getRequest(request, timeoutMs);
  socket.whileWaiting = nullptr;
  if (window) window->Finish();
  return reply;
}

}  // namespace paymentcontrol
