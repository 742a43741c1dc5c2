// The control's message box as a user meets it: a real window offscreen, its OK pressed by a
// timer.
#include "paymentcontrol/dialogs/message_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "paymentcontrol/dialogs/test_helpers/window_driver.h"
#include "platform/ui_services.h"

namespace paymentcontrol {
namespace {

namespace fs = std::filesystem;
using testing_dialogs::FindWindow;
using testing_dialogs::WhenShown;

// What the box looked like while it was open. The values are copied out because the box is
// destroyed before ShowMessageBox returns; parent is kept only to be compared.
struct Seen {
  // Stays false when no box appeared, so the tests assert it before trusting the other fields.
  bool shown = false;
  QString title, text;
  QSize size;
  bool onTop = false;
  QWidget* parent = nullptr;
  QString button;
  QSize buttonSize;
};

struct MessageBoxTest : ::testing::Test {
  QObject owner;
  // With the setting on, ShowMessageBox would return before making a window, and there would be
  // nothing to record.
  void SetUp() override { platform::setOffscreenBoxesAnswerAtOnce(false); }
  // The setting outlives the fixture, so it is put back for the tests that follow.
  void TearDown() override { platform::setOffscreenBoxesAnswerAtOnce(true); }

  // Records the box as it is shown, then presses OK.
  void RecordAndPressOk(Seen& seen) {
    // Has to be arranged before the box is shown, since exec() blocks the test until the box
    // closes. The callback holds seen by reference, so seen must outlive that call.
    WhenShown(&owner, "TDialogMessageBox", 0, [&seen](QWidget* w) {
      seen.shown = true;
      seen.title = w->windowTitle();
      seen.text = w->findChild<QPlainTextEdit*>("memMessage")->toPlainText();
      seen.size = w->size();
      seen.onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      seen.parent = w->parentWidget();
      auto* ok = w->findChild<QPushButton*>("btnOK");
      seen.button = ok->text();
      seen.buttonSize = ok->size();
      // Pressed last, after everything has been read, because the click ends the modal loop.
      ok->click();
    });
  }
};

TEST_F(MessageBoxTest, ShowsTheTextTitledMessageUntilOkIsPressed) {
  Seen seen;
  RecordAndPressOk(seen);
  const std::string text = "CAUTION! - Check Sum Failure.\r\nSecond line";
  ShowMessageBox(text);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.title, "Message");
  // The memo stores paragraphs, not the original line ends, so CR LF reads back as a single LF.
  EXPECT_EQ(seen.text.toStdString(), "CAUTION! - Check Sum Failure.\nSecond line");
  EXPECT_EQ(seen.size, QSize(373, 263));
  EXPECT_TRUE(seen.onTop);
  EXPECT_EQ(seen.button, "OK");
  EXPECT_EQ(seen.buttonSize, QSize(75, 48));
  EXPECT_EQ(FindWindow("TDialogMessageBox"), nullptr);  // freed after it closed
}

TEST_F(MessageBoxTest, TheOwnerGivenOwnsTheBox) {
  QWidget ownerWindow;
  Seen seen;
  RecordAndPressOk(seen);
  ShowMessageBox("owned", &ownerWindow);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.parent, &ownerWindow);
}

TEST_F(MessageBoxTest, AnExceptionShowsItsMessageWithoutOwner) {
  Seen seen;
  RecordAndPressOk(seen);
  ShowExceptionMessage(
      std::runtime_error(".Net Framework is not installed. Try again after installing."));
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, ".Net Framework is not installed. Try again after installing.");
  EXPECT_EQ(seen.parent, nullptr);
}

TEST_F(MessageBoxTest, TheBoxPlaysTheExclamationSoundThroughTheDesktopPlayer) {
  // A sound theme and a player of our own: the player writes down the file it was given.
  const fs::path root = fs::temp_directory_path() / ("kel-sound-" + std::to_string(::getpid()));
  fs::create_directories(root / "share/sounds/freedesktop/stereo");
  fs::create_directories(root / "bin");
  // The content is a placeholder: the player script below records only the path it receives and
  // never opens the sound.
  std::ofstream(root / "share/sounds/freedesktop/stereo/dialog-warning.oga") << "ogg";
  const fs::path marker = root / "played";
  {
    std::ofstream player(root / "bin/paplay");
    // Writes to a .tmp file and then renames it, so the marker appears only when complete. Writing
    // it directly could let the wait below see an empty file.
    player << "#!/bin/sh\necho \"$1\" > '" << marker.string() << ".tmp' && mv '" << marker.string()
           << ".tmp' '" << marker.string() << "'\n";
  }
  fs::permissions(root / "bin/paplay", fs::perms::owner_all);
  // Copied into a string because the setenv calls below may invalidate the pointer getenv
  // returned.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const char* oldDirs = std::getenv("XDG_DATA_DIRS");
  const std::string savedDirs = oldDirs ? oldDirs : "";
  // The test's folder goes in front so its paplay is found first, while the old entries stay for
  // the mv the script runs.
  setenv("PATH", ((root / "bin").string() + ":" + oldPath).c_str(), 1);
  setenv("XDG_DATA_DIRS", (root / "share").c_str(), 1);
  // Points at a folder that is never created, so sounds in the user's own data folder cannot be
  // picked instead.
  setenv("XDG_DATA_HOME", (root / "none").c_str(), 1);

  Seen seen;
  RecordAndPressOk(seen);
  ShowMessageText("sound");

  setenv("PATH", oldPath.c_str(), 1);
  // An unset variable and an empty one are different states, so the original pointer decides
  // between restoring and unsetting.
  if (oldDirs)
    setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
  else
    unsetenv("XDG_DATA_DIRS");
  unsetenv("XDG_DATA_HOME");
  // The player runs by itself; wait (bounded) for what it wrote.
  for (int i = 0; i < 500 && !fs::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait is at most 500 steps of 10 ms, about 5 seconds. If the marker never came, played
  // stays empty and the final comparison fails.
  std::string played;
  std::getline(std::ifstream(marker), played);
  // Removed before the assertions, since a failing ASSERT_TRUE returns from the test and would
  // leave the folder behind.
  fs::remove_all(root);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(played, (root / "share/sounds/freedesktop/stereo/dialog-warning.oga").string());
}

TEST(MessageBoxOffscreen, NobodyCanPressOkSoTheTextGoesToStandardErrorAndTheCallReturns) {
  // Set explicitly so the result does not depend on which tests ran earlier.
  platform::setOffscreenBoxesAnswerAtOnce(true);
  ::testing::internal::CaptureStderr();
  ShowMessageText("An error occurred executing installer.");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("An error occurred executing installer."), std::string::npos);
  EXPECT_EQ(FindWindow("TDialogMessageBox"), nullptr);
}

}  // namespace
}  // namespace paymentcontrol
