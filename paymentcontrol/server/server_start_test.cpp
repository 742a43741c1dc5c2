// A command of a real control makes sure the local server runs: the payment server simulator,
// installed as the server program in a temporary UserPath with a version and a signature, is
// started, waited for, retired when old, and refused when its signature fails. The windows run
// offscreen and are answered by a timer, as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <thread>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/common/version_info.h"
#include "paymentcontrol/exchange/command_cycle.h"
#include "paymentcontrol/exchange/proxy.h"
#include "paymentcontrol/server/local_server_management.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/ui_services.h"
#include "sim/payment/payment_server_sim.h"
#include "testing/code_signing_fixture.h"
#include "testing/own_session.h"
#include "testing/temp_prefix.h"
#include "testing/version_stamp.h"

#include "paymentcontrol/dialogs/communication_attempt.h"
#include "paymentcontrol/dialogs/download_lw_server.h"
#include "paymentcontrol/dialogs/download_updater2.h"
#include "paymentcontrol/dialogs/message_box.h"
#include "paymentcontrol/dialogs/file_download.h"
#include "paymentcontrol/dialogs/hashes.h"
#include "sim/payment/download_server_sim.h"

namespace paymentcontrol {
namespace {

namespace fs = std::filesystem;
using platform::com::makeObject;

constexpr const char* kUserPath = "C:\\Tollbrook\\";
constexpr const char* kServerPath = "C:\\Tollbrook\\TollbrookLWServer.exe";

// Answers windows as a user would: every 20 ms it looks at the application's top-level windows
// and clicks, in each new window named `form`, the button named `button`. A modal window left
// open for 60 s is closed, so no test waits for ever.
class DialogAnswers {
 public:
  DialogAnswers() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(20);
    clock_.start();
  }
  void Answer(const std::string& form, const std::string& button) { answers_[form] = button; }
  // How many windows named `form` were seen.
  int Seen(const std::string& form) const {
    auto it = seen_.find(form);
    return it == seen_.end() ? 0 : it->second;
  }
  bool GaveUp() const { return gaveUp_; }

 private:
  void Look() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (!w->property("kelSeen").toBool()) {
        w->setProperty("kelSeen", true);
        w->setProperty("kelSeenAt", static_cast<qlonglong>(clock_.elapsed()));
        const std::string name = w->objectName().toStdString();
        ++seen_[name];
        auto it = answers_.find(name);
        if (it != answers_.end())
          if (auto* button = w->findChild<QPushButton*>(QString::fromStdString(it->second)))
            button->click();
      } else if (auto* dialog = qobject_cast<QDialog*>(w);
                 dialog && clock_.elapsed() - w->property("kelSeenAt").toLongLong() > 60000) {
        gaveUp_ = true;
        for (const char* button : {"btnCancel", "btnNo", "btnOK"})
          if (auto* b = w->findChild<QPushButton*>(button); b && b->isVisible()) b->click();
        dialog->done(0);
      }
    }
  }
  QTimer timer_;
  QElapsedTimer clock_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, int> seen_;
  bool gaveUp_ = false;
};

enum class Signature { Expected, None, OtherSigner, UntrustedAuthority };

struct ServerStart : ::testing::Test {
  testing_support::TempPrefix prefix;
  testing_support::TestSigningAuthority ca;
  fs::path folder = prefix.host(kUserPath);
  fs::path server = folder / "TollbrookLWServer.exe";
  fs::path simLog = prefix.root() / "sim.log";
  ComPtr<TLinkwell> lw;
  int base = 0;
  // Login sessions of this test's own, so tests run side by side, in this run or another, do not
  // count or end each other's servers; `other` is another session of the same user.
  testing_support::OwnLoginSession ownSession, otherSession;
  const int session = ownSession.number();
  const int other = otherSession.number();
  const std::string sessionText = ownSession.text();
  // The port of this session's server, held from now until the server listens on it.
  testing_support::HeldLoopbackPort serverPort;
  DialogAnswers answers;

