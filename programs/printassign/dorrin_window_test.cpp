/*
 * Runs a DorrinWindow against a temporary prefix and checks its grid, its messages and what it
 * leaves in KELPRINTERS. The fixture lays down the settings file and the link folder first. A test
 * then builds a window and calls load(), which finds the file and fills the grid, before it edits
 * cells and saves by save() or close(). Messages are recorded in `ui`, which also supplies the
 * answers to them.
 */
#include "programs/printassign/dorrin_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using dorrin::DorrinWindow;

constexpr char kFile[] = "\\\\S1\\KELLINK\\KEL2\\KELPRINTERS";

class DorrinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Server and Directory here become the "S1" and "KEL2" of kFile, so the two must change
    // together.
    prefix.writeFile(platform::tempFolder() + "KelCatalog.ini",
                     "[Zennel]\r\nServer=S1\r\nDirectory=KEL2\r\n");
    // Only the folder is made: a test that writes no KELPRINTERS starts without one, which load()
    // accepts without a message.
    std::filesystem::create_directories(prefix.host("\\\\S1\\KELLINK\\KEL2"));
  }
  // Terminal 1 is in row 0, so terminal 12 is read from row 11. A cell without an item reads as
  // empty text.
  static QString cell(const DorrinWindow& w, int terminal, int column) {
    const QTableWidgetItem* item = w.grid()->item(terminal - 1, column);
    return item ? item->text() : QString();
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
};

TEST_F(DorrinTest, ShowsTheGridOfTerminalsWithItsDropDowns) {
  DorrinWindow w({"Laser A", "Tickets"});
  w.load();
  EXPECT_EQ(w.windowTitle(), "Assign Signature Devices           Version 1.0.00");
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  ASSERT_EQ(w.grid()->rowCount(), 99);
  ASSERT_EQ(w.grid()->columnCount(), 6);
  const char* heads[] = {"Terminal",     "Invoice Printer", "Cash Receipt",
                         "Shop Receipt", "PIC Ticket",      "Signature Device"};
  const int widths[] = {60, 200, 200, 200, 200, 120};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(w.grid()->horizontalHeaderItem(c)->text(), heads[c]);
    EXPECT_EQ(w.grid()->columnWidth(c), widths[c]);
  }
  EXPECT_EQ(cell(w, 1, 0), "1");
  EXPECT_EQ(cell(w, 99, 0), "99");
  EXPECT_FALSE(w.grid()->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(w.choices(1), (QStringList{"", "Laser A", "Tickets"}));
  EXPECT_EQ(w.choices(4), (QStringList{"", "Laser A", "Tickets"}));
  // Unlike the printer columns, this list has no empty choice and does not depend on the installed
  // printers.
  EXPECT_EQ(w.choices(5), (QStringList{"Tollbrook", "iSC250", "MAGTEK", "TOPAZ", "VERIFONE"}));
  EXPECT_EQ(w.exitButton()->text(), "E&XIT");
  EXPECT_EQ(w.updatingLabel()->text(), "Updating Printer Assignments...");
  EXPECT_FALSE(w.updatingLabel()->isVisible());
  EXPECT_EQ(w.filePath(), kFile);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DorrinTest, RoundTripsTheFileAndKeepsASignatureDeviceOnlyRow) {
  prefix.writeFile(kFile, "7|HP1||||\r\n");
  {
    DorrinWindow w({});
    w.load();
    EXPECT_EQ(cell(w, 7, 1), "HP1");
    EXPECT_FALSE(w.save());  // nothing changed: the file is left as it is
    EXPECT_EQ(prefix.readFile(kFile), "7|HP1||||\r\n");

    ASSERT_TRUE(w.setCellText(12, 5, "TOPAZ"));
    EXPECT_TRUE(w.save());
    // The window is never shown here, so isVisible() would be false whatever save() did;
    // isVisibleTo() asks whether the label would appear with its window.
    EXPECT_TRUE(w.updatingLabel()->isVisibleTo(&w));
    EXPECT_FALSE(w.exitButton()->isEnabled());
  }
  // Five bars make six fields: terminal 12, four empty printers, then the device. A row counts as
  // assigned even if only the last field is filled.
  EXPECT_EQ(prefix.readFile(kFile), "7|HP1||||\r\n12|||||TOPAZ\r\n");

  DorrinWindow again({});
  again.load();
  EXPECT_EQ(cell(again, 12, 5), "TOPAZ");
  EXPECT_EQ(cell(again, 7, 1), "HP1");
}

