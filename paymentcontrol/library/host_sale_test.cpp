// Sales through the built library as a store's host makes them, against the payment server
// simulator that the control installs and starts as its signed local server: what a cashier sees
// when a reply is cut short, a server program replaced while it runs or ended between sales, a
// prefix made by the install script, and a listener signed by a certificate it should not trust.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

#include "paymentcontrol/library/test_helpers/hosted_control.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace paymentcontrol::testing_host {
namespace {

namespace fs = std::filesystem;
using platform::com::Variant;

constexpr const char* kOutcomeUnknown = "check its status before you retry";

// Checks until `done` holds; the bound only keeps a broken test from hanging.
void AwaitHostEvent(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The simulator processes started from this prefix that still run.
std::vector<int> ServersRunning(const HostedControl& host) {
  std::vector<int> pids;
  for (const auto& p : platform::processSnapshot()) {
    std::error_code ec;
    const std::string exe = fs::read_symlink("/proc/" + std::to_string(p.pid) + "/exe", ec);
    if (exe.rfind(host.prefix().root().string(), 0) == 0) pids.push_back(p.pid);
  }
  return pids;
}

// The server sends the start of its reply and closes the connection normally: the sale may have
// been approved, so the cashier is told to check it, not that it failed, and the log says so.
TEST(HostSale, AReplyCutShortLeavesTheOutcomeUnknownAndTheLogSaysSo) {
  setenv("KEL_PAYMENT_SIM_REPLY", "<Results ResultStatus=\"True\" ResultMessage=\"APPR", 1);
  HostedControl host;
  const bool approved = host.sale();
  unsetenv("KEL_PAYMENT_SIM_REPLY");
  EXPECT_FALSE(approved);
  const std::string message = host.resultMessage();
  EXPECT_NE(message.find("not one complete document"), std::string::npos) << message;
  EXPECT_NE(message.find(kOutcomeUnknown), std::string::npos) << message;
  EXPECT_EQ(host.simulatorLines("request CreditSale", 1), 1);  // it did reach the server
  EXPECT_NE(host.controlLog().find(kOutcomeUnknown), std::string::npos);
}

// A credit sale's log string, as a host writes it for disputes: the approval and batch numbers
// and the amount in clear, the card number in the reply's message masked.
TEST(HostSale, TheLogStringOfASaleKeepsItsApprovalNumberAndMasksTheCard) {
  setenv("KEL_PAYMENT_SIM_REPLY",
         "<Results ResultStatus=\"True\" ApprovalNumberResult=\"004711\" "
         "BatchNumber=\"000123456\" AmountProcessed=\"123456.78\" "
         "ResultMessage=\"APPROVED 004711 card 4111-1111-1111-1111\"/>",
         1);
  HostedControl host;
  const bool approved = host.sale();
  unsetenv("KEL_PAYMENT_SIM_REPLY");
  ASSERT_TRUE(approved) << host.resultMessage();
  const std::string log =
      host.call(*host.object("ResultsFields"), "LogString", DISPATCH_PROPERTYGET).text();
  EXPECT_NE(log.find("ApprovalNumberResult: 004711 "), std::string::npos) << log;
  EXPECT_NE(log.find("BatchNumber: 000123456 "), std::string::npos) << log;
  EXPECT_NE(log.find("123,456.78"), std::string::npos) << log;
  EXPECT_NE(log.find("ResultMessage: APPROVED 004711 card ****-****-****-1111 "), std::string::npos)
      << log;
  EXPECT_EQ(log.find("4111-1111"), std::string::npos) << log;
}

// An installer or updater replaces the server program while it runs. The running server is ours
// (this session's, started from that file), so it is ended and the signed file now in place is
// started; the sale goes on. The stop command then ends a server whose file was replaced too.
TEST(HostSale, AServerWhoseProgramWasReplacedIsStartedAgainAndTheSaleGoesOn) {
  HostedControl host;
  ASSERT_TRUE(host.sale()) << host.resultMessage();
  const std::vector<int> first = ServersRunning(host);
  ASSERT_EQ(first.size(), 1u);

  host.installServer(host.serverFile(), "5.1.2.0");
  ASSERT_TRUE(host.sale()) << host.resultMessage();
  EXPECT_EQ(host.simulatorLines("start", 2), 2);
  EXPECT_EQ(host.simulatorLines("request CreditSale", 2), 2);
  const std::vector<int> second = ServersRunning(host);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0], first[0]);

