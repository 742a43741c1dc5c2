// The control log on real files in a temporary prefix: the line format, the series of files
// with its size and count limits, the limits file an administrator edits, and a sale against
// the payment server simulator whose request and reply lines keep every secret out.
#include "paymentcontrol/log/control_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "paymentcontrol/exchange/command_cycle.h"
#include "paymentcontrol/exchange/proxy.h"
#include "platform/clock.h"
#include "paymentcontrol/exchange/test_helpers/server_inside_test.h"
#include "sim/payment/payment_server_sim.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;

constexpr const char* kFolder = "C:\\ProgramData\\Corvane\\Log\\OCX\\";
constexpr const char* kStamp = "2026-12-17 08:30:05.042";

struct ControlLog : ::testing::Test {
  testing_support::TempPrefix prefix;
  ComPtr<TLinkwell> lw;
  ComPtr<TLog> log;

  void SetUp() override {
    unsetenv("ALLUSERSPROFILE");
    unsetenv("XDG_SESSION_ID");
    setenv("TZ", "UTC", 1);
    tzset();
    platform::setNowForTest(std::chrono::system_clock::from_time_t(1797496205) +
                            std::chrono::milliseconds(42));
    ResetLogStateForTest();
    prefix.writeFile("C:\\Tollbrook\\keep.txt", "");
    lw = makeObject<TLinkwell>();
    log = makeObject<TLog>();
    log->SetLW(lw.get());
  }
  void TearDown() override {
    platform::setNowForTest(std::nullopt);
    ResetLogStateForTest();
  }
  static std::string File(int n, int session = 0) {
    return std::string(kFolder) + "Vlx" + std::to_string(session) + "-" + std::to_string(n) +
           "OCX.log";
  }
  bool Exists(const std::string& winPath) const {
    return std::filesystem::exists(prefix.host(winPath));
  }
  std::string Read(const std::string& winPath) const {
    return Exists(winPath) ? prefix.readFile(winPath) : "";
  }
  static std::string Line(const std::string& text, int session = 0) {
    return std::string(kStamp) + "\t" + std::to_string(session) + "\t1\t" + text +
           std::string(10, '\t') + "\r\n";
  }
  void Limits(const std::string& attributes) {
    prefix.writeFile(std::string(kFolder) + "LogFileSizeLimitsOCX.xml",
                     "<Document " + attributes + "/>");
  }
};

TEST_F(ControlLog, TheFirstLineMakesTheFolderChainTheLimitsFileAndTheFirstFile) {
  ASSERT_FALSE(Exists("C:\\ProgramData"));
  EXPECT_EQ(log->writeLog("hello"), S_OK);
  EXPECT_EQ(Read(File(1)), Line("hello"));
  EXPECT_EQ(CurrentLogFileForTest(), File(1));
  const std::string limits = Read(std::string(kFolder) + "LogFileSizeLimitsOCX.xml");
  EXPECT_NE(limits.find("<Document MaxFiles=\"100\" MaxSize=\"5000000\" StopLogging=\"False\""),
            std::string::npos)
      << limits;
  log->writeLogRequest("<Document Command=\"CreditSale\"/>");
  log->writeLogReply("<Results ResultMessage=\"APPROVED\"/>");
  EXPECT_EQ(Read(File(1)), Line("hello") + Line("Request: <Document Command=\"CreditSale\"/>") +
                               Line("Reply: <Results ResultMessage=\"APPROVED\"/>"));
}

