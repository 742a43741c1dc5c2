// The updater download as the proxy meets it: a real window offscreen that downloads from the
// loopback server 3000 ms after it shows, checks the digest against a signed hash file, and
// closes by itself.
#include "paymentcontrol/dialogs/download_updater2.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include "paymentcontrol/dialogs/test_helpers/download_fixture.h"
#include "paymentcontrol/dialogs/test_helpers/window_driver.h"

namespace paymentcontrol {
namespace {

using sim::DownloadResponse;
using testing_dialogs::kSigner;
using testing_dialogs::WhenShown;

constexpr const char* kExe = "C:\\Tollbrook\\TollbrookUpdater2.exe";
constexpr const char* kHash = "C:\\Tollbrook\\hash.txt";
constexpr const char* kProgram = "updater program bytes \x01\x02\x03";
// SHA-1 of kProgram.
std::string ProgramDigest() { return "f82888c26470bfa2f1cfa3e4479ef2eba01e4377"; }

struct UpdaterTest : testing_dialogs::DownloadFixture {
  std::vector<QString> checkSumBoxes;  // texts of the control's message boxes shown
  void SetUp() override {
    DownloadFixture::SetUp();
    server.serve("/updaterv5/TollbrookUpdater2.exe", DownloadResponse::file(kProgram));
    // The control's message box is pressed like a person would.
    platform::setOffscreenBoxesAnswerAtOnce(false);
    WatchMessageBoxes();
  }
  void WatchMessageBoxes() {
    WhenShown(&owner, "TDialogMessageBox", 0, [this](QWidget* w) {
      checkSumBoxes.push_back(w->findChild<QPlainTextEdit*>("memMessage")->toPlainText());
      w->findChild<QPushButton*>("btnOK")->click();
    });
  }
  void ServeHash(const std::string& text, const std::string& signature) {
    server.serve("/updaterv5/hash.txt", DownloadResponse::file(text));
    server.serve("/updaterv5/hash.txt.sig", DownloadResponse::file(signature));
  }
  int Run() {
    QElapsedTimer clock;
    clock.start();
    const int result = ShowDownloadUpdater2(lw.get());
    EXPECT_GE(clock.elapsed(), 2900);  // nothing before the window's 3000 ms
    // The hash file and its signature never stay behind.
    EXPECT_FALSE(Exists(kHash));
    EXPECT_FALSE(Exists(std::string(kHash) + ".sig"));
    return result;
  }
};

TEST(UpdaterDigest, TheFirstLineOfTheHashFileIsComparedIgnoringLetterCase) {
  const std::string d = "a9993e364706816aba3e25717850c26c9cd0d89d";
  struct Case {
    std::string hashText;
    bool matches;
  };
  const Case cases[] = {
      {d, true},
      {"A9993E364706816ABA3E25717850C26C9CD0D89D", true},
      {d + "\r\nsecond line", true},
      {d + "\nx", true},
      {"", false},
      {"\r\n" + d, false},  // an empty first line
      {d + " ", false},
      {d.substr(0, 39), false},
      {"b" + d.substr(1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DigestMatchesHashText(d, c.hashText), c.matches) << c.hashText;
  EXPECT_FALSE(
      DigestMatchesHashText("", ""));  // no digest (the program could not be read) never matches
}

TEST_F(UpdaterTest, ASignedHashThatMatchesKeepsTheUpdater) {
  std::string upper = ProgramDigest();
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::string hashText = upper + "\r\n";
  ServeHash(hashText, SignedBy(hashText, kSigner));
  EXPECT_EQ(Run(), kDigestMatched);
  EXPECT_EQ(prefix.readFile(kExe), kProgram);
  EXPECT_TRUE(checkSumBoxes.empty());
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{"/updaterv5/TollbrookUpdater2.exe", "/updaterv5/hash.txt",
                                      "/updaterv5/hash.txt.sig"}));
}

// Each of these is the check-sum failure: the message, and no updater left.
TEST_F(UpdaterTest, AWrongOrEmptyDigestFailsTheCheck) {
  const std::string hashText = "\r\n" + ProgramDigest() + "\r\n";  // empty first line
  ServeHash(hashText, SignedBy(hashText, kSigner));
  EXPECT_EQ(Run(), kDigestFailed);
  EXPECT_FALSE(Exists(kExe));
  ASSERT_EQ(checkSumBoxes.size(), 1u);
  EXPECT_EQ(checkSumBoxes[0].toStdString(),
            "CAUTION! - Check Sum Failure.\n"
            "The file may have been compromised during download and has been deleted.\n"
            "Please try again and contact support if the problem continues.");
}

TEST_F(UpdaterTest, AMatchingHashSignedByAnotherOrUntrustedSignerFailsTheCheck) {
  const std::string hashText = ProgramDigest() + "\r\n";
  const std::string signatures[] = {
      SignedBy(hashText, "Somebody Else"),
      SignatureOf(hashText, [&](const std::string& f) { ca.SignUntrusted(f, kSigner); }),
      SignedBy("another text", kSigner),  // a signature of other bytes
  };
  for (const std::string& signature : signatures) {
    checkSumBoxes.clear();
    WatchMessageBoxes();
    ServeHash(hashText, signature);
    EXPECT_EQ(Run(), kDigestFailed);
    EXPECT_FALSE(Exists(kExe));
    EXPECT_EQ(checkSumBoxes.size(), 1u);
  }
}

TEST_F(UpdaterTest, AFailedDownloadSaysSoAndLeavesNoUpdater) {
  testing_support::RecordingUi ui;
  struct Case {
    const char* missing;  // the file the server does not have
    const char* target;   // the file named in the message
  };
  const Case cases[] = {
      {"/updaterv5/TollbrookUpdater2.exe", kExe},
      {"/updaterv5/hash.txt", kHash},
      {"/updaterv5/hash.txt.sig", "C:\\Tollbrook\\hash.txt.sig"},  // a hash without its signature
  };
  const std::string hashText = ProgramDigest();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    server.serve("/updaterv5/TollbrookUpdater2.exe", DownloadResponse::file(kProgram));
    ServeHash(hashText, SignedBy(hashText, kSigner));
    server.serve(c.missing, DownloadResponse::notFound());
    ui.messages.clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(Exists(kExe));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind(
                  "Unable to Download " + std::string(c.target) + ".\r\n\r\nError: ", 0),
              0u)
        << ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].style, platform::kMbOk);
  }
  EXPECT_TRUE(checkSumBoxes.empty());
}

TEST_F(UpdaterTest, AnAddressThatIsNeitherHttpsNorLoopbackIsRefusedBeforeAnyConnection) {
  testing_support::RecordingUi ui;
  // An address nothing answers at: a connection attempt would wait until the download's limit.
  SetSetting("UpdaterBase", "http://192.0.2.1/updaterv5/");
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Run(), 0);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_FALSE(Exists(kExe));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("http://192.0.2.1/updaterv5/TollbrookUpdater2.exe"),
            std::string::npos);
}

}  // namespace
}  // namespace paymentcontrol
