// The communication wait with the control's real proxy against the payment server simulator on
// loopback; Cancel is pressed by timers, which also bound every wait.
#include "paymentcontrol/dialogs/communication_attempt.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/dialogs/test_helpers/window_driver.h"
#include "paymentcontrol/exchange/proxy.h"
#include "platform/registry.h"
#include "sim/payment/payment_server_sim.h"
#include "testing/helpers.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using sim::PaymentServerSim;
using sim::ServerReply;
using testing_dialogs::FindWindow;
using testing_dialogs::Press;

constexpr const char* kAttemptWindow = "TDialogCommunicationAttempt";

struct CommunicationAttemptTest : ::testing::Test {
  PaymentServerSim server;
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<TProxy> proxy;
  QObject owner;
  // What a watcher saw every 50 ms while the dialog was up.
  bool everRestored = false;
  bool onTopWhenRestored = false;

  void SetUp() override {
    unsetenv("XDG_SESSION_ID");
    proxy = makeObject<TProxy>(lw->Link());
    ASSERT_EQ(lw->put_Proxy(proxy.get()), S_OK);
    lw->Communication().put_LWPort(server.port());
    proxy->SetExchangeTimeoutMs(10000);
    auto* watch = new QTimer(&owner);
    QObject::connect(watch, &QTimer::timeout, [this] {
      if (QWidget* w = FindWindow(kAttemptWindow); w && !w->isMinimized()) {
        everRestored = true;
        onTopWhenRestored =
            w->windowHandle() && w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
      }
    });
    watch->start(50);
    // No wait here ends by itself: whatever a test does, Cancel is pressed after 20 s.
    auto* bound = new QTimer(&owner);
    QObject::connect(bound, &QTimer::timeout, [] { Press(kAttemptWindow, "btnCancel"); });
    bound->start(20000);
  }
  void PressCancelAt(int ms) {
    QTimer::singleShot(ms, &owner, [] { Press(kAttemptWindow, "btnCancel"); });
  }
};

TEST_F(CommunicationAttemptTest, AServerAnsweringTheFirstTestEndsTheWaitBeforeItIsShown) {
  server.scriptReply("LWVersion", ServerReply::whole("<Results LWVersion=\"5.1.2.0\"/>"));
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ShowCommunicationAttempt(*proxy), 1);
  EXPECT_GE(clock.elapsed(), kCommunicationTestIntervalMs - 100);
  EXPECT_LT(clock.elapsed(), 2 * kCommunicationTestIntervalMs);
  EXPECT_FALSE(everRestored);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(PaymentServerSim::commandOf(server.requests()[0]), "LWVersion");
}

TEST_F(CommunicationAttemptTest,
       WithoutAServerItShowsItselfOnTopFromTheSecondTestAndCancelEndsItAtOnce) {
  // Nobody listens on the port: every test is refused.
  lw->Communication().put_LWPort(testing_support::freeLoopbackPort());
  PressCancelAt(2 * kCommunicationTestIntervalMs + 700);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ShowCommunicationAttempt(*proxy), 2);
  EXPECT_LT(clock.elapsed(), 2 * kCommunicationTestIntervalMs + 2000);  // not at the third test
  EXPECT_TRUE(everRestored);
  EXPECT_TRUE(onTopWhenRestored);
}

// Nobody presses Cancel and no server comes: the first test after the exchange limit ends it as a
// cancel would (ticks ten times as fast: 3 s between tests are 30 s of ticks; the limit is 50 s).
TEST_F(CommunicationAttemptTest, WithoutAServerItEndsByItselfAtTheFirstTestPastTheExchangeLimit) {
  testing_support::TempPrefix prefix;
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "ExchangeTimeLimitSeconds",
                           "50");
  testing_support::TickScale fast(10);
  lw->Communication().put_LWPort(testing_support::freeLoopbackPort());
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ShowCommunicationAttempt(*proxy), 2);
  EXPECT_GE(clock.elapsed(), 2 * kCommunicationTestIntervalMs - 100);  // not at the first test
  EXPECT_LT(clock.elapsed(), 3 * kCommunicationTestIntervalMs);        // at the second
}

TEST_F(CommunicationAttemptTest, CancelBetweenTestsEndsItBeforeAnyTest) {
  PressCancelAt(1000);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ShowCommunicationAttempt(*proxy), 2);
  EXPECT_LT(clock.elapsed(), kCommunicationTestIntervalMs);
  EXPECT_TRUE(server.requests().empty());
}

// Cancel pressed while a test waits for its reply ends the dialog when that test returns, with
// what the test found.
TEST_F(CommunicationAttemptTest, CancelDuringATestEndsItWhenTheTestReturnsWithItsOutcome) {
  struct Case {
    const char* what;
    ServerReply reply;
    int expected;
  };
  const Case cases[] = {
      {"answered", ServerReply::whole("<Results LWVersion=\"5.1.2.0\"/>", 1500), 1},
      {"closed without a reply",
       [] {
         auto r = ServerReply::closeWithoutReply();
         r.delayMs = 1500;
         return r;
       }(),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.scriptReply("LWVersion", c.reply);
    const size_t before = server.requests().size();
    PressCancelAt(kCommunicationTestIntervalMs + 500);  // the test went out at 3000 ms
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ShowCommunicationAttempt(*proxy), c.expected);
    EXPECT_GE(clock.elapsed(), kCommunicationTestIntervalMs + 1400);  // not before the reply
    EXPECT_EQ(server.requests().size(), before + 1);
  }
}

TEST(ServerAnswer, OnlyARealReplyCountsAsConnected) {
  struct Case {
    const char* reply;
    bool answer;
  };
  const Case cases[] = {
      {"", false},
      {R"(<Results ResultStatus="false" ResultMessage="The local payment server is not running"/>)",
       false},
      {R"(<Results LWVersion="5.1.2.0"/>)", true},
      {R"(<Results ResultStatus="false" ResultMessage="x" LWVersion="5.1.2.0"/>)", true},
      {R"(<Results ResultStatus="true" ResultMessage="ok"/>)", true},
      {"not xml but something", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsServerAnswer(c.reply), c.answer) << c.reply;
}

}  // namespace
}  // namespace paymentcontrol
