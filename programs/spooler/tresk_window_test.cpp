/*
 * Drives a real TreskWindow on the Workstation fixture, whose store folder and fake print program
 * stand behind the spooler. A test sets up files, starts the window and then acts through buttons,
 * keys, menu actions or direct calls such as poll(). Results are read from the file lists, the
 * registry, the print log and the recorded message boxes. What the timer or a started program does
 * is waited for with QTest::qWaitFor(), because it needs the event loop.
 */
#include "programs/spooler/tresk_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "programs/spooler/file_list.h"
#include "programs/spooler/tresk_test_fixture.h"

namespace {

namespace fs = std::filesystem;
using tresk::TreskWindow;
using tresk_test::kStore;

class TreskWindowTest : public tresk_test::Workstation {
 protected:
  // The 20 ms interval replaces the default of 2000 so that tests waiting for several ticks stay
  // short. The runner is left unset, which selects the process layer, so the fake print program is
  // really started.
  static TreskWindow::Options options(bool tray = false) {
    TreskWindow::Options o;
    o.pollIntervalMs = 20;
    o.trayAvailable = tray;
    return o;
  }
  static QStringList names(const tresk::FileList* list) { return list->names(); }
  static std::string savedStore() {
    return platform::GetSetting("Tresk", "Tresk\\Settings", "Directory", "<none>");
  }
};

TEST_F(TreskWindowTest, StartShowsCaptionStoreAndFolderListsAndPolls) {
  TreskWindow w(options());
  w.start();
  EXPECT_EQ(w.windowTitle(), "Tresk          Version 1.0.00");
  EXPECT_EQ(w.storeBox()->text(), "1");
  EXPECT_TRUE(w.storeBox()->isReadOnly());
  EXPECT_EQ(w.storeBox()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_EQ(w.spooler().storeFolder(), kStore);
  ASSERT_EQ(w.tabs()->count(), 3);
  EXPECT_EQ(w.tabs()->tabText(0), "Invoices");
  EXPECT_EQ(w.tabs()->tabText(1), "Shop Receipts");
  EXPECT_EQ(w.tabs()->tabText(2), "Pick Tickets");
  EXPECT_EQ(w.list(0, 0)->folder(), std::string(kStore) + "in\\");
  EXPECT_EQ(w.list(1, 1)->folder(), std::string(kStore) + "out\\");
  EXPECT_EQ(w.list(2, 2)->folder(), std::string(kStore) + "reject\\");
  EXPECT_EQ(w.list(2, 0)->pattern(), "TICK*.TXT");
  EXPECT_EQ(w.list(2, 2)->pattern(), "Pick*.TXT");
  EXPECT_EQ(w.trayIcon(), nullptr);  // no tray on this desktop: the window stays the way in
  EXPECT_TRUE(w.timer()->isActive());
  EXPECT_TRUE(ui.messages.empty());

  // The timer serves requests by itself, one per tick.
  drop("INV_1.TXT");
  drop("SHOPQ2.TXT");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return has("out", "INV_1.TXT") && has("out", "SHOPQ2.TXT"); }, 10000));
}

TEST_F(TreskWindowTest, EveryListIsRefreshedAfterAPollRejectListsToo) {
  // Every print run now ends with exit code 2, which sends INV_1.TXT to "reject" instead of "out".
  setPrintMode("exit:2");
  prefix.writeFile(at("out", "INV_0.TXT"), "x");
  // This name matches no IN pattern (that of the third tab is TICK*.TXT), so it shows up in a list
  // only once it reaches "reject", where the pattern is Pick*.TXT.
  prefix.writeFile(at("in", "PickUp.TXT"), "x");
  drop("INV_1.TXT");
  TreskWindow w(options());
  w.start();
  // Stopped so that the lists can be compared before any request has moved; the first poll()
  // starts the timer again.
  w.timer()->stop();
  EXPECT_EQ(names(w.list(0, 0)), QStringList{"INV_1.TXT"});
  EXPECT_EQ(names(w.list(0, 1)), QStringList{"INV_0.TXT"});
  w.poll();
  EXPECT_EQ(names(w.list(0, 0)), QStringList{});
  EXPECT_EQ(names(w.list(0, 2)), QStringList{"INV_1.TXT"});
  w.poll();  // "PickUp.TXT" is of no known kind
  EXPECT_EQ(names(w.list(2, 2)), QStringList{"PickUp.TXT"});
  EXPECT_TRUE(w.timer()->isActive());
}

