/*
 * Drives the signing form over a scripted tablet that records each call as text, then compares the
 * call sequences, the image file, the clipboard text and the messages shown. The fixture writes a
 * settings file into a temporary prefix, which also holds the link folders. `load` gives the
 * tablet to the form and keeps a raw pointer to it, so a test can sign, touch and read the calls.
 * Where one step is measured, the test clears the recorded calls just before it. Exit codes are
 * checked through `Run`, which derives them from the form's state after the modal loop.
 */
#include "programs/tabletsign/frm_topaz.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>

#include "components/tablet/signature_tablet.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "programs/tabletsign/stilloe_app.h"
#include "sim/tablet/scripted_tablet.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using stilloe::FrmTopaz;

// Unescaped this reads \\S1\KELLINK\KEL2. S1 and KEL2 are the Server and Directory values written
// in `SetUp`, so the two places have to change together.
constexpr char kLinkRoot[] = "\\\\S1\\KELLINK\\KEL2";
// The three command characters choose the folder and are dropped from the name: REF88 becomes
// shop\SR88.jpg, while INV77 becomes invoice\77.jpg without a prefix.
const std::string kShop88 = std::string(kLinkRoot) + "\\sign\\shop\\SR88.jpg";

class StilloeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to exist before `Form_Load`, which refuses to start without its settings file.
    prefix.writeFile(platform::tempFolder() + "KelCatalog.ini",
                     "[Zennel]\r\nServer=S1\r\nDirectory=KEL2\r\n");
    // Both folders are made here because the form does not create them: a missing one makes the
    // save fail.
    std::filesystem::create_directories(prefix.host(std::string(kLinkRoot) + "\\sign\\shop"));
    std::filesystem::create_directories(prefix.host(std::string(kLinkRoot) + "\\sign\\invoice"));
    // A known starting text separates "the form did not answer" (still "before") from "the form
    // answered with an empty text".
    QGuiApplication::clipboard()->setText("before");
  }
  // A loaded form over a scripted tablet; `pad` is the tablet it owns.
  std::unique_ptr<FrmTopaz> load(std::string_view commandLine, bool expectLoaded = true) {
    auto t = std::make_unique<sim::ScriptedTablet>();
    // Taken before the move, since `t` is null afterwards.
    pad = t.get();
    auto form = std::make_unique<FrmTopaz>(std::move(t));
    EXPECT_EQ(form->Form_Load(commandLine), expectLoaded);
    return form;
  }
  static std::string clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
  // The recorded calls from the first one equal to `from`.
  std::vector<std::string> callsFrom(const std::string& from) const {
    auto it = std::find(pad->calls().rbegin(), pad->calls().rend(), from);
    if (it == pad->calls().rend()) return {};
    return {it.base() - 1, pad->calls().end()};
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
  // Owned by the form that `load` returned last. It dangles once that form is destroyed, so keep
  // the form alive while using it.
  sim::ScriptedTablet* pad = nullptr;
};

// The preparation of the tablet, compared call by call, so a changed order fails as well as a
// changed value. Loading, retry and a touch on CLEAR with strokes all have to produce this same
// list. In "call 101 18 36 200 50" the last two numbers are width and height: 18 + 200 = 218 and
// 36 + 50 = 86.
const std::vector<std::string> kInitRoutine = {"put 28 0",
                                               "put 28 1",
                                               "call 99 0 240 128 200 250 2000 1300",
                                               "put 7 500",
                                               "put 9 2650",
                                               "put 8 400",
                                               "put 10 2100",
                                               "put 5 2150",
                                               "put 6 1700",
                                               "call 101 0 0 1 1",
                                               "call 100 1 0 0 1 1",
                                               "call 105 0 0 0 240 128",
                                               "put 60 2",
                                               "call 67",
                                               "call 104 0 2 0 0 240 128 <start screen>",
                                               "call 101 18 36 200 50",
                                               "call 100 1 18 36 200 50",
                                               "call 106 1 1 10 95 63 24",
                                               "call 106 0 1 184 95 47 24",
                                               "call 113 1"};

// The calls with the picture handle of method 104 replaced by a name.
std::vector<std::string> named(std::vector<std::string> calls, const char* picture) {
  // A picture handle is no fixed value to compare with. The text "call 104 0 2 0 0 240 128 " is 25
  // characters long including its last space, so the cut keeps the arguments and drops the handle.
  // The list is a copy; the tablet's own record keeps the handle.
  for (auto& c : calls)
    if (c.rfind("call 104 ", 0) == 0) c = c.substr(0, 25) + picture;
  return calls;
}