  host.installServer(host.serverFile(), "5.1.3.0");
  ComPtr<IDispatch> proxy = host.object("Proxy");
  host.call(*proxy, "SendCommand", DISPATCH_METHOD, {Variant("StopLWServer"), Variant(false)});
  AwaitHostEvent([&] { return ServersRunning(host).empty(); });
  EXPECT_TRUE(ServersRunning(host).empty());
}

// The server ends between two sales (killed, or its machine's plug pulled and put back): the next
// sale starts it again and goes on; the connection it had begun before finding the server gone
// is not the one it sends on.
TEST(HostSale, AServerThatEndedBetweenSalesIsStartedAgainAndTheSaleGoesOn) {
  HostedControl host;
  ASSERT_TRUE(host.sale()) << host.resultMessage();
  const std::vector<int> first = ServersRunning(host);
  ASSERT_EQ(first.size(), 1u);
  ::kill(first[0], SIGKILL);
  AwaitHostEvent([&] { return ServersRunning(host).empty(); });
  ASSERT_TRUE(ServersRunning(host).empty());

  ASSERT_TRUE(host.sale()) << host.resultMessage();
  EXPECT_EQ(host.simulatorLines("start", 2), 2);
  EXPECT_EQ(host.simulatorLines("request CreditSale", 2), 2);
  ASSERT_TRUE(host.sale()) << host.resultMessage();
  EXPECT_EQ(host.simulatorLines("start"), 2);
}

// The control log's line that follows the last request line of a sale; "" when there is none.
std::string LineAfterTheLastSaleRequest(const HostedControl& host) {
  const std::string log = host.controlLog();
  const std::size_t request = log.rfind("Request: <Document");
  if (request == std::string::npos) return "";
  const std::size_t next = log.find("\r\n", request);
  if (next == std::string::npos) return "";
  return log.substr(next + 2, log.find("\r\n", next + 2) - next - 2);
}

// The listener that passed is remembered, but not past a change of whom the installation pins:
// the next sale checks it again and sends nothing to a server the new pin does not name.
TEST(HostSale, APassedListenerIsCheckedAgainWhenThePinChanges) {
  HostedControl host;
  ASSERT_TRUE(host.sale()) << host.resultMessage();
  ASSERT_TRUE(host.sale()) << host.resultMessage();
  const char* kSettings = "SOFTWARE\\Corvane\\Veltrix32\\Settings";
  platform::regWriteString(HKEY_LOCAL_MACHINE, kSettings, "ExpectedSigner",
                           host.authority().PinByFingerprint("Corvane Ltd"));
  EXPECT_FALSE(host.sale());
  EXPECT_NE(host.resultMessage().find("nothing was sent to it"), std::string::npos)
      << host.resultMessage();
  // The refused request is in the log all the same, before the reply that tells of the refusal.
  EXPECT_NE(LineAfterTheLastSaleRequest(host).find("Reply: <Results ResultStatus=\"false\""),
            std::string::npos)
      << host.controlLog();
  platform::regWriteString(HKEY_LOCAL_MACHINE, kSettings, "ExpectedSigner",
                           host.authority().PinByName(kSignerName));
  EXPECT_TRUE(host.sale()) << host.resultMessage();
  EXPECT_NE(LineAfterTheLastSaleRequest(host).find("Reply: <Results ResultStatus=\"True\""),
            std::string::npos)
      << host.controlLog();
  EXPECT_EQ(host.simulatorLines("request CreditSale", 3), 3);
  EXPECT_EQ(host.simulatorLines("start"), 1);
}