TEST_F(TreskWindowTest, StoreBoxAcceptsOnlyAnExistingStoreAndSavesIt) {
  // Store 12 gets all three listed folders, since setFolderLists() would otherwise add a message
  // box and upset the counts below.
  fs::create_directories(prefix.host("\\\\SRV\\VOXHUB\\tresk12\\in"));
  for (const char* sub : {"out", "reject"})
    fs::create_directories(prefix.host(std::string("\\\\SRV\\VOXHUB\\tresk12\\") + sub));
  TreskWindow w(options());
  w.start();
  w.show();
  // The store box is validated by focus events, which need the window to be active.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

  QTest::mouseClick(w.storeButton(), Qt::LeftButton);
  EXPECT_FALSE(w.timer()->isActive());
  EXPECT_FALSE(w.storeButton()->isEnabled());
  EXPECT_FALSE(w.printerButton()->isEnabled());
  EXPECT_FALSE(w.storeBox()->isReadOnly());
  EXPECT_TRUE(w.storeBox()->hasFocus());

  // Enter moves on like Tab, which validates the box; an unknown store keeps the focus there.
  QTest::keyClicks(w.storeBox(), "7");
  EXPECT_EQ(w.storeBox()->text(), "7");  // the whole text was selected, so typing replaced it
  // Return makes eventFilter() call focusNextChild(); the box loses the focus and confirmStore()
  // runs inside that call, so the message is already recorded on the next line. The focus comes
  // back through a zero timer, hence the wait for it further down.
  QTest::keyClick(w.storeBox(), Qt::Key_Return);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Store Not Found! ");
  EXPECT_EQ(ui.messages[0].title, "Tresk");
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.storeBox()->hasFocus(); }));
  EXPECT_FALSE(w.timer()->isActive());
  EXPECT_EQ(savedStore(), "<none>");

  // A number that would lead out of the "tresk" folder names no store.
  w.storeBox()->setText("1\\..\\..\\x");
  // Called directly because setText() does not validate. IsStoreNumber() fails first, so no folder
  // is looked up for this text.
  EXPECT_FALSE(w.confirmStore());
  EXPECT_EQ(ui.messages.size(), 2u);

  // setText() leaves nothing selected, so without this the typed digits would be added to the old
  // text.
  w.storeBox()->selectAll();
  QTest::keyClicks(w.storeBox(), "12");
  QTest::keyClick(w.storeBox(), Qt::Key_Enter);
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(savedStore(), "12");
  EXPECT_EQ(w.spooler().storeFolder(), "\\\\SRV\\VOXHUB\\tresk12\\");
  EXPECT_EQ(w.list(0, 0)->folder(), "\\\\SRV\\VOXHUB\\tresk12\\in\\");
  EXPECT_TRUE(w.storeBox()->isReadOnly());
  EXPECT_TRUE(w.storeButton()->isEnabled());
  EXPECT_TRUE(w.printerButton()->isEnabled());
  EXPECT_TRUE(w.timer()->isActive());

  // The next start takes the saved store.
  TreskWindow again(options());
  // KelCatalog.ini still says KEL1, which alone would give "1", so "12" can only come from the
  // registry.
  again.start();
  EXPECT_EQ(again.storeBox()->text(), "12");
}

TEST_F(TreskWindowTest, AStoreWithoutItsFoldersIsReported) {
  fs::create_directories(prefix.host("\\\\SRV\\VOXHUB\\tresk3\\in"));
  TreskWindow w(options());
  w.start();
  w.beginStoreEdit();
  w.storeBox()->setText("3");
  // confirmStore() looks for the store folder only and does not use the result of
  // setFolderLists(). That method accepts "in", fails at "out", reports it and leaves the
  // remaining lists, so there is one message and the answer is still true.
  EXPECT_TRUE(w.confirmStore());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Can't Access \\\\SRV\\VOXHUB\\tresk3\\out\\");
}

