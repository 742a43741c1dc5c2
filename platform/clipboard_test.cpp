/*
 * Checks how text reaches the clipboard and who keeps serving it. The first case works in the test
 * process itself. The others start a probe program on a private virtual X display and inspect the
 * owner process that outlives it. They first make the test process a subreaper, so an owner left
 * behind by a finished probe becomes its child and can be found by name and waited for.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "testing/virtual_display.h"

namespace {

using testing_support::VirtualDisplay;

// A code of -1 with empty output stands for a program that did not start or ran out of time; a
// crash also gives -1 but keeps the output read.
struct Outcome {
  int code = -1;
  std::string out;
};

// A program on the virtual display, bounded to 20 s.
Outcome runOn(const VirtualDisplay& display, const QString& program, const QStringList& args,
              const char* owner = KEL_CLIPBOARD_OWNER_PROGRAM) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", QString::fromStdString(display.name()));
  // The owner's path travels in the environment, so a test can name a program that cannot start.
  env.insert("KEL_CLIPBOARD_OWNER", owner);
  p.setProcessEnvironment(env);
  p.start(program, args);
  // The wait also returns false when the program could not be started at all, so both cases end in
  // the default Outcome.
  if (!p.waitForFinished(20000)) {
    p.kill();
    // Waits for the killed program to be gone before its QProcess is destroyed.
    p.waitForFinished();
    return {};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          p.readAllStandardOutput().toStdString()};
}

TEST(Clipboard, OffscreenTheTextIsSetInThisProcess) {
  QGuiApplication::clipboard()->setText("old");
  ASSERT_TRUE(platform::HandOverClipboardText("OKAY"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "OKAY");
  // Empty text is a hand-over like any other: it must replace "OKAY", not leave it in place.
  ASSERT_TRUE(platform::HandOverClipboardText(""));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST(Clipboard, OnADisplayTheOwnerServesTheTextAfterTheProgramEndedUntilAnotherTakesIt) {
  // Has to come before the first probe ends, because an orphan gets its new parent at that moment.
  testing_support::becomeSubreaper();
  VirtualDisplay display;
  if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.failure();

  ASSERT_EQ(runOn(display, KEL_CLIPBOARD_PROBE, {"hand", "OKAY"}).code, 0);
  // The program that handed it over has ended; a second program reads it.
  Outcome got = runOn(display, KEL_CLIPBOARD_PROBE, {"read"});
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.out, "OKAY");
  const QString xclip = QStandardPaths::findExecutable("xclip");
  // A second reader that does not share the probe's code; the test goes on without it where xclip
  // is not installed.
  if (!xclip.isEmpty()) {
    EXPECT_EQ(runOn(display, xclip, {"-o", "-selection", "clipboard"}).out, "OKAY");
  }

  // One owner, detached from the program (it became this process's child as the reaper).
  std::vector<int> owners = testing_support::childProcesses("KelClipboardOwn");
  // An assertion, not an expectation, because owners[0] is read below.
  ASSERT_EQ(owners.size(), 1u);
  // A new answer replaces the owner; a program that takes the clipboard ends the last one.
  ASSERT_EQ(runOn(display, KEL_CLIPBOARD_PROBE, {"hand", ""}).code, 0);
  EXPECT_TRUE(testing_support::waitChildEnd(owners[0], 10000));
  EXPECT_EQ(runOn(display, KEL_CLIPBOARD_PROBE, {"read"}).out, "");
  owners = testing_support::childProcesses("KelClipboardOwn");
  ASSERT_EQ(owners.size(), 1u);
  ASSERT_EQ(runOn(display, KEL_CLIPBOARD_PROBE, {"take", "mine"}).code, 0);
  EXPECT_TRUE(testing_support::waitChildEnd(owners[0], 10000));
  EXPECT_EQ(testing_support::endChildProcesses("KelClipboardOwn"), 0);
}

}  // namespace

namespace {

TEST(Clipboard, TheOwnerEndsWithItsDisplay) {
  testing_support::becomeSubreaper();
  // Declared outside the block so that the process id is still known once the display has been
  // destroyed.
  std::vector<int> owners;
  {
    VirtualDisplay display;
    if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.failure();
    ASSERT_EQ(runOn(display, KEL_CLIPBOARD_PROBE, {"hand", "CANCEL"}).code, 0);
    owners = testing_support::childProcesses("KelClipboardOwn");
    ASSERT_EQ(owners.size(), 1u);
  }
  // The display ended with the block above, and the owner has 10 s to follow it.
  EXPECT_TRUE(testing_support::waitChildEnd(owners[0], 10000));
  // Clears away an owner that is still there when the expectation above failed.
  testing_support::endChildProcesses("KelClipboardOwn");
}

}  // namespace

namespace {

TEST(Clipboard, WithoutAnOwnerAnOlderAnswerDoesNotStay) {
  testing_support::becomeSubreaper();
  VirtualDisplay display;
  if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.failure();
  ASSERT_EQ(runOn(display, KEL_CLIPBOARD_PROBE, {"hand", "OKAY"}).code, 0);
  std::vector<int> owners = testing_support::childProcesses("KelClipboardOwn");
  ASSERT_EQ(owners.size(), 1u);
  // The next program's owner cannot start: it fails, and the older "OKAY" is gone.
  EXPECT_EQ(
      runOn(display, KEL_CLIPBOARD_PROBE, {"hand", "CANCEL"}, "/nonexistent/KelClipboardOwner")
          .code,
      1);
  // The older owner has to end although no new one took its place.
  EXPECT_TRUE(testing_support::waitChildEnd(owners[0], 10000));
  EXPECT_EQ(runOn(display, KEL_CLIPBOARD_PROBE, {"read"}).out, "");
  testing_support::endChildProcesses("KelClipboardOwn");
}

}  // namespace
