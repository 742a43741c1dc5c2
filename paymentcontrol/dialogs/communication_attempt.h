#pragma once
// TDialogCommunicationAttempt: the wait after the local payment server has been started. It
// opens minimised and tests the connection every 3000 ms ("JustConnect" through the proxy)
// until the server answers or the user cancels; from its second test on it shows itself on top.
// A library inside a host never waits for a person without a limit: once the exchange time limit
// (the ExchangeTimeLimitSeconds setting) has passed since it opened, the first test that finds no
// server ends it as a cancel would.
#include <QDialog>
#include <cstdint>
#include <string>

#include "paymentcontrol/typelib/veltrix32.h"

class QPushButton;
class QTimer;

namespace paymentcontrol {

inline constexpr int kCommunicationTestIntervalMs = 3000;

// True when `reply` (the answer to a connection test) came from the server: not empty, and not
// the control's own report that the exchange failed (a Results element that holds only
// ResultStatus "false" and a ResultMessage).
bool IsServerAnswer(const std::string& reply);

class TDialogCommunicationAttempt : public QDialog {
  Q_OBJECT
 public:
  explicit TDialogCommunicationAttempt(IProxy& proxy);

  // Ends the dialog with 1 when the server answered, else 2, whatever ends it. A request to end
  // it while a test is under way (Cancel, the close box) takes effect when that test returns.
  void done(int result) override;

  bool connected() const { return connected_; }
  bool canceled() const { return canceled_; }
  int loops() const { return loops_; }

 private:
  void Tick();

  IProxy* proxy_;  // the control's proxy, not owned
  bool connected_ = false;
  bool canceled_ = false;
  bool testing_ = false;
  int loops_ = 0;
  uint32_t openedAt_ = 0;  // platform ticks
  uint32_t limitMs_ = 0;
  std::string res_;
  QTimer* timer_;
  QPushButton* btnCancel_;
};

// Shows the wait modally with the control's proxy: 1 when the server answered, 2 otherwise.
int ShowCommunicationAttempt(IProxy& proxy);

}  // namespace paymentcontrol
