// The proxy around the local server's start: what passes its busy guard while the server is
// being started, how a failed or cancelled start is reported, the stop command and the process
// list in the log. The start itself is a stand-in here; the server folder's tests run the real
// one.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "paymentcontrol/exchange/command_cycle.h"
#include "paymentcontrol/exchange/proxy.h"
#include "paymentcontrol/server/local_server_management.h"
#include "platform/process.h"
#include "sim/payment/payment_server_sim.h"
#include "testing/own_session.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"

namespace paymentcontrol {
namespace {

namespace fs = std::filesystem;
using platform::com::makeObject;
using sim::PaymentServerSim;
using sim::ServerReply;

// The control's log as lines, "<kind> <text>".
class RecordingLog final : public platform::com::ComObject<RecordingLog, ILog> {
 public:
  std::vector<std::string> lines;
  HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, uint16_t, std::span<platform::com::Variant>, platform::com::Variant*,
                 platform::com::ExcepInfo*, uint32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT SetLW(ILinkwell*) override { return S_OK; }
  HRESULT writeLog(const std::string& line) override { return Add("log", line); }
  HRESULT writeException(IUnknown*) override { return S_OK; }
  HRESULT get_isActive(bool* Value) override {
    *Value = true;
    return S_OK;
  }
  HRESULT put_isActive(bool) override { return S_OK; }
  HRESULT writeLogRequest(const std::string& line) override { return Add("request", line); }
  HRESULT writeLogReply(const std::string& line) override { return Add("reply", line); }

 private:
  HRESULT Add(const char* kind, const std::string& line) {
    lines.push_back(std::string(kind) + " " + line);
    return S_OK;
  }
};

struct ServerStartTest : ::testing::Test {
  PaymentServerSim server;
  ComPtr<RecordingLog> log = makeObject<RecordingLog>();
  ComPtr<TLinkwell> lw;
  ComPtr<TProxy> proxy;
  int starts = 0;

  // A login session of this test's own: no server program of another test is one of its.
  testing_support::OwnLoginSession session;

  void SetUp() override {
    setenv("XDG_SESSION_ID", session.text().c_str(), 1);
    LinkwellParts parts = ExchangeLinkwellParts();
    parts.makeLog = [this] { return ComPtr<ILog>(log.get()); };
    SetLinkwellParts(parts);
    lw = makeObject<TLinkwell>();
    lw->Communication().put_LWPort(server.port() - session.number());
    ComPtr<IProxy> p;
    lw->get_Proxy(&p);
    proxy = ImplOf<TProxy>(static_cast<IUnknown*>(p.get()));
    ASSERT_TRUE(proxy);
    proxy->SetExchangeTimeoutMs(10000);
  }
  void TearDown() override {
    SetLocalServerStart({});
    SetLinkwellParts({});
    ShowExceptionFlag() = false;
    unsetenv("XDG_SESSION_ID");
  }
  // The stand-in start runs `during` inside the start and answers `answer`.
  void StartDoes(std::function<void(TProxy&)> during, bool answer = true) {
    SetLocalServerStart([this, during, answer](TProxy& p) {
      ++starts;
      if (during) during(p);
      return answer;
    });
  }
  std::string Send(const std::string& command, bool loadSetup = true) {
    std::string reply;
    EXPECT_EQ(proxy->SendCommand(command, loadSetup, &reply), S_OK);
    return reply;
  }
  std::string Message() {
    std::string m;
    lw->Results().get_ResultMessage(&m);
    return m;
  }
  static std::string MessageOf(const std::string& reply) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(reply.c_str())) << reply;
    return doc.document_element().attribute("ResultMessage").value();
  }
};

TEST_F(ServerStartTest, WhileTheServerStartsOnlyItsConnectionTestsGetThrough) {
  std::vector<std::string> nested;
  StartDoes([&](TProxy& p) {
    for (const char* command : {"JustConnect", "CreditSale", "StopLWServer", "LWVersion"}) {
      std::string reply;
      p.SendCommand(command, false, &reply);
      nested.push_back(reply);
    }
  });
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
  lw->Trans().put_AccountData("4111111111111111");
  lw->Trans().put_AmountTotal(12.5);
  bool ok = false;
  ASSERT_EQ(lw->CreditSale(&ok), S_OK);
  EXPECT_TRUE(ok);
  EXPECT_EQ(starts, 1);

  ASSERT_EQ(nested.size(), 4u);
  EXPECT_NE(nested[0], "");
  EXPECT_NE(MessageOf(nested[0]), kBusy);
  for (size_t i = 1; i < nested.size(); ++i) EXPECT_EQ(MessageOf(nested[i]), kBusy) << i;

  // The connection test went out as a bare version request and left the command's request whole.
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "<Document Command=\"LWVersion\" ProxyVersion=\"ocx " +
                             TLinkwell::ProxyVersionText() + "\"/>\x03");
  pugi::xml_document sale;
  ASSERT_TRUE(sale.load_string(requests[1].substr(0, requests[1].size() - 1).c_str()));
  EXPECT_STREQ(sale.document_element().attribute("Command").value(), "CreditSale");
  EXPECT_STREQ(sale.document_element().child("TransFields").attribute("AmountTotal").value(),
               "12.5");
}

TEST_F(ServerStartTest, ConnectionTestsOutsideAStartAreRefusedWhileACommandRuns) {
  StartDoes(nullptr);
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply(), 600));
  std::string during;
  QTimer::singleShot(150, [&] { proxy->SendCommand("JustConnect", false, &during); });
  EXPECT_EQ(Send("CreditSale"), sim::approvedReply());
  EXPECT_EQ(MessageOf(during), kBusy);
}