  void SetUp() override {
    // The windows show offscreen, and the timer answers them.
    platform::setOffscreenBoxesAnswerAtOnce(false);
    answers.Answer("TDialogMessageBox", "btnOK");
    fs::create_directories(folder);
    platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "TrustStore",
                             ca.trustStorePath());
    platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "ExpectedSigner",
                             ca.PinByName(Signer()));
    platform::regWriteDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4",
                            "Install", 1);
    // The updater is there: its download is a test of its own.
    std::ofstream(folder / kUpdaterProgramName) << "updater";
    setenv("XDG_SESSION_ID", sessionText.c_str(), 1);
    setenv("KEL_PAYMENT_SIM_LOG", simLog.c_str(), 1);
    base = serverPort.port() - session;
    SetLinkwellParts(ExchangeLinkwellParts());
    lw = makeObject<TLinkwell>();
    lw->Config().put_UserPath(kUserPath);
    lw->Communication().put_LWPort(base);
  }
  void TearDown() override {
    EXPECT_FALSE(answers.GaveUp()) << "a window was left unanswered";
    platform::setOffscreenBoxesAnswerAtOnce(true);
    lw = nullptr;
    SetLinkwellParts({});
    ShowExceptionFlag() = false;
    // Every program started from this prefix ends with the test.
    EndProgramsOfPrefix();
    unsetenv("KEL_PAYMENT_SIM_LOG");
    unsetenv("KEL_PAYMENT_SIM_DELAY_MS");
    unsetenv("XDG_SESSION_ID");
  }

  // Ends, by their ids, the programs started from this test's prefix, and no other.
  void EndProgramsOfPrefix() const {
    for (const auto& p : platform::processSnapshot()) {
      std::error_code ec;
      const std::string exe =
          fs::read_symlink("/proc/" + std::to_string(p.pid) + "/exe", ec).string();
      std::ifstream cmd("/proc/" + std::to_string(p.pid) + "/cmdline");
      const std::string cmdline(std::istreambuf_iterator<char>(cmd), {});
      if (exe.rfind(prefix.root().string(), 0) == 0 ||
          cmdline.find(prefix.root().string()) != std::string::npos)
        platform::endProcess(p.pid);
    }
  }
  // The signer's name; the ExpectedSigner setting pins its certificate.
  static std::string Signer() { return "Corvane"; }
  void SignAs(const fs::path& file, Signature how) const {
    switch (how) {
      case Signature::Expected: ca.Sign(file.string(), Signer()); break;
      case Signature::None: break;
      case Signature::OtherSigner: ca.Sign(file.string(), Signer() + " Ltd"); break;
      case Signature::UntrustedAuthority: ca.SignUntrusted(file.string(), Signer()); break;
    }
  }
  // The simulator as a program of `version` at `to`, signed as said.
  void InstallSimulator(const fs::path& to, const std::string& version,
                        Signature how = Signature::Expected) {
    ASSERT_TRUE(testing_support::CopyWithFileVersion(KEL_PAYMENT_SERVER_SIM, to.string(), version));
    SignAs(to, how);
  }
  // A script of the installation, signed as said.
  void InstallScript(const std::string& name, const std::string& body,
                     Signature how = Signature::Expected) {
    std::ofstream(folder / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(folder / name, fs::perms::owner_all);
    SignAs(folder / name, how);
  }
  // Starts the installed server program as another login session would.
  int StartServerAs(int serverSession, int port) {
    setenv("XDG_SESSION_ID", std::to_string(serverSession).c_str(), 1);
    auto pid = platform::startHostProgram(server.string(), {std::to_string(port)});
    setenv("XDG_SESSION_ID", sessionText.c_str(), 1);
    EXPECT_TRUE(pid);
    if (pid) WaitForLog([&] { return Count(SimLog(), "start") > 0; });
    return pid.value_or(-1);
  }
  std::string SimLog() const {
    std::ifstream in(simLog);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Checks the simulator's log until `done` holds. The bound only keeps a broken test from
  // hanging: every wait here ends on a line that is bound to come.
  static void WaitForLog(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The simulator writes its log beside answering: waits for `count` lines with `what`.
  int LogCount(const std::string& what, int count) const {
    WaitForLog([&] { return Count(SimLog(), what) >= count; });
    return Count(SimLog(), what);
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static bool Running(int pid) {
    for (const auto& p : platform::processSnapshot())
      if (p.pid == pid) return true;
    return false;
  }
  bool Sale() {
    bool ok = false;
    EXPECT_EQ(lw->CreditSale(&ok), S_OK);
    return ok;
  }
  std::string Message() {
    std::string m;
    lw->Results().get_ResultMessage(&m);
    return m;
  }
};

TEST_F(ServerStart, ASignedServerIsStartedWithItsPortAndItsFirstAnswerEndsTheWait) {
  InstallSimulator(server, "5.1.1.0");
  ASSERT_TRUE(Sale()) << Message();
  EXPECT_EQ(Message(), "APPROVED");
  ASSERT_EQ(LogCount("request CreditSale", 1), 1);
  const std::string log = SimLog();
  // One argument, the base port plus the session; the wait's connection test came first.
  EXPECT_EQ(log.rfind("start 1 " + std::to_string(base + session) + "\n", 0), 0u) << log;
  EXPECT_LT(log.find("request LWVersion"), log.find("request CreditSale")) << log;
  EXPECT_EQ(answers.Seen("TDownloadLWServer"), 0);
  EXPECT_TRUE(fs::exists(server));  // not older: left in place

  // The next command finds it running and starts nothing.
  ASSERT_TRUE(Sale()) << Message();
  EXPECT_EQ(LogCount("request CreditSale", 2), 2);
  EXPECT_EQ(Count(SimLog(), "start"), 1);
}

TEST_F(ServerStart, AServerProgramThatFailsItsSignatureIsDeletedAndNotRun) {
  for (Signature how : {Signature::None, Signature::OtherSigner, Signature::UntrustedAuthority}) {
    SCOPED_TRACE(static_cast<int>(how));
    ShowExceptionFlag() = false;
    InstallSimulator(server, "5.1.1.0", how);
    EXPECT_FALSE(Sale());
    EXPECT_EQ(Message(), NotSignedMessage(kServerPath));
    EXPECT_EQ(
        Message().find(
            "NOT verified as signed by Corvane.\r\n\r\nPlease contact Tollbrook support at: "),
        std::string(kServerPath).size() + 1);
    EXPECT_FALSE(fs::exists(server));
    EXPECT_FALSE(fs::exists(server.string() + ".sig"));
    EXPECT_TRUE(ShowExceptionFlag());
  }
  EXPECT_EQ(SimLog(), "");  // never ran
  // Through the show-exception flag, the proxy also showed each failure.
  EXPECT_EQ(answers.Seen("TDialogMessageBox"), 3);
}

TEST_F(ServerStart, WithoutTheRuntimeTheServerIsNotStarted) {
  InstallSimulator(server, "5.1.1.0");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeA(key, "v4"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(Sale());
  EXPECT_EQ(Message(), kDotNetMissing);
  EXPECT_EQ(SimLog(), "");
}

TEST_F(ServerStart, AServerProgramThatCannotStartFailsTheCommand) {
  // A current, signed program for another machine: the start itself fails.
  ASSERT_TRUE(
      testing_support::CopyWithFileVersion(KEL_PAYMENT_SERVER_SIM, server.string(), "5.1.1.0"));
  {
    std::fstream elf(server, std::ios::in | std::ios::out | std::ios::binary);
    elf.seekp(18);  // e_machine
    elf.write("\xff\x7f", 2);
  }
  SignAs(server, Signature::Expected);
  EXPECT_FALSE(Sale());
  EXPECT_EQ(Message(), std::string(kServerStartFailed) + kServerPath);
}

TEST_F(ServerStart, CancellingTheWaitForASilentServerFailsTheCommand) {
  InstallSimulator(server, "5.1.1.0");
  setenv("KEL_PAYMENT_SIM_DELAY_MS", "60000", 1);  // it runs, but does not listen for a minute
  answers.Answer("TDialogCommunicationAttempt", "btnCancel");
  EXPECT_FALSE(Sale());
  EXPECT_EQ(Message(), kServerStartCanceled);
  EXPECT_EQ(answers.Seen("TDialogCommunicationAttempt"), 1);
  unsetenv("KEL_PAYMENT_SIM_DELAY_MS");
}

TEST_F(ServerStart, AnOlderServerIsStoppedSetAsideUnderItsVersionAndReplaced) {
  // Older by the third field: running in this session.
  InstallSimulator(server, "5.1.0.9");
  const int old = StartServerAs(session, base + session);
  ASSERT_GT(old, 0);
  // The light installer puts a current signed server in place; the device mover leaves a mark.
  const fs::path staged = prefix.root() / "staged" / "TollbrookLWServer.exe";
  fs::create_directories(staged.parent_path());
  InstallSimulator(staged, "5.1.1.0");
  InstallScript(kLightInstallerName,
                "printf '%s|' \"$@\" > \"$(dirname \"$0\")/installer-args\"\n"
                "cp \"" +
                    staged.string() + "\" \"" + staged.string() + ".sig\" \"$(dirname \"$0\")/\"");
  InstallScript(kDeviceMoverName, "printf '%s' \"$1\" > \"$(dirname \"$0\")/mover-args\"");
  answers.Answer("TDownloadLWServer", "btnNo");  // the installer is already there

  ASSERT_TRUE(Sale()) << Message();
  EXPECT_FALSE(Running(old));
  EXPECT_TRUE(fs::exists(folder / "TollbrookLWServer.exe5.1.0.9"));
  EXPECT_EQ(answers.Seen("TDownloadLWServer"), 1);  // the program was missing once set aside
  std::ifstream args(folder / "installer-args");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(args), {}),
            std::string("/q:a|/t:") + kUserPath + "|");
  std::ifstream mover(folder / "mover-args");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mover), {}), kUserPath);
  EXPECT_EQ(LogCount("request CreditSale", 1), 1);
  EXPECT_EQ(LogCount("start", 2), 2);
}

