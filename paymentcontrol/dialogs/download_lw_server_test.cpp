// The server download offer as a user meets it: a real window offscreen, its buttons pressed by
// timers, the files served by the loopback download server.
#include "paymentcontrol/dialogs/download_lw_server.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "paymentcontrol/dialogs/file_download.h"
#include "paymentcontrol/dialogs/test_helpers/download_fixture.h"
#include "paymentcontrol/dialogs/test_helpers/window_driver.h"
#include "paymentcontrol/objects/object_support.h"
#include "testing/version_stamp.h"

namespace paymentcontrol {
namespace {

namespace fs = std::filesystem;
using sim::DownloadResponse;
using testing_dialogs::kSigner;
using testing_dialogs::Press;
using testing_dialogs::PressWhenShown;
using testing_dialogs::WhenShown;

constexpr const char* kDownloadWindow = "TDownloadLWServer";
constexpr const char* kInstaller = "C:\\Tollbrook\\LWServerUpdater.exe";
constexpr const char* kInstallerPath = "/vlxlwserverinstaller-5-1-12/LWServerUpdater.exe";
constexpr const char* kDotNetPath = "/LWServer/TollbrookdotNetInstaller.exe";
constexpr const char* kDotNet =
    "C:\\TollbrookdotNetInstaller.exe";  // in the current folder, "C:\\"

std::string SelfProgram() { return fs::read_symlink("/proc/self/exe").string(); }

TEST(VersionFolder, TheFirstThreeFieldsOfTheControlsVersion) {
  EXPECT_EQ(VersionFolder("5.1.12.19"), "5-1-12/");
  EXPECT_EQ(VersionFolder("0.0.0.0"), "0-0-0/");
  EXPECT_EQ(VersionFolder("5.1.12"), "5-1-12/");
  EXPECT_THROW(VersionFolder("5.1"), ControlError);
  EXPECT_THROW(VersionFolder(""), ControlError);  // the version could not be read
}

struct LwServerTest : testing_dialogs::DownloadFixture {
  std::string controlFile;
  std::string installer = "light installer bytes";
  void SetUp() override {
    DownloadFixture::SetUp();
    controlFile = (prefix.root() / "libVeltrix32.so").string();
    ASSERT_TRUE(testing_support::CopyWithFileVersion(SelfProgram(), controlFile, "5.1.12.19"));
    SetDotNet4Installed();
    ServeSigned(kInstallerPath, installer);
  }
  void ServeSigned(const std::string& path, const std::string& bytes,
                   const std::string& signer = kSigner) {
    server.serve(path, DownloadResponse::file(bytes));
    server.serve(path + ".sig", DownloadResponse::file(SignedBy(bytes, signer)));
  }
  // Runs the window as ShowDownloadLWServer does on a screen; gives how long it was up.
  qint64 Run() {
    QElapsedTimer clock;
    clock.start();
    TDownloadLWServer dialog(lw.get(), controlFile);
    dialog.exec();
    return clock.elapsed();
  }
};

TEST_F(LwServerTest, TheAddressFollowsTheVersionOfTheControlsFile) {
  TDownloadLWServer dialog(lw.get(), controlFile);
  EXPECT_EQ(dialog.urlPath(), server.url("/vlxlwserverinstaller-5-1-12/"));
  EXPECT_EQ(dialog.exeFile(), kInstaller);
}

TEST_F(LwServerTest, NoAddressNoWindow) {
  // Version data that cannot be read, and no control at all: the window is never made.
  const std::string unreadable = (prefix.root() / "unreadable.so").string();
  ASSERT_TRUE(
      testing_support::CopyWithVersionBlock(SelfProgram(), unreadable, std::string(40, '\x7f')));
  EXPECT_THROW(TDownloadLWServer(lw.get(), unreadable), ControlError);
  EXPECT_THROW(TDownloadLWServer(nullptr, controlFile), ControlError);
}

TEST_F(LwServerTest, NoBeforeAnyDownloadClosesAtOnce) {
  PressWhenShown(&owner, kDownloadWindow, "btnNo");
  EXPECT_LT(Run(), 2000);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(Exists(kInstaller));
}

TEST_F(LwServerTest, TheWindowCannotBeClosedWithoutAnAnswer) {
  bool stillShown = false;
  WhenShown(&owner, kDownloadWindow, 0, [&](QWidget* w) {
    w->close();
    stillShown = w->isVisible();
    Press(kDownloadWindow, "btnNo");
  });
  Run();
  EXPECT_TRUE(stillShown);
}

TEST_F(LwServerTest, YesFetchesTheInstallerAndItsSignatureIntoTheUserPath) {
  PressWhenShown(&owner, kDownloadWindow, "btnYes");
  Run();
  EXPECT_EQ(prefix.readFile(kInstaller), installer);
  EXPECT_TRUE(Exists(std::string(kInstaller) + ".sig"));
  // The .NET Framework is there: its installer is not fetched.
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{kInstallerPath, std::string(kInstallerPath) + ".sig"}));
}