TEST_F(TreskWindowTest, CloseBoxKeepsPollingAndExitEnds) {
  for (bool tray : {false, true}) {
    // Each pass needs a new window, because exitProgram() sets exiting_ and nothing clears it.
    TreskWindow w(options(tray));
    w.start();
    w.show();
    if (tray) {
      ASSERT_NE(w.trayIcon(), nullptr);
      EXPECT_EQ(w.trayIcon()->toolTip(), "Brightmoor Tresk Printer");
      EXPECT_EQ(w.trayIcon()->contextMenu(), w.popupMenu());
    }
    auto actions = w.popupMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "&Restore");
    EXPECT_EQ(actions[1]->text(), "&Exit");

    // closeEvent() ignores the event unless exiting_ is set, so close() returns false; the store
    // number is saved even so.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(savedStore(), "1");
    EXPECT_TRUE(w.timer()->isActive());
    // With a tray the window is hidden. Without one it is minimised, which Qt still counts as
    // visible.
    EXPECT_EQ(w.isVisible(), !tray);
    EXPECT_EQ(w.isMinimized(), !tray);

    actions[0]->trigger();  // "&Restore"
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());

    // exitProgram() sets exiting_ before it closes the window, so this time closeEvent() stops the
    // timer, hides the tray icon and accepts.
    actions[1]->trigger();  // "&Exit"
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.timer()->isActive());
    if (tray) {
      EXPECT_FALSE(w.trayIcon()->isVisible());
    }
  }
}

TEST_F(TreskWindowTest, AssignPrintersStartsTheEditorWithoutWaiting) {
  TreskWindow w(options());
  w.start();
  // Nothing is linked in as Dorrin yet, so startProcess() gives no process id and the message box
  // appears.
  w.printerButton()->click();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Attempt to Run C:\\KEL\\Dorrin.exe Failed\r\nError: 53 - File not found");

  // The fake print program now plays the editor as well, so its log shows that the editor ran.
  testing_support::linkIntoKel(prefix.root(), "Dorrin", KEL_FAKE_PRINT);
  w.printerButton()->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return runs().size() == 1; }, 10000));
  // The command line ends in a space, which must not count as an argument.
  EXPECT_EQ(runs()[0].argumentCount, 0);
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(TreskWindowTest, WithoutTheSettingsFileItServesNoFolder) {
  fs::remove(prefix.host(platform::tempFolder() + "KelCatalog.ini"));
  // With an empty store folder the sub-folder names would be bare relative paths such as "in\";
  // this request lies where such a path could lead, and must stay there.
  prefix.writeFile("C:\\in\\INV_1.TXT", "x");
  TreskWindow w(options());
  w.start();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "DudError");
  EXPECT_EQ(w.list(0, 0)->count(), 0);
  EXPECT_EQ(w.storeBox()->text(), "");
  w.poll();
  EXPECT_TRUE(platform::fileExists("C:\\in\\INV_1.TXT"));
  // Closing does not wipe a saved store number with an empty one.
  platform::SaveSetting("Tresk", "Tresk\\Settings", "Directory", "4");
  w.close();
  EXPECT_EQ(savedStore(), "4");
}

// A failure of the pipeline is shown in the status line (and the tray) without a box, and the
// next poll runs on time; the poll timer never fires early.
TEST_F(TreskWindowTest, AFailureIsShownWithoutWaitingAndPollingGoesOn) {
  // Without "temp" the first request cannot be moved on and stays in "in".
  fs::remove(prefix.host(std::string(kStore) + "temp"));
  drop("INV_1.TXT");
  drop("TICK2.TXT");
  TreskWindow w(options());
  w.start();
  EXPECT_EQ(w.timer()->timerType(), Qt::PreciseTimer);
  // Waiting for the second request shows that the stuck first one does not hold up those behind
  // it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return whereIs("TICK2.TXT") == "reject"; }, 10000));
  EXPECT_TRUE(w.statusLine()->text().contains("Attempt to Delete File"))
      << w.statusLine()->text().toStdString();
  EXPECT_TRUE(w.timer()->isActive());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(whereIs("INV_1.TXT"), "in");
}

// The tray's right button brings the window forward (the tray shows the pop-up menu itself).
TEST_F(TreskWindowTest, TheTraysRightButtonBringsTheWindowForward) {
  TreskWindow w(options());
  w.start();
  w.show();
  // A second window takes the activation first, otherwise the test could not tell whether
  // trayActivated() changed anything. The call is made directly, so no tray icon is needed.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 5000));
  w.trayActivated(QSystemTrayIcon::Context);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 5000));
}

}  // namespace