// Lines the grid cannot show (no "|", a terminal over 99 or no number, more than six fields)
// are written back byte for byte where they stood; the shown lines follow the grid.
TEST_F(DorrinTest, KeepsTheLinesItCannotShowByteForByteInTheirPlace) {
  prefix.writeFile(kFile,
                   "3|A\r\n"                     // two fields: column 1 only
                   "0|Zero||||\r\n"              // terminal 0 has no row here but is kept
                   "\r\n"                        // no "|"
                   "150|Far||||\r\n"             // terminal over 99
                   "x|B\x81\x90"                 // no number; bytes no code page maps
                   "d \xe9||||\r\n"              // (a new literal ends the hex escape)
                   "9|||||\r\n"                  // no assignment: not written back
                   "5|a|b|c|d|MAGTEK|extra\n");  // seven fields
  DorrinWindow w({});
  w.load();
  EXPECT_EQ(cell(w, 3, 1), "A");
  EXPECT_EQ(cell(w, 3, 2), "");
  EXPECT_EQ(cell(w, 5, 1), "");   // the seven-field line is not shown
  EXPECT_EQ(cell(w, 1, 0), "1");  // terminal 0's line does not land in a shown row

  ASSERT_TRUE(w.setCellText(3, 1, ""));  // terminal 3 now holds nothing
  ASSERT_TRUE(w.setCellText(4, 3, "Shop"));
  EXPECT_TRUE(w.save());
  // Terminals 3 and 9 hold nothing and lose their lines; terminal 4 gains one. The last line was
  // read with a bare "\n" and comes back with "\r\n": its text is kept, not its ending.
  EXPECT_EQ(prefix.readFile(kFile),
            "0|Zero||||\r\n"
            "\r\n"
            "150|Far||||\r\n"
            "x|B\x81\x90"
            "d \xe9||||\r\n"
            "4|||Shop||\r\n"
            "5|a|b|c|d|MAGTEK|extra\r\n");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DorrinTest, RefusesABarInACell) {
  DorrinWindow w({"Laser|Bad"});
  w.load();
  ASSERT_TRUE(w.setCellText(2, 1, "Laser"));
  // Being an installed printer does not exempt a name. Written out, "2|Laser|Bad||||" would have
  // seven fields, and the grid could not show that line again.
  EXPECT_FALSE(w.setCellText(2, 1, "Laser|Bad"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "\"|\" cannot be used in a printer assignment.");
  EXPECT_EQ(ui.messages[0].title, "Dorrin");
  EXPECT_EQ(cell(w, 2, 1), "Laser");
}

TEST_F(DorrinTest, ClosingSavesLikeExitIncludingTheCellBeingEdited) {
  DorrinWindow w({"Laser A"});
  w.load();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QModelIndex index = w.grid()->model()->index(6 - 1, 2);
  w.grid()->setCurrentIndex(index);
  w.grid()->edit(index);
  // The combo box exists only while a cell is being edited, so it is looked up after edit().
  auto* box = w.grid()->findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isEditable());
  EXPECT_EQ(box->count(), 2);
  // The text is still only in the editor; closing has to commit it to the cell before the grid is
  // compared and written.
  box->setCurrentText("Laser A");

  EXPECT_TRUE(w.close());
  EXPECT_EQ(prefix.readFile(kFile), "6||Laser A|||\r\n");
}

TEST_F(DorrinTest, RefusesToSaveWithoutTheSettingsFile) {
  std::filesystem::remove(prefix.host(platform::tempFolder() + "KelCatalog.ini"));
  DorrinWindow w({});
  w.load();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "DudError");
  // Without a server and directory only the bare file name is left, so save() must refuse before
  // it writes to the root of a drive.
  EXPECT_EQ(w.filePath(), "\\KELPRINTERS");
  ASSERT_TRUE(w.setCellText(1, 1, "HP1"));
  EXPECT_FALSE(w.save());
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, "Printer Assignments Not Saved!  The settings file is missing.");
  EXPECT_FALSE(platform::fileExists("C:\\KELPRINTERS"));
}

TEST_F(DorrinTest, AFailedWriteCanBeRetriedOrGivenUp) {
  DorrinWindow w({});
  w.load();
  // Removed after load(), so that only the write fails.
  std::filesystem::remove_all(prefix.host("\\\\S1\\KELLINK\\KEL2"));
  ASSERT_TRUE(w.setCellText(1, 1, "HP1"));
  // Retry makes save() try once more; that fails too, and Cancel ends it with false, hence two
  // messages.
  ui.messageAnswers = {platform::kIdRetry, platform::kIdCancel};
  EXPECT_FALSE(w.save());
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text,
            std::string("Printer Assignments Not Saved!  Cannot write ") + kFile);
  EXPECT_EQ(ui.messages[0].style & platform::kMbButtonsMask, platform::kMbRetryCancel);
}

}  // namespace