// A line is written in the code page whatever its kind; the time stamp and session before an
// exchange line's text are no card data of it, and the text is masked from its first character.
TEST_F(ControlLog, LinesAreWrittenInTheCodePageAndMaskedAfterTheirStart) {
  setenv("XDG_SESSION_ID", "7", 1);
  ResetLogStateForTest();
  log = makeObject<TLog>();
  log->SetLW(lw.get());
  log->writeLog("caf\xc3\xa9 4111111111111111");
  log->writeLogRequest(
      "4111 1111 1111 1111<X Cashier=\"Ren\xc3\xa9"
      "e\" Text=\"\xe2\x82\xac 5\"/>");
  log->writeLogReply("<Results ResultMessage=\"ok\"/>");
  log->writeLogRequest("<X Cashier=\"Till 2\"/>");
  EXPECT_EQ(Read(File(1, 7)), Line("caf\xe9 ************1111", 7) +
                                  Line("Request: **** **** **** 1111<X Cashier=\"Ren\xe9"
                                       "e\" Text=\"\x80 5\"/>",
                                       7) +
                                  Line("Reply: <Results ResultMessage=\"ok\"/>", 7) +
                                  Line("Request: <X Cashier=\"Till 2\"/>", 7));
  unsetenv("XDG_SESSION_ID");
}

TEST_F(ControlLog, EveryLineCarriesTheTimeItWasWritten) {
  // One after the other, as the clock moves: within a second, across one, across midnight and
  // back (a clock set back).
  const auto base = std::chrono::system_clock::from_time_t(1797496205);
  const struct {
    std::chrono::milliseconds at;
    const char* stamp;
  } cases[] = {
      {std::chrono::milliseconds(42), "2026-12-17 08:30:05.042"},
      {std::chrono::milliseconds(999), "2026-12-17 08:30:05.999"},
      {std::chrono::milliseconds(1000), "2026-12-17 08:30:06.000"},
      {std::chrono::milliseconds(1007), "2026-12-17 08:30:06.007"},
      {std::chrono::milliseconds(55794999), "2026-12-17 23:59:59.999"},
      {std::chrono::milliseconds(55795000), "2026-12-18 00:00:00.000"},
      {std::chrono::milliseconds(5), "2026-12-17 08:30:05.005"},
  };
  std::string expected;
  for (const auto& c : cases) {
    platform::setNowForTest(base + c.at);
    log->writeLog("tick");
    expected += std::string(c.stamp) + "\t0\t1\ttick" + std::string(10, '\t') + "\r\n";
  }
  EXPECT_EQ(Read(File(1)), expected);
}

TEST_F(ControlLog, TheAllUsersProfileMayPointAnywhereAndTheWholeChainIsMade) {
  setenv("ALLUSERSPROFILE", "D:\\Shared\\Profiles\\All", 1);
  log->writeLog("x");
  unsetenv("ALLUSERSPROFILE");
  EXPECT_EQ(prefix.readFile("D:\\Shared\\Profiles\\All\\Corvane\\Log\\OCX\\Vlx0-1OCX.log"),
            Line("x"));
}

TEST_F(ControlLog, AFileOverMaxSizeSendsTheNextLineToTheNextFile) {
  Limits("MaxFiles=\"3\" MaxSize=\"60\"");
  log->writeLog("first line, longer than the limit once written");
  log->writeLog("second");
  EXPECT_EQ(Read(File(1)), Line("first line, longer than the limit once written"));
  // The new file starts with a line holding the time stamp only.
  EXPECT_EQ(Read(File(2)), std::string(kStamp) + "\r\n" + Line("second"));
  EXPECT_EQ(CurrentLogFileForTest(), File(2));
  log->writeLog("third");
  log->writeLog("fourth");
  EXPECT_EQ(Read(File(3)), std::string(kStamp) + "\r\n" + Line("third"));
  // After MaxFiles files the series wraps to 1, emptying it.
  EXPECT_EQ(Read(File(1)), std::string(kStamp) + "\r\n" + Line("fourth"));
  EXPECT_FALSE(Exists(File(4)));
}

