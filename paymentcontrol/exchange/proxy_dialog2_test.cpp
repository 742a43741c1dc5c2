// The exchange window: it appears while a command waits for the server and is gone after.
#include "paymentcontrol/exchange/proxy_dialog2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdlib>

#include "paymentcontrol/exchange/proxy.h"
#include "paymentcontrol/exchange/test_helpers/server_inside_test.h"
#include "sim/payment/payment_server_sim.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using sim::ServerReply;

// Runs proxy commands against the payment server simulator and looks at the exchange window from
// inside the wait. SendCommand blocks the test, so timers set beforehand do the looking: they fire
// when the waiting exchange processes events. The window is found by object name among the visible
// top-level widgets, so a hidden or destroyed one counts as gone. One test gets a late reply, the
// other none before the time limit.
QDialog* ExchangeWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "TProxyDialog2" && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// All members start false or empty, so a timer that finds no window, or does not fire in time,
// fails the expectations.
struct Seen {
  bool shown = false, modal = false, stillShownAfterEscape = false;
  QString port, version;
};

TEST(ProxyDialog2, TheWindowIsUpWhileTheExchangeWaitsAndGoneAfter) {
  unsetenv("XDG_SESSION_ID");
  testing_exchange::ServerInsideTest serverInside;
  sim::PaymentServerSim server;
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<TProxy> proxy = makeObject<TProxy>(lw->Link());
  lw->put_Proxy(proxy.get());
  lw->Communication().put_LWPort(server.port());
  proxy->SetExchangeTimeoutMs(10000);
  // The reply is held back long enough for both timers, at 150 and 350 ms, to fire while the
  // exchange still waits.
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply(), 700));

  Seen seen;
  QTimer::singleShot(150, [&] {
    QDialog* w = ExchangeWindow();
    if (!w) return;
    seen.shown = true;
    seen.modal = w->isModal();
    seen.port = w->findChild<QLabel*>("lblCommunicating")->text();
    seen.version = w->findChild<QLabel*>("lblVersion")->text();
    w->reject();  // as Escape would: refused while the exchange runs
  });
  QTimer::singleShot(350, [&] { seen.stillShownAfterEscape = ExchangeWindow() != nullptr; });
  std::string reply;
  ASSERT_EQ(proxy->SendCommand("CreditSale", true, &reply), S_OK);
  EXPECT_EQ(reply, sim::approvedReply());
  EXPECT_TRUE(seen.shown);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.port, QString("Communicating Through Port %1").arg(server.port()));
  EXPECT_EQ(seen.version, QString::fromStdString(TLinkwell::ProxyVersionText()));
  EXPECT_TRUE(seen.stillShownAfterEscape);
  EXPECT_EQ(ExchangeWindow(), nullptr);
}

TEST(ProxyDialog2, AFailedExchangeClosesTheWindowToo) {
  unsetenv("XDG_SESSION_ID");
  testing_exchange::ServerInsideTest serverInside;
  sim::PaymentServerSim server;
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<TProxy> proxy = makeObject<TProxy>(lw->Link());
  lw->put_Proxy(proxy.get());
  lw->Communication().put_LWPort(server.port());
  // A limit of 300 ms leaves the timer at 100 ms time to see the window before the exchange gives
  // up.
  proxy->SetExchangeTimeoutMs(300);
  server.scriptReply("CreditSale", ServerReply::silent());
  bool shown = false;
  QTimer::singleShot(100, [&] { shown = ExchangeWindow() != nullptr; });
  std::string reply;
  // A timeout is not a failed call: SendCommand still returns S_OK and the error comes in the
  // reply.
  ASSERT_EQ(proxy->SendCommand("CreditSale", true, &reply), S_OK);
  EXPECT_EQ(reply, LocalErrorReply(kExchangeTimedOut));
  EXPECT_TRUE(shown);
  EXPECT_EQ(ExchangeWindow(), nullptr);
}

}  // namespace
}  // namespace paymentcontrol
