/*
 * Checks which UI services object is in force, how the Qt one answers without a screen, and which
 * window owns a real message box. The immediate answers depend on the offscreen platform and on a
 * process-wide flag that is on by default; the last test turns it off while it drives real boxes.
 */
#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "platform/window_handles.h"

#include "testing/recording_ui.h"

namespace {

TEST(UiServices, RecorderIsUsedWhileInstalledAndAnswersFromItsScript) {
  {
    // One answer is scripted, so the second box gets Yes without a script. The inner block ends
    // the recorder's life before the last check, which expects it to be no longer installed.
    testing_support::RecordingUi rec;
    rec.messageAnswers = {platform::kIdNo};
    EXPECT_EQ(&platform::ui(), &rec);
    EXPECT_EQ(platform::ui().messageBox("Save?", "Title", platform::kMbYesNo), platform::kIdNo);
    EXPECT_EQ(
        platform::ui().messageBox("Again?", "Title", platform::kMbYesNo | platform::kMbSystemModal),
        platform::kIdYes);
    EXPECT_FALSE(platform::ui().saveAs({}));
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[1].text, "Again?");
    EXPECT_TRUE(rec.messages[1].style & platform::kMbSystemModal);
  }
  testing_support::RecordingUi* none = nullptr;
  EXPECT_EQ(dynamic_cast<testing_support::RecordingUi*>(&platform::ui()), none);
}

// Nor can anybody pick a file there: the open dialog is cancelled at once instead of waiting.
TEST(UiServices, WithoutAScreenTheOpenDialogIsCancelledAtOnce) {
  auto qt = platform::makeQtUiServices();
  EXPECT_FALSE(qt->openFile({.title = "Open",
                             .initialFolder = "",
                             .filter = "JPEG|*.jpg",
                             .fileName = "",
                             .defaultExtension = ""}));
}

// Nobody can answer a box on a platform without a screen (the tests' offscreen one): it answers
// at once with the choice that does nothing more.
TEST(UiServices, WithoutAScreenABoxAnswersAtOnceWithoutDoingMore) {
  auto qt = platform::makeQtUiServices();
  EXPECT_EQ(qt->messageBox("Done", "T", platform::kMbOk), platform::kIdOk);
  EXPECT_EQ(qt->messageBox("Delete?", "T", platform::kMbYesNo), platform::kIdNo);
  EXPECT_EQ(qt->messageBox("Again?", "T", platform::kMbRetryCancel), platform::kIdCancel);
}

TEST(UiServices, AnOwnedMessageBoxBelongsToItsOwnerWindow) {
  auto services = platform::makeQtUiServices();
  platform::setOffscreenBoxesAnswerAtOnce(false);
  // A destructor turns the flag on again on each way out of the test, so later tests do not wait
  // for an answer.
  struct Restore {
    ~Restore() { platform::setOffscreenBoxesAnswerAtOnce(true); }
  } restore;
  QWidget owner;
  owner.show();
  const platform::HWND ownerHandle = platform::handleOf(&owner);
  platform::HWND seenOwner = 1;
  QTimer answer;
  answer.setInterval(5);
  // messageBoxOwned blocks until the box is answered, so the click has to come from a timer firing
  // meanwhile. A tick that finds no box leaves the work to the next one, and the owner is read
  // before the click closes the box.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seenOwner = platform::ownerOf(platform::handleOf(box));
    box->button(QMessageBox::No)->click();
  });
  answer.start();
  EXPECT_EQ(services->messageBoxOwned(ownerHandle, "Proceed?", "Question", platform::kMbYesNo),
            platform::kIdNo);
  EXPECT_EQ(seenOwner, ownerHandle);
  // The timer still runs and answers this box as well, replacing seenOwner.
  EXPECT_EQ(services->messageBoxOwned(0, "Proceed?", "Question", platform::kMbYesNo),
            platform::kIdNo);
  EXPECT_EQ(seenOwner, platform::HWND{0});
}

}  // namespace