TEST_F(ServerStart, AnInstallationStepThatFailsEndsTheCommand) {
  answers.Answer("TDownloadLWServer", "btnNo");
  const std::string leaveMark = "touch \"$(dirname \"$0\")/$(basename \"$0\").ran\"";
  struct Case {
    const char* label;
    const char* installer;  // script body; nullptr: none
    Signature installerSigned;
    const char* mover;
    Signature moverSigned;
    bool installerDeleted, installerRan, moverDeleted, moverRan;
  } cases[] = {
      {"installer of another signer", "exit 0", Signature::OtherSigner, "exit 0",
       Signature::Expected, true, false, false, false},
      {"installer of an untrusted authority", "exit 0", Signature::UntrustedAuthority, "exit 0",
       Signature::Expected, true, false, false, false},
      {"installer fails", "exit 3", Signature::Expected, "exit 0", Signature::Expected, false, true,
       false, false},
      {"no installer (download declined)", nullptr, Signature::Expected, "exit 0",
       Signature::Expected, false, false, false, false},
      {"unsigned device mover", "exit 0", Signature::Expected, "exit 0", Signature::None, false,
       true, true, false},
      {"device mover fails", "exit 0", Signature::Expected, "exit 5", Signature::Expected, false,
       true, false, true},
      {"no device mover", "exit 0", Signature::Expected, nullptr, Signature::Expected, false, true,
       false, false},
  };
  int boxes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* name : {kLightInstallerName, kDeviceMoverName}) {
      fs::remove(folder / name);
      fs::remove(folder / (std::string(name) + ".sig"));
      fs::remove(folder / (std::string(name) + ".ran"));
    }
    if (c.installer)
      InstallScript(kLightInstallerName, leaveMark + "\n" + c.installer, c.installerSigned);
    if (c.mover) InstallScript(kDeviceMoverName, leaveMark + "\n" + c.mover, c.moverSigned);
    EXPECT_FALSE(Sale());
    EXPECT_EQ(Message(), kInstallerFailed);
    EXPECT_EQ(answers.Seen("TDialogMessageBox"), ++boxes);  // shown as well
    if (c.installer) {
      EXPECT_EQ(!fs::exists(folder / kLightInstallerName), c.installerDeleted);
    }
    EXPECT_EQ(fs::exists(folder / (std::string(kLightInstallerName) + ".ran")), c.installerRan);
    if (c.mover) {
      EXPECT_EQ(!fs::exists(folder / kDeviceMoverName), c.moverDeleted);
    }
    EXPECT_EQ(fs::exists(folder / (std::string(kDeviceMoverName) + ".ran")), c.moverRan);
  }
  // No server program each time: the download was offered each time, and nothing was started.
  EXPECT_EQ(answers.Seen("TDownloadLWServer"), static_cast<int>(std::size(cases)));
  EXPECT_EQ(SimLog(), "");
}

