// A credit sale through the built library against the same request bytes through a bare socket
// client, in one run. The control is libVeltrix32.so as a host meets it: created by ProgID in a
// prefix of its own, called late-bound, with the listener check and the server start on; its
// local server is the payment server simulator installed and signed as the server program,
// which the control starts itself. The bare client sends the bytes the control sends to that
// same server process and reads its reply. The goal is a time per sale of the control at most
// 1.3 times the bare client's; the ratio is printed after the benchmark.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "paymentcontrol/exchange/command_cycle.h"
#include "paymentcontrol/exchange/test_helpers/server_inside_test.h"
#include "paymentcontrol/library/test_helpers/hosted_control.h"
#include "sim/payment/payment_server_sim.h"

namespace {

using namespace paymentcontrol;
using platform::com::Variant;

// 41 rounds (an odd number: the median is one round's) of 50 sales a side: 2,050 sales each.
constexpr int kRounds = 41;
constexpr int kSalesPerRound = 50;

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
// with the same setup and fields, against a simulator inside this process. From its second sale
// on, a control sends the result fields that the first reply filled: the bytes of the second
// sale are the ones the hosted control sends in every round.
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
    for (int sale = 0; sale < 2; ++sale) {
      lw->Trans().put_AmountTotal(12.5);
      lw->Trans().put_Cashier("Till 2");
      lw->CreditSale(&ok);
      if (!ok) throw std::runtime_error("the in-process sale failed");
    }
  }
  SetLinkwellParts({});
  return inside.requests().at(1);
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

// Each side's sale in a function of its own (a profiler can collect exactly these). What sales
// took: the time that passed and the processor time of this thread (the control has no threads
// of its own; the server is another process and counts on neither side).
struct Spent {
  double seconds = 0, cpuSeconds = 0;
  Spent& operator+=(const Spent& other) {
    seconds += other.seconds;
    cpuSeconds += other.cpuSeconds;
    return *this;
  }
};
using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Sale>
Spent Timed(Sale&& sale) {
  const double cpu = ThreadCpuSeconds();
  const auto start = Clock::now();
  sale();
  return {std::chrono::duration<double>(Clock::now() - start).count(), ThreadCpuSeconds() - cpu};
}

[[gnu::noinline]] Spent ControlSale(testing_host::HostedControl& host) {
  return Timed([&] {
    if (!host.sale()) throw std::runtime_error("the sale failed: " + host.resultMessage());
  });
}

[[gnu::noinline]] Spent BareSale(int port, const std::string& request) {
  return Timed([&] { benchmark::DoNotOptimize(BareExchange(port, request)); });
}

// A round: kSalesPerRound sales of each side, a control sale and a bare one in turn, the side
// that goes first changing with each pair, so that a machine whose load changes (other builds,
// other tests) weighs on both sides alike.
void Round(testing_host::HostedControl& host, const std::string& request, Spent& control,
           Spent& bare) {
  for (int i = 0; i < kSalesPerRound; ++i) {
    if (i % 2 == 0) {
      control += ControlSale(host);
      bare += BareSale(host.port(), request);
    } else {
      bare += BareSale(host.port(), request);
      control += ControlSale(host);
    }
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// What the rounds measured, for the line printed after the report.
struct Measured {
  double ratio = 0, lowest = 0, highest = 0;  // the rounds' control/bare: median and range
  double totalRatio = 0;                      // all control time over all bare time
  double controlUs = 0, bareUs = 0;           // median time per sale of each side
  double controlCpuUs = 0, bareCpuUs = 0;     // processor time per sale of each side
};
Measured g_measured;

// Rounds of paired sales; each round gives a ratio, and the median of the rounds is the result,
// printed with their range and with the ratio of the sides' whole times.
void BM_ControlVsBareCreditSale(benchmark::State& state) {
  testing_host::HostedControl& host = Host();
  const std::string request = SaleRequest(host.port() - host.session());
  std::vector<double> control, bare, ratios;
  Spent controlTotal, bareTotal;
  try {
    // Warm both paths (caches, the server's first connections) before anything counts.
    Spent warmControl, warmBare;
    Round(host, request, warmControl, warmBare);
    for (auto _ : state) {
      Spent c, b;
      Round(host, request, c, b);
      control.push_back(c.seconds / kSalesPerRound * 1e6);
      bare.push_back(b.seconds / kSalesPerRound * 1e6);
      ratios.push_back(c.seconds / b.seconds);
      controlTotal += c;
      bareTotal += b;
      state.SetIterationTime(c.seconds);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const double sales = static_cast<double>(control.size()) * kSalesPerRound;
  g_measured = {Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()),
                controlTotal.seconds / bareTotal.seconds,
                Median(control),
                Median(bare),
                controlTotal.cpuSeconds / sales * 1e6,
                bareTotal.cpuSeconds / sales * 1e6};
  state.counters["control_us"] = g_measured.controlUs;
  state.counters["bare_us"] = g_measured.bareUs;
  state.counters["control/bare"] = g_measured.ratio;
}

// The reported time is the control's per round of kSalesPerRound sales.
BENCHMARK(BM_ControlVsBareCreditSale)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Keeps this process, and the server the control starts from it, on the last two processors it
// may use: a till's small machine, and rounds that a busy machine with many processors spreads
// less (a sale's threads would otherwise meet on any processor, each wake-up elsewhere).
void KeepToTwoProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) <= 2) return;
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = CPU_SETSIZE - 1, kept = 0; cpu >= 0 && kept < 2; --cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &two);
      ++kept;
    }
  sched_setaffinity(0, sizeof two, &two);
}

}  // namespace

int main(int argc, char** argv) {
  KeepToTwoProcessors();
  // The control runs its windows as in a host: an offscreen application.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // An option the benchmark library does not know ends the run before any work.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  if (g_measured.ratio > 0)
    std::printf(
        "control/bare: %.2f (goal: at most 1.3), median of %d rounds of %d sales a side "
        "(rounds %.2f to %.2f; all sales %.2f)\n"
        "per sale: control %.0f us (cpu %.0f us), bare %.0f us (cpu %.0f us)\n",
        g_measured.ratio, kRounds, kSalesPerRound, g_measured.lowest, g_measured.highest,
        g_measured.totalRatio, g_measured.controlUs, g_measured.controlCpuUs, g_measured.bareUs,
        g_measured.bareCpuUs);
  benchmark::Shutdown();
  g_host.reset();
  return 0;
}
