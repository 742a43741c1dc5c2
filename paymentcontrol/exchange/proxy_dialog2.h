#pragma once
// TProxyDialog2: the tiny modal window that runs one exchange with the local payment server.
// Shown modally, it starts the exchange from its own modal loop, shows the port and the control's
// version while it waits, and closes itself when the reply (or the failure) is in; the caller
// then reads `res`. The host's events keep running meanwhile, so its windows and timers stay
// live and a re-entrant call reaches the control (which answers it "Busy").
#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <string>

#include "paymentcontrol/exchange/vlx_socket.h"
#include "paymentcontrol/objects/object_support.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace paymentcontrol {

class TProxyDialog2 final : public QDialog {
  Q_OBJECT
 public:
  TProxyDialog2(OwnerLinkRef lw, TVlxSocket& vlxSocket, std::string request, uint32_t timeoutMs,
                QWidget* parent = nullptr);

  std::string res;  // the reply, once the window has closed

  // Closing by the user (Escape, the window manager) is refused while the exchange runs.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A press anywhere in the window drags it, as on its caption.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Button1Click();

  QLabel* lblCommunicating;
  QLabel* lblVersion;
  QLabel* Image1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  OwnerLinkRef lw_;
  TVlxSocket& vlxSocket_;
  std::string request_;
  uint32_t timeout_;
  bool started_ = false;
  bool finished_ = false;
  QPoint dragOffset_;
};

// Runs one exchange: inside a TProxyDialog2 shown modally when called on the thread of a
// QApplication, directly otherwise (a host without windows). Gives the reply.
std::string RunExchangeDialog(const OwnerLinkRef& lw, TVlxSocket& socket,
                              const std::string& request, uint32_t timeoutMs);

}  // namespace paymentcontrol