TEST_F(StilloeTest, SignedShopReferenceIsWrittenAsJpegAndAnswersOkay) {
  auto form = load("REF88");
  EXPECT_EQ(form->windowTitle(), "Signature Entry");
  EXPECT_EQ(form->shopFlag(), 1);
  EXPECT_EQ(form->imagePath(), kShop88);
  EXPECT_EQ(named(pad->calls(), "<start screen>"), kInitRoutine);
  // `isVisibleTo` asks whether the widget would show once the form does, as the form itself is
  // still hidden here.
  EXPECT_TRUE(form->SigPlus1().widget()->isVisibleTo(form.get()));

  form->show();
  pad->sign(10);
  pad->clearCalls();
  QTest::mouseClick(form->btnOkay(), Qt::LeftButton);

  // The save comes first and ends with call 71, which gets the path. The last six entries are the
  // closing sequence, the same six that the decline test expects alone.
  EXPECT_EQ(pad->calls(),
            (std::vector<std::string>{"call 70", "put 28 0", "put 2 1500", "put 3 500", "put 30 10",
                                      "put 31 10", "put 1 4", "put 4 8", "put 32 5",
                                      "call 71 " + kShop88, "put 28 1", "call 105 0 0 0 240 128",
                                      "put 60 1", "put 28 0", "call 67", "put 28 0"}));
  const std::string bytes = prefix.readFile(kShop88);
  // FF D8 FF are the bytes a JPEG file starts with. Decoding the whole file below also catches a
  // good start followed by a broken picture.
  EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF"));
  QImage image;
  EXPECT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                 static_cast<int>(bytes.size())));
  // The size comes from the values put into 2 and 3 before the write: 1500 and 500.
  EXPECT_EQ(image.size(), QSize(1500, 500));
  EXPECT_EQ(form->resultText(), "OKAY");
  EXPECT_EQ(clipboard(), "OKAY");
  EXPECT_TRUE(form->unloaded());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StilloeTest, SigningWithTheMouseOnTheCaptureWidget) {
  auto t = std::make_unique<tablet::SignatureTablet>();
  // The form takes ownership on the next line; the raw pointer lets the test send mouse events
  // straight to the capture widget.
  tablet::SignatureTablet* surface = t.get();
  FrmTopaz form(std::move(t));
  ASSERT_TRUE(form.Form_Load("REF88"));
  form.show();
  // The signing window is x 18..218, y 36..86 on the tablet's screen, drawn at twice the size.
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(50, 110));
  // Makes 18 moves that zigzag in y: x = 60, 80, 100, 120 gives y = 100, 120, 140, 100. Halved to
  // tablet units, the stroke stays within x 30..200 and y 50..70, inside the signing window.
  for (int x = 60; x <= 400; x += 20) QTest::mouseMove(surface, QPoint(x, 100 + (x % 60)));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(400, 110));
  // Six is the least the tablet's OK area accepts. The click that follows lands on tablet point
  // (200, 105), inside that area: it starts at (184, 95) and is 47 wide and 24 high.
  EXPECT_GE(surface->model().pointCount(), 6);
  // OK on the tablet shows the accepted screen; the OK button writes the image.
  QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(2 * 200, 2 * 105));
  QTest::mouseClick(form.btnOkay(), Qt::LeftButton);
  EXPECT_EQ(prefix.readFile(kShop88).substr(0, 3), std::string("\xFF\xD8\xFF"));
  EXPECT_EQ(clipboard(), "OKAY");
}

TEST_F(StilloeTest, DeclineAnswersCancelAndWritesNothing) {
  auto form = load("REF88");
  // Signed on purpose: a decline has to discard a signature that could have been saved.
  pad->sign(10);
  pad->clearCalls();
  QTest::mouseClick(form->btnCancel(), Qt::LeftButton);
  EXPECT_EQ(pad->calls(),
            (std::vector<std::string>{"put 28 1", "call 105 0 0 0 240 128", "put 60 1", "put 28 0",
                                      "call 67", "put 28 0"}));
  EXPECT_FALSE(platform::fileExists(kShop88));
  EXPECT_EQ(clipboard(), "CANCEL");
}

TEST_F(StilloeTest, OkWithoutPointsShowsNoSignatureAndLeavesTheClipboard) {
  auto form = load("INV77");
  form->OkayClick();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "No Signature Captured!");
  EXPECT_EQ(ui.messages[0].title, "Stilloe");
  // The clipboard is answered only when the form closes, so a refused OK must leave both the form
  // and the old text as they were.
  EXPECT_FALSE(form->unloaded());
  EXPECT_EQ(clipboard(), "before");
  EXPECT_FALSE(platform::fileExists(std::string(kLinkRoot) + "\\sign\\invoice\\77.jpg"));
  // Signing afterwards still works.
  pad->sign(7);
  form->OkayClick();
  EXPECT_TRUE(platform::fileExists(std::string(kLinkRoot) + "\\sign\\invoice\\77.jpg"));
  EXPECT_EQ(clipboard(), "OKAY");
}

