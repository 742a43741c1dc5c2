// Stilloe as its own process on a virtual X display: the answer is read from the clipboard by
// a second program after Stilloe has ended.
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/known_folders.h"
#include "testing/programs.h"
#include "testing/temp_prefix.h"
#include "testing/virtual_display.h"

namespace {

using testing_support::VirtualDisplay;

// Finds the process that keeps the clipboard text after Stilloe has ended. The name has 15
// characters, the most Linux keeps in a process's short name.
constexpr char kOwner[] = "KelClipboardOwn";

// Reads from a separate process, since an X clipboard is served by its owner and the test has to
// prove that an outsider gets the text.
std::string readClipboard(const VirtualDisplay& display) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", QString::fromStdString(display.name()));
  p.setProcessEnvironment(env);
  const QString xclip = QStandardPaths::findExecutable("xclip");
  if (!xclip.isEmpty())
    p.start(xclip, {"-o", "-selection", "clipboard"});
  else
    p.start(KEL_CLIPBOARD_PROBE, {"read"});
  // After a timeout the reader is killed and waited for, so it does not linger. The marker text
  // keeps a hung reader distinct from an empty clipboard.
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished();
    return "<no answer>";
  }
  return p.readAllStandardOutput().toStdString();
}

class StilloeProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Orphaned descendants are now handed to this process, so the clipboard owner can still be
    // found as a child once Stilloe has exited.
    testing_support::becomeSubreaper();
    if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.failure();
    prefix.writeFile(platform::tempFolder() + "KelCatalog.ini",
                     "[Zennel]\r\nServer=S1\r\nDirectory=KEL2\r\n");
    std::filesystem::create_directories(prefix.host("\\\\S1\\KELLINK\\KEL2\\sign\\shop"));
  }
  // The owner outlives the program by design, so each test has to end it, while the display still
  // exists.
  void TearDown() override { testing_support::endChildProcesses(kOwner); }

  int runStilloe(const std::string& commandLine, const std::string& script) {
    // The script and the display travel in the environment; the command line carries only what a
    // real caller would pass.
    return testing_support::runProgram(KEL_STILLOE_SCRIPTED, {commandLine}, prefix,
                                       {{"QT_QPA_PLATFORM", "xcb"},
                                        {"DISPLAY", display.name()},
                                        {"KEL_TABLET_SCRIPT", script},
                                        {"KEL_CLIPBOARD_OWNER", KEL_CLIPBOARD_OWNER_PROGRAM}},
                                       60000, &errors);
  }

  VirtualDisplay display;
  testing_support::TempPrefix prefix;
  std::string errors;  // what the last run wrote to stderr
};

TEST_F(StilloeProcessTest, TheAnswerOutlivesTheProgram) {
  ASSERT_EQ(runStilloe("REF88", "sign 10;ok"), 0) << errors;
  const std::string image = prefix.readFile("\\\\S1\\KELLINK\\KEL2\\sign\\shop\\SR88.jpg");
  EXPECT_EQ(image.substr(0, 3), std::string("\xFF\xD8\xFF"));
  EXPECT_EQ(readClipboard(display), "OKAY");
  // Exactly one owner: the answer is held by a process other than the ended program.
  EXPECT_EQ(testing_support::childProcesses(kOwner).size(), 1u);

  // The next run's answer replaces it; the former owner leaves.
  ASSERT_EQ(runStilloe("REF89", "sign 10;decline"), 0) << errors;
  EXPECT_EQ(readClipboard(display), "CANCEL");
  EXPECT_FALSE(std::filesystem::exists(prefix.host("\\\\S1\\KELLINK\\KEL2\\sign\\shop\\SR89.jpg")));
  // The former owner leaves on its own time after losing the clipboard, so this polls for up to
  // 100 rounds and stops as soon as one is left.
  for (int i = 0; i < 100 && testing_support::childProcesses(kOwner).size() > 1; ++i)
    for (int pid : testing_support::childProcesses(kOwner)) testing_support::waitChildEnd(pid, 100);
  EXPECT_EQ(testing_support::childProcesses(kOwner).size(), 1u);
}

}  // namespace
