// A credit sale through the built library against the same request bytes through a bare socket
// client, in one run. The control is libVeltrix32.so as a host meets it: created by ProgID in a
// prefix of its own, called late-bound, with the listener check and the server start on; its
// local server is the payment server simulator installed and signed as the server program,
// which the control starts itself. The bare client sends the bytes the control sends to that
// same server process and reads its reply. The goal is a time per sale of the control at most
// 1.3 times the bare client's; the ratio is printed after the two benchmarks.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "paymentcontrol/exchange/command_cycle.h"
#include "paymentcontrol/exchange/test_helpers/server_inside_test.h"
#include "paymentcontrol/library/test_helpers/hosted_control.h"
#include "sim/payment/payment_server_sim.h"

namespace {

using namespace paymentcontrol;
using platform::com::Variant;

constexpr int kSales = 1000;

std::string Setup(int port) {
  return "<Document Store=\"7\"><Params LwPort=\"" + std::to_string(port) +
         "\" Processor=\"Sim\" UserPath=\"" + std::string(testing_host::kUserPath) +
         "\"/><Devices><Device Name=\"Pad\"/></Devices></Document>";
}

// The hosted control, made once for both benchmarks (and ended before the application); its
// first sale starts the server.
std::unique_ptr<testing_host::HostedControl> g_host;
testing_host::HostedControl& Host() {
  if (!g_host) {
    g_host = std::make_unique<testing_host::HostedControl>(
        testing_host::HostedControl::Options{.dotNetKey = true, .simulatorLog = false});
    g_host->call(g_host->control(), "LoadSetup", DISPATCH_METHOD,
                 {Variant(Setup(g_host->port() - g_host->session()))});
    if (!g_host->sale())
      throw std::runtime_error("the first sale failed: " + g_host->resultMessage());
  }
  return *g_host;
}

// The request bytes of the same sale, as the control's code writes them: an in-process control
// with the same setup and fields, against a simulator inside this process.
std::string SaleRequest(int basePort) {
  sim::PaymentServerSim inside;
  inside.setFallbackReply(sim::ServerReply::whole(sim::approvedReply()));
  testing_exchange::ServerInsideTest started;
  SetLinkwellParts(ExchangeLinkwellParts());
  {
    ComPtr<TLinkwell> lw = platform::com::makeObject<TLinkwell>();
    bool ok = false;
    lw->LoadSetup(Setup(basePort), &ok);
    lw->Config().put_UserPath(testing_host::kUserPath);
    lw->Communication().put_LWPort(inside.port() - SessionNumber());
    lw->Trans().put_AmountTotal(12.5);
    lw->Trans().put_Cashier("Till 2");
    lw->CreditSale(&ok);
    if (!ok) throw std::runtime_error("the in-process sale failed");
  }
  SetLinkwellParts({});
  return inside.requests().at(0);
}

// One exchange with a plain blocking socket: send all bytes, read until the server closes.
std::size_t BareExchange(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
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
  testing_host::HostedControl& host = Host();
  for (auto _ : state)
    if (!host.sale()) state.SkipWithError(("the sale failed: " + host.resultMessage()).c_str());
  state.SetItemsProcessed(state.iterations());
}

void BM_BareClientCreditSale(benchmark::State& state) {
  testing_host::HostedControl& host = Host();
  const std::string request = SaleRequest(host.port() - host.session());
  for (auto _ : state) benchmark::DoNotOptimize(BareExchange(host.port(), request));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ControlCreditSale)->Iterations(kSales)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareClientCreditSale)
    ->Iterations(kSales)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The console's report, and each benchmark's real time per sale kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> realTime;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred) realTime[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The control runs its windows as in a host: an offscreen application.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double control = reporter.realTime["BM_ControlCreditSale"];
  const double bare = reporter.realTime["BM_BareClientCreditSale"];
  if (control > 0 && bare > 0)
    std::printf("control/bare: %.2f (goal: at most 1.3)\n", control / bare);
  benchmark::Shutdown();
  g_host.reset();
  return 0;
}