TEST_F(ServerStart, AServerOfAnotherSessionIsNeitherEndedNorCounted) {
  InstallSimulator(server, "5.1.1.0");
  const testing_support::HeldLoopbackPort otherHeld;  // base + other may be another's
  const int otherPort = otherHeld.port();
  const int otherServer = StartServerAs(other, otherPort);
  ASSERT_GT(otherServer, 0);
  ASSERT_TRUE(Sale()) << Message();
  EXPECT_TRUE(Running(otherServer));
  EXPECT_EQ(LogCount("start", 2), 2);
  const std::string log = SimLog();
  EXPECT_NE(log.find("start 1 " + std::to_string(base + session)), std::string::npos) << log;
}

// The files of a download server: each program with its detached signature.
struct Downloads {
  sim::DownloadServerSim site;
  void ServeSigned(const std::string& path, const fs::path& file) {
    auto read = [](const fs::path& f) {
      std::ifstream in(f, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    site.serve(path, sim::DownloadResponse::file(read(file)));
    site.serve(path + ".sig", sim::DownloadResponse::file(read(file.string() + ".sig")));
  }
  bool Asked(const std::string& path) const {
    for (const auto& r : site.requests())
      if (r == path) return true;
    return false;
  }
};

TEST_F(ServerStart, WithoutAServerProgramTheDownloadedInstallerInstallsIt) {
  Downloads downloads;
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "ServerInstallerBase",
                           downloads.site.url("/vlxlwserverinstaller-"));
  const fs::path stage = prefix.root() / "stage";
  fs::create_directories(stage);
  InstallSimulator(stage / "TollbrookLWServer.exe", "5.1.1.0");
  // The light installer as the site serves it: it puts the signed server program in place.
  const fs::path installer = stage / kLightInstallerName;
  std::ofstream(installer) << "#!/bin/sh\ncp \"" << (stage / "TollbrookLWServer.exe").string()
                           << "\" \"" << (stage / "TollbrookLWServer.exe.sig").string()
                           << "\" \"$(dirname \"$0\")/\"\n";
  SignAs(installer, Signature::Expected);
  const std::string path = "/vlxlwserverinstaller-" +
                           VersionFolder(FileVersionText(ControlModuleFile())) +
                           kLightInstallerName;
  downloads.ServeSigned(path, installer);
  InstallScript(kDeviceMoverName, "exit 0");
  answers.Answer("TDownloadLWServer", "btnYes");

  ASSERT_TRUE(Sale()) << Message();
  EXPECT_EQ(answers.Seen("TDownloadLWServer"), 1);
  EXPECT_TRUE(downloads.Asked(path));
  EXPECT_TRUE(fs::exists(server));
  EXPECT_EQ(LogCount("request CreditSale", 1), 1);
  EXPECT_EQ(Count(SimLog(), "start 1 " + std::to_string(base + session)), 1);
}

// The updater program, with its digest in a signed hash file, as the site serves them.
struct UpdaterSite : Downloads {
  UpdaterSite(const ServerStart& test, const fs::path& stage) {
    const fs::path updater = stage / "TollbrookUpdater2.exe";
    std::ofstream(updater) << "the updater";
    const std::string digest =
        HashFile("C:\\stage\\TollbrookUpdater2.exe", true);  // the stage is C:\stage
    EXPECT_EQ(digest.size(), 40u);
    std::ofstream(stage / "hash.txt") << digest << "\r\n";
    test.SignAs(stage / "hash.txt", Signature::Expected);
    std::ifstream in(updater, std::ios::binary);
    site.serve("/updaterv5/TollbrookUpdater2.exe",
               sim::DownloadResponse::file(std::string(std::istreambuf_iterator<char>(in), {})));
    ServeSigned("/updaterv5/hash.txt", stage / "hash.txt");
    platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "UpdaterBase",
                             site.url("/updaterv5/"));
  }
};

