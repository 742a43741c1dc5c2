/*
 * Runs the real program as a child process so that this process can play the second instance, then
 * checks which environment values may change the poll interval.
 */
#include "programs/spooler/tresk_app.h"

#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

#include "programs/spooler/tresk_process.h"
#include "programs/spooler/tresk_test_fixture.h"

namespace {

using TreskApp = tresk_test::Workstation;

TEST_F(TreskApp, ASecondInstanceIsToldAndEnds) {
  // The program, running on this prefix, serves a request once it is up (and holds the lock).
  tresk_test::TreskProcess first(prefix.root());
  ASSERT_TRUE(first.started());
  // A name of no known request kind goes to "reject\" without any print program being run.
  drop("note.txt");
  ASSERT_TRUE(QTest::qWaitFor([&] { return has("reject", "note.txt"); }, 30000));

  EXPECT_FALSE(tresk::ClaimSingleInstance());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "An Instance of this program is already running.  This Instance Will End.");
  EXPECT_EQ(ui.messages[0].title, "Tresk");
  EXPECT_TRUE(first.running());
}

TEST(TreskPollInterval, IsTwoSecondsUnlessATestShortensIt) {
  unsetenv("KEL_TRESK_POLL_MS");
  EXPECT_EQ(tresk::PollIntervalMs(), 2000);
  // The whole text must parse to 1 through 2000: "10ms" leaves "ms" unread and 5000 is above the
  // limit, so both give the default.
  for (const char* bad : {"", "x", "0", "-5", "10ms", "5000"}) {
    setenv("KEL_TRESK_POLL_MS", bad, 1);
    EXPECT_EQ(tresk::PollIntervalMs(), 2000) << bad;
  }
  setenv("KEL_TRESK_POLL_MS", "15", 1);
  EXPECT_EQ(tresk::PollIntervalMs(), 15);
  unsetenv("KEL_TRESK_POLL_MS");
}

}  // namespace