TEST_F(StilloeTest, ClosingAnyOtherWayAnswersEmpty) {
  auto form = load("");
  // An empty command line behaves like INVTEST123, hence the invoice folder and the name TEST123.
  EXPECT_EQ(form->imagePath(), std::string(kLinkRoot) + "\\sign\\invoice\\TEST123.jpg");
  form->show();
  pad->sign(10);
  form->close();
  EXPECT_TRUE(form->unloaded());
  // Empty and no longer "before": closing the window is an answer too, just one without a result.
  EXPECT_EQ(clipboard(), "");
  EXPECT_EQ(pad->calls().back(), "put 28 0");
  EXPECT_FALSE(platform::fileExists(form->imagePath()));
}

TEST_F(StilloeTest, AnOlderImageNeverPassesAsNewWhenTheWriteFails) {
  prefix.writeFile(kShop88, "old signature");
  auto form = load("REF88");
  pad->sign(10);
  pad->failNextWrite();
  form->OkayClick();
  // The old file has to be gone although nothing replaced it. Otherwise whoever looks in the
  // folder would take the earlier signature for the one just refused.
  EXPECT_FALSE(platform::fileExists(kShop88));
  EXPECT_EQ(clipboard(), "");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Signature Not Saved!  Cannot write " + kShop88);
}

// How the program ends, as its exit code tells the caller: 0 after a signature, a decline or a
// close; 2 when the signature could not be saved.
TEST_F(StilloeTest, TheExitCodeSaysWhetherASignatureCouldNotBeSaved) {
  // Each row is one way to end the form, with the exit code and clipboard text it must give. An
  // empty answer goes with code 0 for a plain close and with `kExitFailed` for a lost signature,
  // so the code is what tells them apart.
  struct Case {
    const char* what;
    std::function<void(FrmTopaz&)> act;
    int code;
    const char* answer;
  } cases[] = {
      {"signed",
       [](FrmTopaz& f) {
         // The cast holds because the loop below gives `Run` a ScriptedTablet.
         static_cast<sim::ScriptedTablet&>(f.SigPlus1()).sign(10);
         f.OkayClick();
       },
       0, "OKAY"},
      {"declined", [](FrmTopaz& f) { f.btnCancel_Click(); }, 0, "CANCEL"},
      {"closed", [](FrmTopaz& f) { f.close(); }, 0, ""},
      {"not saved",
       [](FrmTopaz& f) {
         auto& pad = static_cast<sim::ScriptedTablet&>(f.SigPlus1());
         pad.sign(10);
         pad.failNextWrite();
         f.OkayClick();
       },
       stilloe::kExitFailed, ""},
  };
  for (const auto& c : cases) {
    // Reset for each row, so that a row expecting an empty answer cannot pass on what the previous
    // one left.
    QGuiApplication::clipboard()->setText("before");
    // Driven once the modal loop runs, as a person would.
    const int code =
        stilloe::Run("REF88", std::make_unique<sim::ScriptedTablet>(),
                     [&](FrmTopaz& f) { QTimer::singleShot(0, &f, [&] { c.act(f); }); });
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(clipboard(), c.answer) << c.what;
  }
}

// Escape is no way out of the signing: the form stays, with the signature on the tablet, until
// a button ends it.
TEST_F(StilloeTest, EscapeDoesNotEndTheSigning) {
  auto form = load("REF88");
  form->show();
  pad->sign(10);
  // QDialog closes on Escape by default. The key goes to the form and then to a button, because a
  // key the focused child ignores travels up to its parent.
  QTest::keyClick(form.get(), Qt::Key_Escape);
  QTest::keyClick(form->btnOkay(), Qt::Key_Escape);
  EXPECT_FALSE(form->unloaded());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(clipboard(), "before");
  form->OkayClick();
  EXPECT_EQ(clipboard(), "OKAY");
  EXPECT_TRUE(platform::fileExists(kShop88));
}

TEST_F(StilloeTest, AMissingFolderAnswersEmptyWithAMessage) {
  // Takes away the folder that `SetUp` made, so the write fails for a real reason and not by
  // script.
  std::filesystem::remove_all(prefix.host(std::string(kLinkRoot) + "\\sign\\invoice"));
  auto form = load("INV5");
  pad->sign(10);
  form->OkayClick();
  EXPECT_EQ(clipboard(), "");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(form->resultText(), "");
}

TEST_F(StilloeTest, AnOlderImageIsReplaced) {
  prefix.writeFile(kShop88, "old signature");
  auto form = load("REF88");
  pad->sign(10);
  form->OkayClick();
  // "old signature" does not start with the JPEG bytes, so this check can only pass on a new file.
  EXPECT_EQ(prefix.readFile(kShop88).substr(0, 3), std::string("\xFF\xD8\xFF"));
  EXPECT_EQ(clipboard(), "OKAY");
}