TEST_F(ControlLog, LimitsEditedWhileTheLogRunsTakeEffectAtTheNextLine) {
  log->writeLog("one");
  log->writeLog("two");
  EXPECT_FALSE(Exists(File(2)));
  Limits("MaxFiles=\"100\" MaxSize=\"10\"");
  log->writeLog("three");
  EXPECT_EQ(Read(File(2)), std::string(kStamp) + "\r\n" + Line("three"));
  // The roll-over leaves the administrator's file as it is.
  EXPECT_EQ(Read(std::string(kFolder) + "LogFileSizeLimitsOCX.xml"),
            "<Document MaxFiles=\"100\" MaxSize=\"10\"/>");

  Limits("StopLogging=\"True\" MaxSize=\"5000000\"");
  const std::string before = Read(File(2));
  log->writeLog("stopped");
  log->writeLogRequest("<Document/>");
  EXPECT_EQ(Read(File(2)), before);
  EXPECT_FALSE(Exists(File(3)));
  bool active = true;
  log->get_isActive(&active);
  EXPECT_FALSE(active);
  // The host may switch it on again; the unchanged file does not switch it off once more.
  log->put_isActive(true);
  log->writeLog("again");
  EXPECT_EQ(Read(File(2)), before + Line("again"));
}

// A reply line keeps the limits its request line found; the next line of any other kind reads
// the edited file.
TEST_F(ControlLog, AReplyLineKeepsTheLimitsOfItsRequestLine) {
  log->writeLogRequest("<Document/>");
  Limits("MaxFiles=\"100\" MaxSize=\"10\"");
  log->writeLogReply("<Results/>");
  EXPECT_FALSE(Exists(File(2)));
  log->writeLogRequest("<Document/>");
  EXPECT_EQ(Read(File(2)), std::string(kStamp) + "\r\n" + Line("Request: <Document/>"));
  Limits("StopLogging=\"True\" MaxSize=\"5000000\"");
  log->writeLog("stopped");
  EXPECT_EQ(Read(File(2)), std::string(kStamp) + "\r\n" + Line("Request: <Document/>"));
}

TEST_F(ControlLog, ALogStoppedByItsLimitsFileWritesNothingFromTheStart) {
  Limits("StopLogging=\"True\"");
  log->writeLog("never");
  EXPECT_EQ(Read(File(1)), "");
  // A second control's log in the same process obeys the same file.
  ComPtr<TLinkwell> other = makeObject<TLinkwell>();
  ComPtr<TLog> otherLog = makeObject<TLog>();
  otherLog->SetLW(other.get());
  otherLog->writeLog("never either");
  EXPECT_EQ(Read(File(1)), "");
}

TEST_F(ControlLog, TheSeriesContinuesInTheLastOfTheExistingFiles) {
  for (int n : {1, 2, 3, 5}) prefix.writeFile(File(n), "old " + std::to_string(n) + "\r\n");
  log->writeLog("new");
  EXPECT_EQ(Read(File(3)), "old 3\r\n" + Line("new"));
  EXPECT_EQ(Read(File(5)), "old 5\r\n");
}

TEST_F(ControlLog, EveryControlOfTheProcessWritesTheSameSeries) {
  ComPtr<TLinkwell> other = makeObject<TLinkwell>();
  ComPtr<TLog> otherLog = makeObject<TLog>();
  otherLog->SetLW(other.get());
  log->writeLog("a");
  otherLog->writeLog("b");
  EXPECT_EQ(Read(File(1)), Line("a") + Line("b"));
}

TEST_F(ControlLog, WithoutALiveControlNothingIsWritten) {
  ComPtr<TLog> orphan = makeObject<TLog>();
  EXPECT_EQ(orphan->writeLog("lost"), S_OK);
  bool active = true;
  orphan->get_isActive(&active);
  EXPECT_FALSE(active);
  log.reset();
  ComPtr<TLog> held = makeObject<TLog>();
  held->SetLW(lw.get());
  lw.reset();  // the host drops the control, keeps the log
  EXPECT_EQ(held->writeLog("lost too"), S_OK);
  EXPECT_FALSE(Exists(kFolder));
}

TEST_F(ControlLog, AChangedUserPathPreparesTheLogAgain) {
  log->writeLog("one");
  std::filesystem::remove_all(prefix.host(kFolder));
  log->writeLog("lost: the folder is gone until the log is prepared again");
  EXPECT_FALSE(Exists(File(1)));
  lw->Config().put_UserPath("C:\\Tollbrook\\Other");
  log->writeLog("two");
  EXPECT_EQ(Read(File(1)), Line("two"));
}

