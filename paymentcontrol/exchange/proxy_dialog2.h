#pragma once
// TProxyDialog2: the tiny modal window of an exchange with the local payment server. It appears
// once the exchange has waited one step for the server, shows the port and the control's
// version, blocks the host's other windows (application-modal) and is gone when the reply (or
// the failure) is in. The host's events keep running meanwhile, so its timers stay live and a
// re-entrant call reaches the control (which answers it "Busy"). A server that answers at once
// never makes it appear.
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
  TProxyDialog2(const OwnerLinkRef& lw, int port, QWidget* parent = nullptr);

  // The exchange is over: the window may close, and does.
  void Finish();
  // Closing by the user (Escape, the window manager) is refused while the exchange runs.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A press anywhere in the window drags it, as on its caption.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QLabel* lblCommunicating;
  QLabel* lblVersion;
  QLabel* Image1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  bool finished_ = false;
  QPoint dragOffset_;
};

// Runs one exchange: on the thread of a QApplication, with the exchange window shown while it
// waits (and the host's events run at each step); elsewhere directly (a host without windows).
// Gives the reply.
std::string RunExchangeDialog(const OwnerLinkRef& lw, TVlxSocket& socket,
                              const std::string& request, uint32_t timeoutMs);

}  // namespace paymentcontrol