TEST_F(ServerStartTest, ConnectionAndStopTestsDoNotStartTheServer) {
  StartDoes(nullptr);
  EXPECT_NE(Send("JustConnect", false), "");
  EXPECT_EQ(Send("StopLWServer"), "");
  EXPECT_EQ(starts, 0);
  EXPECT_NE(Send("CreditSale"), "");
  EXPECT_EQ(starts, 1);
}

TEST_F(ServerStartTest, ACancelledOrFailedStartFailsTheCommandAndSendsNothing) {
  StartDoes(nullptr, /*answer=*/false);
  bool ok = true;
  ASSERT_EQ(lw->CreditSale(&ok), S_OK);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Message(), kServerStartCanceled);

  // A message that needs escaping still gives a well-formed reply.
  const std::string why = NotSignedMessage("C:\\Tollbrook\\TollbrookLWServer.exe") + " \"<&>\"";
  SetLocalServerStart([&](TProxy&) -> bool {
    ShowExceptionFlag() = true;
    throw ServerStartError(why);
  });
  EXPECT_EQ(MessageOf(Send("CreditSale")), why);
  EXPECT_EQ(server.connections(), 0u);
  EXPECT_EQ(log->lines.back(), "log Exception: " + why);
  EXPECT_FALSE(proxy->IsBusy());

  // A new proxy clears the show-exception flag.
  EXPECT_TRUE(ShowExceptionFlag());
  makeObject<TProxy>(lw->Link());
  EXPECT_FALSE(ShowExceptionFlag());
}

TEST_F(ServerStartTest, LoadingTheSetupLogsTheRunningPrograms) {
  bool ok = false;
  ASSERT_EQ(proxy->LoadSetup("<Document><Params/></Document>", &ok), S_OK);
  ASSERT_TRUE(ok);
  ASSERT_GE(log->lines.size(), 2u);
  const std::string& line = log->lines[0];
  ASSERT_EQ(line.rfind("log ", 0), 0u);
  const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
  EXPECT_NE(line.find(". \\n" + self + ". \\n"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(log->lines[1].rfind("request ", 0), 0u);
}

// Checks until `done` holds; the bound only keeps a broken test from hanging.
void AwaitProgram(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The server simulator program, installed as the server program of this session and started.
struct RunningServerProgram : ::testing::Test {
  testing_support::TempPrefix prefix;
  fs::path program = prefix.root() / "TollbrookLWServer.exe";
  fs::path simLog = prefix.root() / "sim.log";
  int pid = -1;

  void SetUp() override {
    fs::copy_file(KEL_PAYMENT_SERVER_SIM, program);
    setenv("KEL_PAYMENT_SIM_LOG", simLog.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KEL_PAYMENT_SIM_LOG");
    if (pid > 0) platform::endProcess(pid);
  }
  // Starts it on `port` and waits until it listens.
  void Start(int port) {
    auto started = platform::startHostProgram(program.string(), {std::to_string(port)});
    ASSERT_TRUE(started);
    pid = *started;
    AwaitProgram([&] { return SimLog().find("start") != std::string::npos; });
    ASSERT_NE(SimLog().find("start 1 " + std::to_string(port)), std::string::npos) << SimLog();
  }
  std::string SimLog() {
    std::ifstream in(simLog);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(RunningServerProgram, TheStopCommandEndsTheServerProgramOfTheSession) {
  const testing_support::OwnLoginSession session;
  setenv("XDG_SESSION_ID", session.text().c_str(), 1);
  const testing_support::HeldLoopbackPort port;  // until the program listens on it
  const int base = port.port() - session.number();
  Start(port.port());
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<TProxy> proxy = makeObject<TProxy>(lw->Link());
  lw->Communication().put_LWPort(base);
  std::string reply = "x";
  ASSERT_EQ(proxy->SendCommand("StopLWServer", true, &reply), S_OK);
  EXPECT_EQ(reply, "");
  // It ends on the request; the bound only keeps a broken test from hanging.
  EXPECT_EQ(platform::waitProcess(pid, 120000), std::optional<int>(0));
  pid = -1;
  EXPECT_NE(SimLog().find("request StopLWServer"), std::string::npos);

  unsetenv("XDG_SESSION_ID");
}

TEST(StopCommand, GoesOnlyToAServerProgramRunningInTheCallersSession) {
  testing_support::TempPrefix prefix;
  const fs::path program = prefix.root() / "TollbrookLWServer.exe";
  fs::copy_file("/bin/sleep", program);
  PaymentServerSim listener;  // in place of that program's socket
  // The caller's session and another one, both of this test's own.
  const testing_support::OwnLoginSession callers, others;
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<TProxy> proxy = makeObject<TProxy>(lw->Link());
  lw->Communication().put_LWPort(listener.port() - callers.number());
  std::string reply;
  for (const std::string& session : {others.text(), callers.text()}) {
    setenv("XDG_SESSION_ID", session.c_str(), 1);
    auto pid = platform::startHostProgram(program.string(), {"30"});
    ASSERT_TRUE(pid);
    AwaitProgram([&] { return platform::processSessionNumber(*pid).has_value(); });
    setenv("XDG_SESSION_ID", callers.text().c_str(), 1);
    ASSERT_EQ(proxy->SendCommand("StopLWServer", true, &reply), S_OK);
    EXPECT_EQ(reply, "");
    platform::endProcess(*pid);
  }
  unsetenv("XDG_SESSION_ID");
  // Only the second one, of the caller's session, was sent the request (whose reply is dropped).
  auto requests = listener.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(PaymentServerSim::commandOf(requests[0]), "StopLWServer");
}

}  // namespace
}  // namespace paymentcontrol