TEST(SanitizeLogPath, PathsAreMadeSafeOrRefused) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"  C:\\ProgramData\\Corvane\\Log\\OCX  ", "C:\\ProgramData\\Corvane\\Log\\OCX\\"},
      {"C:\\a\"b*c/d<e>f?g|h\tx\\", "C:\\a_b_c_d_e_f_g_h_x\\"},
      {"C:\\a:b", "C:\\a:b\\"},
      {"C:", "C:"},
      {"C:\\", "C:\\"},
      {"abc", ""},
      {"\\", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SanitizeLogPath(c.in), c.out) << c.in;
}

// A sale against the simulator through the parts the library installs: the request and reply
// lines are in the session's first file, and nothing secret is in clear.
TEST_F(ControlLog, ASaleLeavesMaskedRequestAndReplyLines) {
  setenv("XDG_SESSION_ID", "7", 1);
  testing_exchange::ServerInsideTest serverInside;
  sim::PaymentServerSim server;
  LinkwellParts parts = ExchangeLinkwellParts();
  parts.makeLog = MakeControlLog;
  SetLinkwellParts(parts);
  ComPtr<TLinkwell> control = makeObject<TLinkwell>();
  SetLinkwellParts({});
  ComPtr<IProxy> proxy;
  ASSERT_EQ(control->get_Proxy(&proxy), S_OK);
  ImplOf<TProxy>(proxy)->SetExchangeTimeoutMs(10000);

  bool ok = false;
  ASSERT_EQ(control->LoadSetup("<Document><Params UserName=\"merchant7\" Password=\"Sesame#42\" "
                               "MultiLocUserName=\"chainuser\" MultiLocPassword=\"Chain#99\" "
                               "GiftServerPassword=\"Gift#77\" EncryptedSwipe=\"True\" LwPort=\"" +
                                   std::to_string(server.port() - 7) + "\"/></Document>",
                               &ok),
            S_OK);
  ASSERT_TRUE(ok);
  control->Trans().put_AccountData("4111111111111111");
  control->Trans().put_AmountTotal(25.5);
  server.setStandingReply(
      "CreditSale", sim::ServerReply::whole(sim::approvedReply("AccountNumber=\"4111111111111111\" "
                                                               "UserName=\"merchant7\"")));
  ASSERT_EQ(control->CreditSale(&ok), S_OK);
  ASSERT_TRUE(ok);
  ASSERT_EQ(server.requests().size(), 1u);
  ASSERT_NE(server.requests()[0].find("4111111111111111"), std::string::npos);  // the server got it

  const std::string text = Read(File(1, 7));
  EXPECT_NE(text.find("\tRequest: <Document"), std::string::npos) << text;
  EXPECT_NE(text.find("Command=\"CreditSale\""), std::string::npos) << text;
  EXPECT_NE(text.find("\tReply: <Results ResultStatus=\"True\" ResultMessage=\"APPROVED\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("AmountTotal=\"25.5\""), std::string::npos) << text;
  for (const char* secret : {"4111111111111111", "41111111", "merchant7", "chainuser", "Sesame",
                             "Chain#99", "Gift#77", "#42"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;

  // MaxSize edited small: the next line opens the next file.
  Limits("MaxSize=\"100\"");
  ASSERT_EQ(control->CreditSale(&ok), S_OK);
  EXPECT_NE(Read(File(2, 7)).find("Request: "), std::string::npos);
  // StopLogging "True": nothing is added anywhere.
  Limits("MaxSize=\"100\" StopLogging=\"True\"");
  auto files = [&] {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(prefix.host(kFolder)))
      all[entry.path().filename().string()] =
          prefix.readFile(std::string(kFolder) + entry.path().filename().string());
    return all;
  };
  const auto before = files();
  ASSERT_EQ(control->CreditSale(&ok), S_OK);
  EXPECT_TRUE(ok);
  EXPECT_EQ(files(), before);
  unsetenv("XDG_SESSION_ID");
}

}  // namespace
}  // namespace paymentcontrol