TEST_F(LwServerTest, CancelDuringTheDownloadStopsItAndLeavesNoFile) {
  testing_support::RecordingUi ui;
  server.serve(kInstallerPath,
               DownloadResponse::slowFile(std::string(200 * 1024, 'x'), 1024, 50));  // ~10 s
  QString caption;
  bool yesHidden = false, barShown = false;
  PressWhenShown(&owner, kDownloadWindow, "btnYes");
  WhenShown(&owner, kDownloadWindow, 700, [&](QWidget* w) {
    auto* no = w->findChild<QPushButton*>("btnNo");
    caption = no->text();
    yesHidden = !w->findChild<QPushButton*>("btnYes")->isVisible();
    barShown = w->findChild<QProgressBar*>("pbDownload")->isVisible();
    no->click();
  });
  EXPECT_LT(Run(), 4000);
  EXPECT_EQ(caption, "Cancel");
  EXPECT_TRUE(yesHidden);
  EXPECT_TRUE(barShown);
  EXPECT_FALSE(Exists(kInstaller));
  EXPECT_TRUE(ui.messages.empty());  // the user asked for it: nothing to report
}

TEST_F(LwServerTest, AFailedDownloadSaysSoAndTheWindowStillCloses) {
  testing_support::RecordingUi ui;
  struct Case {
    const char* what;
    std::string missing;
    std::string named;
  };
  const Case cases[] = {
      {"no installer", kInstallerPath, kInstaller},
      {"no signature", std::string(kInstallerPath) + ".sig", std::string(kInstaller) + ".sig"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServeSigned(kInstallerPath, installer);
    server.serve(c.missing, DownloadResponse::notFound());
    ui.messages.clear();
    PressWhenShown(&owner, kDownloadWindow, "btnYes");
    Run();
    EXPECT_FALSE(Exists(kInstaller));
    EXPECT_FALSE(Exists(std::string(kInstaller) + ".sig"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Unable to Download " + c.named + ".\r\n\r\nError: ", 0),
              0u);
  }
}

// Without the .NET Framework 4 its installer is fetched too, and opened only when signed by the
// expected signer; the test's installer is a script that leaves a mark when it runs.
TEST_F(LwServerTest, TheDotNetInstallerRunsOnlyWhenSignedAsExpected) {
  platform::setOffscreenBoxesAnswerAtOnce(false);
  const fs::path mark = prefix.root() / "dotnet-ran";
  const std::string script = "#!/bin/sh\necho ran > '" + mark.string() + "'\n";
  struct Case {
    const char* signer;
    bool runs;
  };
  // Without the framework's key.
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4"),
            0);
  for (const Case& c : {Case{kSigner, true}, Case{"Somebody Else", false}}) {
    SCOPED_TRACE(c.signer);
    platform::deleteFile(kDotNet);
    fs::remove(mark);
    ServeSigned(kDotNetPath, script, c.signer);
    std::vector<QString> boxes;
    WhenShown(&owner, "TDialogMessageBox", 0, [&](QWidget* w) {
      boxes.push_back(w->findChild<QPlainTextEdit*>("memMessage")->toPlainText());
      Press("TDialogMessageBox", "btnOK");
    });
    PressWhenShown(&owner, kDownloadWindow, "btnYes");
    Run();
    EXPECT_EQ(prefix.readFile(kInstaller), installer);  // the server installer either way
    if (c.runs) {
      for (int i = 0; i < 500 && !fs::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_TRUE(fs::exists(mark));
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_FALSE(Exists(kDotNet));
      EXPECT_FALSE(Exists(std::string(kDotNet) + ".sig"));
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], "An error occurred executing installer.");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_FALSE(fs::exists(mark));
    }
  }
}

TEST_F(LwServerTest, OnTheOffscreenPlatformNobodyAnswersSoTheOfferIsDeclined) {
  // ShowDownloadLWServer reads the version of its own module: this test program, which has none
  // or some; either way the window answers No without waiting.
  platform::setOffscreenBoxesAnswerAtOnce(true);
  QElapsedTimer clock;
  clock.start();
  try {
    ShowDownloadLWServer(lw.get());
  } catch (const ControlError&) {
  }
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace paymentcontrol