// A prefix made by the install script, the server not running: the control finds the runtime's
// key, starts the server and the sale succeeds.
TEST(HostSale, APrefixMadeByTheInstallScriptStartsTheServer) {
  HostedControl host(HostedControl::Options{.dotNetKey = false, .simulatorLog = true});
  const fs::path build = host.prefix().root() / "build";
  fs::create_directories(build / "bin");
  auto script = platform::startHostProgram(
      "/bin/bash", {KEL_INSTALL_PREFIX_SCRIPT, build.string(), host.prefix().root().string()});
  ASSERT_TRUE(script);
  ASSERT_EQ(platform::waitProcess(*script, 60000), 0);
  EXPECT_EQ(
      platform::regReadDword(HKEY_LOCAL_MACHINE,
                             "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full", "Install"),
      1u);
  EXPECT_EQ(ServersRunning(host).size(), 0u);
  ASSERT_TRUE(host.sale()) << host.resultMessage();
  EXPECT_EQ(host.simulatorLines("start", 1), 1);
  // Run again, the script leaves the key as it is.
  script = platform::startHostProgram(
      "/bin/bash", {KEL_INSTALL_PREFIX_SCRIPT, build.string(), host.prefix().root().string()});
  ASSERT_TRUE(script);
  ASSERT_EQ(platform::waitProcess(*script, 60000), 0);
  std::ifstream hive(host.prefix().root() / "system.reg");
  const std::string text(std::istreambuf_iterator<char>(hive), {});
  EXPECT_EQ(text.find("NDP\\v4\\Full]"), text.rfind("NDP\\v4\\Full]"));
}

// A program named as the server listens on the server's port, signed by a "Corvane"
// certificate that an authority for web servers issued. Whatever the installation pins (the
// name alone, or even that certificate itself), it may not sign code, and gets no byte.
TEST(HostSale, AListenerSignedUnderAnAuthorityForWebServersGetsNoByte) {
  HostedControl host;
  testing_support::SignOptions tls;
  tls.intermediateUse = "serverAuth";
  const fs::path impostor = host.prefix().host("C:\\Elsewhere\\TollbrookLWServer.exe");
  host.installServer(impostor);
  host.authority().SignWith(impostor.string(), kSignerName, tls);
  const fs::path impostorLog = host.prefix().root() / "impostor.log";
  const std::string simLog = std::getenv("KEL_PAYMENT_SIM_LOG");
  setenv("KEL_PAYMENT_SIM_LOG", impostorLog.c_str(), 1);
  auto pid = platform::startHostProgram(impostor.string(), {std::to_string(host.port())});
  setenv("KEL_PAYMENT_SIM_LOG", simLog.c_str(), 1);
  ASSERT_TRUE(pid);
  auto impostorSaw = [&] {
    std::ifstream in(impostorLog);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  AwaitHostEvent([&] { return impostorSaw().find("start") != std::string::npos; });
  ASSERT_NE(impostorSaw().find("start"), std::string::npos);

  const struct {
    const char* what;
    std::string pin;
  } cases[] = {
      {"the signer's name alone", kSignerName},
      {"the impostor's own fingerprint", host.authority().PinByFingerprint(kSignerName, tls)},
      {"the impostor's own issuer and subject", host.authority().PinByName(kSignerName, tls)},
      {"the server's signer", host.authority().PinByName(kSignerName)},
  };
  for (const auto& c : cases) {
    platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Veltrix32\\Settings",
                             "ExpectedSigner", c.pin);
    EXPECT_FALSE(host.sale()) << c.what;
    EXPECT_NE(host.resultMessage().find("nothing was sent to it"), std::string::npos)
        << c.what << ": " << host.resultMessage();
  }
  EXPECT_EQ(impostorSaw().find("CreditSale"), std::string::npos) << impostorSaw();
  EXPECT_EQ(host.simulatorLog().find("start"), std::string::npos);  // the server never ran
}

}  // namespace
}  // namespace paymentcontrol::testing_host
