#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include "testing/recording_ui.h"

namespace {

TEST(UiServices, RecorderIsUsedWhileInstalledAndAnswersFromItsScript) {
  {
    testing_support::RecordingUi rec;
    rec.messageAnswers = {platform::kIdNo};
    EXPECT_EQ(&platform::ui(), &rec);
    EXPECT_EQ(platform::ui().messageBox("Save?", "Title", platform::kMbYesNo), platform::kIdNo);
    EXPECT_EQ(platform::ui().messageBox("Again?", "Title", platform::kMbYesNo | platform::kMbSystemModal),
              platform::kIdYes);
    EXPECT_FALSE(platform::ui().saveAs({}));
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[1].text, "Again?");
    EXPECT_TRUE(rec.messages[1].style & platform::kMbSystemModal);
  }
  testing_support::RecordingUi* none = nullptr;
  EXPECT_EQ(dynamic_cast<testing_support::RecordingUi*>(&platform::ui()), none);
}

}  // namespace