TEST_F(StilloeTest, RefusedNumbersAndAMissingSettingsFileWriteNothingAndAnswerEmpty) {
  // Path characters, 22 digits where 20 are the limit, a space and a wildcard: each breaks the
  // rule of up to 20 letters, digits, "-" or "_".
  for (const char* line : {"REF..\\..\\x", "INV1234567890123456789012", "INV7 8", "REF*"}) {
    SCOPED_TRACE(line);
    ui.messages.clear();
    // A leftover "OKAY" from an earlier run is the dangerous case: the refused start has to
    // replace it, or the caller would believe in a signature.
    QGuiApplication::clipboard()->setText("OKAY");
    {
      auto form = load(line, false);
      EXPECT_FALSE(pad->called("put 28 1"));  // the tablet was never prepared
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("No signature was saved."), std::string::npos);
    ui.messages.clear();
    bool shown = false;
    // The same line again through `Run`, which must return the failure code, skip the `started`
    // callback and still answer the clipboard.
    EXPECT_EQ(stilloe::Run(line, std::make_unique<sim::ScriptedTablet>(),
                           [&](FrmTopaz&) { shown = true; }),
              stilloe::kExitFailed);
    EXPECT_FALSE(shown);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(clipboard(), "");
  }

  // REF88 is a valid reference, so only the missing settings file can refuse the start now.
  std::filesystem::remove(prefix.host(platform::tempFolder() + "KelCatalog.ini"));
  ui.messages.clear();
  QGuiApplication::clipboard()->setText("OKAY");
  bool shown = false;
  EXPECT_EQ(stilloe::Run("REF88", std::make_unique<sim::ScriptedTablet>(),
                         [&](FrmTopaz&) { shown = true; }),
            stilloe::kExitFailed);
  EXPECT_FALSE(shown);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "DudError");
  EXPECT_EQ(clipboard(), "");
  // Without settings there is no link folder, and the program must not fall back to a folder of
  // its own making on the drive.
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\sign")));
}

TEST_F(StilloeTest, TabletEventsOnTheOkAndClearAreas) {
  auto form = load("REF88");
  // OK touched with 5 points: nothing accepted, the event is re-armed.
  pad->sign(5);
  pad->clearCalls();
  pad->touch(0);
  EXPECT_EQ(pad->calls(),
            (std::vector<std::string>{"call 107 0", "call 70", "call 107 1", "call 113 1"}));
  // With 6 points: the accepted screen, the OK button focused, no re-arming.
  pad->sign(1);
  pad->clearCalls();
  form->show();
  form->activateWindow();
  // A widget has focus only in the active window, so the focus check below would fail if
  // activation were still pending.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 5000));
  // Puts the focus elsewhere first, so that finding it on OK proves the touch moved it.
  form->btnCancel()->setFocus();
  pad->touch(0);
  EXPECT_EQ(named(pad->calls(), "<accepted screen>"),
            (std::vector<std::string>{"call 107 0", "call 70", "call 105 0 0 0 240 128",
                                      "call 104 0 2 0 0 240 128 <accepted screen>"}));
  EXPECT_TRUE(form->btnOkay()->hasFocus());
  // CLEAR with strokes: the tablet is prepared again and the signature dropped.
  pad->callMethod(113, {1});
  // The accepted touch had left the tablet unarmed, so the test armed it by hand above; that call
  // is dropped from the record here.
  pad->clearCalls();
  pad->touch(1);
  std::vector<std::string> clear = named(pad->calls(), "<start screen>");
  ASSERT_GE(clear.size(), 3u);
  // The handler makes three calls before the preparation and one after it: 3 + 20 + 1 = 24. The
  // slice cuts these off and compares the middle 20.
  EXPECT_EQ(std::vector<std::string>(clear.begin() + 3, clear.end() - 1), kInitRoutine);
  EXPECT_EQ(pad->model().pointCount(), 0);
  // CLEAR without strokes: only the ink is cleared.
  pad->clearCalls();
  pad->touch(1);
  EXPECT_EQ(pad->calls(), (std::vector<std::string>{"call 107 0", "call 107 1", "call 72",
                                                    "call 109 1", "call 113 1"}));
}

TEST_F(StilloeTest, RetryPreparesTheTabletAgain) {
  auto form = load("REF88");
  pad->sign(10);
  pad->clearCalls();
  QTest::mouseClick(form->btnClear(), Qt::LeftButton);
  // The button repeats the whole preparation with nothing before or after it, unlike the touch on
  // CLEAR.
  EXPECT_EQ(named(pad->calls(), "<start screen>"), kInitRoutine);
  EXPECT_EQ(pad->model().pointCount(), 0);
  EXPECT_FALSE(form->unloaded());
}

}  // namespace
