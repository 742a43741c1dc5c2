// The control's command cycle against a bare client, in one run: 1,000 CreditSale commands
// through the control to the payment server simulator over loopback, and the same request
// bytes through a plain blocking socket that reads the same replies. The goal is a time per
// command of the control at most 1.3 times the bare client's.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "paymentcontrol/exchange/command_cycle.h"
#include "paymentcontrol/exchange/test_helpers/server_inside_test.h"
#include "sim/payment/payment_server_sim.h"

namespace {

using namespace paymentcontrol;

constexpr int kCommands = 1000;

sim::PaymentServerSim& Server() {
  static sim::PaymentServerSim server = [] { return sim::PaymentServerSim(); }();
  return server;
}

struct Control {
  testing_exchange::ServerInsideTest serverInside;
  ComPtr<TLinkwell> lw;
  Control() {
    SetLinkwellParts(ExchangeLinkwellParts());
    lw = platform::com::makeObject<TLinkwell>();
    lw->Communication().put_LWPort(Server().port());
    bool ok = false;
    lw->LoadSetup("<Document Store=\"7\"><Params LWPort=\"" + std::to_string(Server().port()) +
                      "\"/><Devices><Device Name=\"Pad\"/></Devices></Document>",
                  &ok);
  }
  bool Sale() {
    lw->Trans().put_AmountTotal(12.5);
    lw->Trans().put_Cashier("Till 2");
    bool ok = false;
    lw->CreditSale(&ok);
    return ok;
  }
};

// One exchange with a plain blocking socket: send all bytes, read until the server closes.
std::size_t BareExchange(uint16_t port, const std::string& request) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("connect");
  for (std::size_t sent = 0; sent < request.size();) {
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("send");
    sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  char buf[65536];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
    reply.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return reply.size();
}

void BM_ControlCreditSale(benchmark::State& state) {
  Control control;
  for (auto _ : state)
    if (!control.Sale()) state.SkipWithError("the sale was not approved");
  state.SetItemsProcessed(state.iterations());
}

void BM_BareClientCreditSale(benchmark::State& state) {
  // The request bytes of the same sale, as the control sent them.
  Control control;
  const std::size_t before = Server().requests().size();
  control.Sale();
  const std::string request = Server().requests().at(before);
  for (auto _ : state) benchmark::DoNotOptimize(BareExchange(Server().port(), request));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ControlCreditSale)
    ->Iterations(kCommands)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_BareClientCreditSale)
    ->Iterations(kCommands)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The control runs its exchange window as in a host: an offscreen application.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("XDG_SESSION_ID");  // session 0: the port is the base port
  QApplication app(argc, argv);
  Server().setStandingReply("CreditSale", sim::ServerReply::whole(sim::approvedReply()));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
