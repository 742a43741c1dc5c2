/*
 * Checks the model table through its public readers: the capability answer, the screen sizes, the
 * supported forms and the form folder. The expected values are written out by hand, so a changed
 * row fails here until both sides agree. Models are given as plain numbers, 8, 9 and 10, which
 * also pins the numeric values of the device types.
 */
#include "pinpad/ingenico/ingenico_models.h"

#include <gtest/gtest.h>

#include "testing/temp_prefix.h"

namespace pinpad {
namespace {

TEST(IngenicoModels, AnswerTheCapabilityQuery) {
  struct Case {
    int32_t model;
    const char* name;
    bool signature, debitCredit, yesNo, display;
  };
  for (const Case& c : {Case{8, "Ingenico 6780", true, true, true, true},
                        Case{9, "Ingenico 6550", true, true, true, true},
                        Case{10, "Ingenico 3070", false, false, false, false}}) {
    DeviceCaps caps;
    // Both start as true to tell two rules apart: CanadianDebit must be cleared by the query,
    // while Future2 must come back untouched.
    caps.CanadianDebit = caps.Future2 = true;
    EXPECT_TRUE(IngenicoGetDeviceCapsEx2(TIngenicoInfo(c.model), caps));
    EXPECT_EQ(caps.DeviceType, c.model);
    EXPECT_EQ(caps.DeviceName, c.name);
    EXPECT_TRUE(caps.DebitPIN && caps.CardSwipe && caps.ShowLogo) << c.name;
    EXPECT_EQ(caps.Signature, c.signature) << c.name;
    EXPECT_EQ(caps.PromptDebitCredit, c.debitCredit) << c.name;
    EXPECT_EQ(caps.PromptYesNo, c.yesNo) << c.name;
    EXPECT_EQ(caps.DisplayText, c.display) << c.name;
    EXPECT_FALSE(caps.CanadianDebit || caps.PromptTip || caps.Future1 || caps.PromptManualCardData);
    EXPECT_TRUE(caps.Future2) << "the four further flags are the export's";
  }
}

TEST(IngenicoModels, KnowTheirScreensAndForms) {
  // 11 has no row in the table, so `other` stands for every unknown type.
  const TIngenicoInfo i6780(8), i6550(9), i3070(10), other(11);
  EXPECT_EQ(std::tuple(i6780.TextColumns(), i6780.TextRows(), i6780.FontTypeface(),
                       i6780.PromptLineWidth()),
            std::tuple(40, 14, 1, 39));
  EXPECT_EQ(std::tuple(i6550.TextColumns(), i6550.TextRows(), i6550.FontTypeface(),
                       i6550.PromptLineWidth()),
            std::tuple(40, 20, 2, 29));
  // The 3070's row sets no promptLineWidth, so the default 0 is expected.
  EXPECT_EQ(std::tuple(i3070.TextColumns(), i3070.TextRows(), i3070.FontTypeface(),
                       i3070.PromptLineWidth()),
            std::tuple(22, 7, 2, 0));
  EXPECT_EQ(other.DisplayName(), "Unknown");
  EXPECT_EQ(other.TextColumns(), 0);
  // Runs one past each end of the form numbers 1 to 11. The 6780 and 6550 accept even 0 and 12,
  // because everyForm answers before the index is looked at.
  for (int index = 0; index <= 12; ++index) {
    EXPECT_TRUE(i6780.IsFormSupported(index));
    EXPECT_TRUE(i6550.IsFormSupported(index));
    EXPECT_EQ(i3070.IsFormSupported(index), index == 1 || index == 4) << index;
    EXPECT_FALSE(other.IsFormSupported(index));
  }
}

TEST(IngenicoModels, KeepTheirFormsInTheDataFolder) {
  testing_support::TempPrefix prefix;
  EXPECT_EQ(TIngenicoInfo(8).GetFormFolder(),
            "C:\\ProgramData\\Ostrander\\Paylane\\Keystrel\\Ingenico 6780");
}

}  // namespace
}  // namespace pinpad