TEST_F(ServerStart,
       TheMissingUpdaterIsFetchedOnceAfterAStartAndNeverBeforeACommandToARunningServer) {
  const fs::path stage = prefix.host("C:\\stage\\");
  fs::create_directories(stage);
  UpdaterSite site(*this, stage);
  fs::remove(folder / kUpdaterProgramName);
  UpdaterFetchTried() = false;
  InstallSimulator(server, "5.1.1.0");

  // A server already runs: the command goes to it and nothing is fetched.
  const int running = StartServerAs(session, base + session);
  ASSERT_GT(running, 0);
  ASSERT_TRUE(Sale()) << Message();
  EXPECT_EQ(answers.Seen("TDownloadUpdater2"), 0);
  EXPECT_EQ(site.site.connections(), 0u);
  EXPECT_FALSE(UpdaterFetchTried());
  platform::endProcess(running);

  // The server had to be started: the updater is fetched, checked and kept.
  ASSERT_TRUE(Sale()) << Message();
  EXPECT_EQ(answers.Seen("TDownloadUpdater2"), 1);
  EXPECT_TRUE(site.Asked("/updaterv5/TollbrookUpdater2.exe"));
  EXPECT_TRUE(fs::exists(folder / kUpdaterProgramName));

  // Gone again and the server started again: no second try in this process.
  fs::remove(folder / kUpdaterProgramName);
  EndProgramsOfPrefix();
  ASSERT_TRUE(Sale()) << Message();
  EXPECT_EQ(answers.Seen("TDownloadUpdater2"), 1);
  EXPECT_EQ(LogCount("start", 3), 3);
  UpdaterFetchTried() = false;
}

}  // namespace
}  // namespace paymentcontrol
