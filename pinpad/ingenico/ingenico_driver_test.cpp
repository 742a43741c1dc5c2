// The driver functions against the simulated pad: the customer swipes, enters a PIN, signs and
// presses keys, or never answers; the operator presses the PC's buttons.
#include "pinpad/ingenico/ingenico_driver.h"

#include <QPushButton>

#include "components/report/picture.h"
#include "pinpad/ingenico/ingenico_test_fixture.h"
#include "platform/clock.h"
#include "platform/known_folders.h"

namespace pinpad {
namespace {

using pinpad_test::IngenicoTest;

// An own name for the fixture, which supplies the scripted pad, the settings and the window
// actions used below.
class IngenicoDriver : public IngenicoTest {};

TEST_F(IngenicoDriver, KeepsOneWindowFromInitUntilClose) {
  // Nothing has been initialised yet, so this takes the early return that needs no window.
  EXPECT_EQ(OPOS_Close(0), kSuccess) << "nothing to close";
  ASSERT_EQ(OPOS_Init(0), kSuccess);
  EXPECT_TRUE(Library().DeviceInitialized);
  ASSERT_NE(frmOPOSStatus, nullptr);
  ASSERT_NE(CurrentOPOSPad, nullptr);
  EXPECT_FALSE(frmOPOSStatus->isVisible()) << "hidden between calls";
  // Goes through Ready with the flag already set, so it uses the window made by OPOS_Init.
  EXPECT_EQ(OPOS_ShowLogo(0), kSuccess);
  EXPECT_EQ(OPOS_Close(0), kSuccess);
  EXPECT_EQ(frmOPOSStatus, nullptr);
  EXPECT_EQ(CurrentOPOSPad, nullptr);
  EXPECT_FALSE(Library().DeviceInitialized);
  // The controls went, and their services with them.
  for (const char* cls : {"MSR", "PINPad", "SignatureCapture"})
    EXPECT_EQ(pad.logOf(std::string(cls) + ".Destroyed").size(), 1u) << cls;
}

// The two scripted answers are taken in order: the first claim gets 112, the second 0. The counts
// are read before the second OPOS_Init, so a single CloseService for each of the other two
// controls shows that the failed attempt was undone.
TEST_F(IngenicoDriver, AClaimThatFailsLeavesNothingOpenAndTheNextInitWorks) {
  pad.script({"SignatureCapture.ClaimDevice\t112", "SignatureCapture.ClaimDevice\t0"});
  EXPECT_EQ(OPOS_Init(0), kDeviceInitializationError);
  EXPECT_EQ(frmOPOSStatus, nullptr);
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(pad.logOf("MSR.CloseService").size(), 1u);
  EXPECT_EQ(pad.logOf("PINPad.CloseService").size(), 1u);
  EXPECT_EQ(OPOS_Init(0), kSuccess);
}

// Ready returns before TheWindow is reached, so neither call may leave a window behind.
TEST_F(IngenicoDriver, AnswersFiveWithoutADeviceAndSixForAnotherFamily) {
  WriteConfiguredDeviceName("");
  CardOutputs card;
  EXPECT_EQ(OPOS_TransactionCardSwipe(0, "", card), kNoDeviceConfiguredResult);
  WriteConfiguredDeviceName("VeriFone Mx 850");
  EXPECT_EQ(OPOS_ShowLogo(0), kDeviceNotConfigured);
  EXPECT_EQ(frmOPOSStatus, nullptr);
}

// The pad delivers track 2 without its sentinels, and the driver returns it with ';' in front and
// '?' behind. The digits after '=' begin with year and month, so 3012 gives ExpYear 30 and
// ExpMonth 12. With the other tracks empty, TrackData equals Track2.
TEST_F(IngenicoDriver, ReadsASwipeWithOnlyTrack2) {
  pad.script({"Customer.Form4\t0\ttrack1=\ttrack2=4111111111111111=30121010000000000\tafter=20"});
  CardOutputs card;
  ASSERT_EQ(OPOS_TransactionCardSwipe(0, "", card), kSuccess);
  EXPECT_EQ(card.Track1, "");
  EXPECT_EQ(card.Track2, ";4111111111111111=30121010000000000?");
  EXPECT_EQ(card.TrackData, ";4111111111111111=30121010000000000?");
  EXPECT_EQ(card.Track3, "");
  EXPECT_EQ(card.CCNum, "4111111111111111");
  EXPECT_EQ(card.ExpMonth, "12");
  EXPECT_EQ(card.ExpYear, "30");
  // Nothing of the card stays in the kept window.
  EXPECT_TRUE(frmOPOSStatus->TrackData.empty());
  EXPECT_TRUE(frmOPOSStatus->CCNum.empty());
  EXPECT_TRUE(frmOPOSStatus->Track2.empty());
}

// A cancel on the pad, the PC's button and the expired limit all give kFunctionCanceled, so a
// caller cannot tell them apart by the result.
TEST_F(IngenicoDriver, EndsASwipeAtTheCancelOfThePadOrThePCOrTheLimit) {
  pad.script({"Customer.Form4\t0\tkey=Cancel"});
  CardOutputs card;
  EXPECT_EQ(OPOS_TransactionCardSwipe(0, "", card), kFunctionCanceled);
  // Replaces the script, so that the pad's Cancel is no longer given and only the PC's button can
  // end the call.
  pad.script({"# the customer does nothing"});
  onWindow([](TfrmOPOSStatus& w) { return w.RequestRunning() && canPress(w.btnCancel); },
           [](TfrmOPOSStatus& w) { w.btnCancel->click(); });
  EXPECT_EQ(OPOS_TransactionCardSwipe(0, "", card), kFunctionCanceled);
  // No window action is waiting now, so only the limit can end the third call. The unsigned
  // difference stays right even if the tick counter wraps between the two readings.
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(OPOS_TransactionCardSwipe(0, "", card), kFunctionCanceled);
  EXPECT_GE(platform::tickCount() - start, 2000u) << "the customer's limit of 2 s";
  EXPECT_TRUE(card.TrackData.empty());
}

// The four customer lines are used up one per call, in order: credit, debit, cancel and a pad
// error.
TEST_F(IngenicoDriver, AskDebitOrCredit) {
  pad.script({"Customer.Form3\t0\tkey=Credit", "Customer.Form3\t0\tkey=Debit",
              "Customer.Form3\t0\tkey=Cancel", "Customer.Form3\t0\tcode=9"});
  int32_t cardType = -1;
  EXPECT_EQ(OPOS_TransactionDebitOrCredit(0, &cardType), kSuccess);
  EXPECT_EQ(cardType, 1);
  EXPECT_EQ(OPOS_TransactionDebitOrCredit(0, &cardType), kSuccess);
  EXPECT_EQ(cardType, 0);
  // Set to a value that no answer gives, to prove that neither the cancel nor the error writes to
  // it.
  cardType = -1;
  EXPECT_EQ(OPOS_TransactionDebitOrCredit(0, &cardType), kFunctionCanceled) << "never debit";
  EXPECT_EQ(OPOS_TransactionDebitOrCredit(0, &cardType), kFunctionFailed);
  EXPECT_EQ(cardType, -1);
  // The operator chooses on the PC, within a customer's limit a loaded machine cannot outrun.
  configure(kIngenico6780, "60");
  pad.script({"# nothing"});
  // The action waits until the request is running and the button can be pressed; a click before
  // that would not test an answer to the question.
  onWindow([](TfrmOPOSStatus& w) { return w.RequestRunning() && canPress(w.btnCredit); },
           [](TfrmOPOSStatus& w) { w.btnCredit->click(); });
  EXPECT_EQ(OPOS_TransactionDebitOrCredit(0, &cardType), kSuccess);
  EXPECT_EQ(cardType, 1);
}

TEST_F(IngenicoDriver, AskYesOrNo) {
  pad.script(
      {"Customer.Form2\t0\tkey=Yes", "Customer.Form2\t0\tkey=No", "Customer.Form2\t0\tkey=Cancel"});
  bool yes = false;
  EXPECT_EQ(OPOS_TransactionYesNo(0, "Is the amount right?", &yes), kSuccess);
  EXPECT_TRUE(yes);
  EXPECT_EQ(OPOS_TransactionYesNo(0, "Cash back?", &yes), kSuccess);
  EXPECT_FALSE(yes);
  // Starts as true, so the false below must come from the call and not from the previous answer.
  yes = true;
  EXPECT_EQ(OPOS_TransactionYesNo(0, "Receipt?", &yes), kFunctionCanceled) << "never No";
  EXPECT_FALSE(yes);
  // The question wrapped at the 6780's width, each line centred, in the form's own font.
  EXPECT_NE(pad.logText().find("SignatureCapture.DisplayText\ttext=\"" + std::string(15, ' ') +
                               "Receipt?\"\tattribute=0\ttypeface=0"),
            std::string::npos);
}

// The forms promise only the codes of yes (3), credit (5) and a cancel (59): any other button is
// the other answer, while a cancel, an error of the pad or a data status (58, no button of a
// question) answers no question.
TEST_F(IngenicoDriver, ReadsEveryOtherButtonAsNoOrDebit) {
  struct Row {
    const char* customer;  // what the customer does on the form
    int32_t result;
    int32_t answer;  // yes 1 / no 0, or credit 1 / debit 0, when the result is 0
  };
  const Row yesNo[] = {
      {"key=Yes", kSuccess, 1},
      {"key=No", kSuccess, 0},
      {"code=12", kSuccess, 0},
      {"code=6", kSuccess, 0},
      {"key=Cancel", kFunctionCanceled, -1},
      {"code=9", kFunctionFailed, -1},
      {"code=58", kFunctionFailed, -1},
  };
  for (const Row& row : yesNo) {
    pad.script({std::string("Customer.Form2\t0\t") + row.customer});
    // Starts as the opposite of the expected answer, so a call that reports success without
    // writing the value is caught. For the row "key=No" it starts true and must become false.
    bool yes = row.answer != 1;
    EXPECT_EQ(OPOS_TransactionYesNo(0, "Receipt?", &yes), row.result) << row.customer;
    if (row.result == kSuccess) {
      EXPECT_EQ(yes, row.answer == 1) << row.customer;
    }
  }
  const Row debitOrCredit[] = {
      {"key=Credit", kSuccess, 1},
      {"key=Debit", kSuccess, 0},
      {"code=4", kSuccess, 0},
      {"code=3", kSuccess, 0},
      {"key=Cancel", kFunctionCanceled, -1},
      {"code=9", kFunctionFailed, -1},
      {"code=58", kFunctionFailed, -1},
  };
  for (const Row& row : debitOrCredit) {
    pad.script({std::string("Customer.Form3\t0\t") + row.customer});
    int32_t cardType = -1;
    EXPECT_EQ(OPOS_TransactionDebitOrCredit(0, &cardType), row.result) << row.customer;
    // One check serves all rows: failing rows carry -1, which is also the starting value, so it
    // must be left untouched there.
    EXPECT_EQ(cardType, row.answer) << row.customer;
  }
  // An error event of the form is no answer either.
  pad.script({"Customer.Form2\t111\tkey=Yes", "Customer.Form3\t111\tkey=Credit"});
  // The second column is 111 instead of 0, so the event counts as an error although a valid key
  // comes with it.
  bool yes = true;
  EXPECT_EQ(OPOS_TransactionYesNo(0, "Receipt?", &yes), kFunctionFailed);
  int32_t cardType = -1;
  EXPECT_EQ(OPOS_TransactionDebitOrCredit(0, &cardType), kFunctionFailed);
  EXPECT_EQ(cardType, -1);
}

// A prompt the pad does not take can get no answer: the call fails at once instead of waiting
// out a customer's limit that no answer can end.
TEST_F(IngenicoDriver, APromptThePadRefusesFailsWithoutWaitingForTheCustomer) {
  // A swipe that waited out its limit would end as kFunctionCanceled, so kFunctionFailed shows
  // that the call ended on the refusal and not on the 30 seconds.
  configure(kIngenico6780, "30");
  // Covers both ways of asking the customer: a form for the first four calls and PIN entry for the
  // last.
  pad.script({"SignatureCapture.DisplayFormOnDevice\t111", "PINPad.EnablePINEntry\t111"});
  bool yes = false;
  EXPECT_EQ(OPOS_TransactionYesNo(0, "Receipt?", &yes), kFunctionFailed);
  int32_t cardType = -1;
  EXPECT_EQ(OPOS_TransactionDebitOrCredit(0, &cardType), kFunctionFailed);
  CardOutputs card;
  EXPECT_EQ(OPOS_TransactionCardSwipe(0, "", card), kFunctionFailed);
  std::string fileName;
  EXPECT_EQ(OPOS_TransactionSignature(0, "", &fileName, false), kFunctionFailed);
  EXPECT_TRUE(fileName.empty());
  std::string block, key;
  EXPECT_EQ(OPOS_TransactionDebitPIN(0, "PIN", "4111111111111111", "25", &block, &key),
            kFunctionFailed);
  EXPECT_TRUE(block.empty() && key.empty());
}

TEST_F(IngenicoDriver, EntersTheDebitPIN) {
  // Three answers for the three calls that reach the pad: a PIN, an error, and a success that
  // carries no PIN block. The two calls with bad arguments use up none of them.
  pad.script({"Customer.PIN\t0\tpin=8F1D3A2B4C5D6E7F\tinfo=FFFF9876543210E00001", "Customer.PIN\t9",
              "Customer.PIN\t0\tpin=\tinfo=FFFF9876543210E00002"});
  std::string block, key;
  EXPECT_EQ(OPOS_TransactionDebitPIN(0, "PIN", "4111111111111111", "-1.00", &block, &key),
            kInvalidPurchaseAmount);
  // Only the last digit differs from the valid number. The Luhn sum goes from 30 to 31, which is
  // no longer a multiple of ten.
  EXPECT_EQ(OPOS_TransactionDebitPIN(0, "PIN", "4111111111111112", "1.00", &block, &key),
            kInvalidCreditCardNumber);
  EXPECT_EQ(frmOPOSStatus, nullptr) << "the checks come before the pad";
  ASSERT_EQ(OPOS_TransactionDebitPIN(0, "PIN", "4111111111111111", "25", &block, &key), kSuccess);
  EXPECT_EQ(block, "8F1D3A2B4C5D6E7F");
  // The four leading F characters are dropped: 20 characters come from the pad and 16 reach the
  // caller.
  EXPECT_EQ(key, "9876543210E00001");
  EXPECT_TRUE(frmOPOSStatus->PINBlock.empty() && frmOPOSStatus->PINKey.empty());
  EXPECT_TRUE(frmOPOSStatus->CCNum.empty());
  // The caller's "25" arrives at the control with four decimals.
  EXPECT_NE(pad.logText().find("amount=25.0000"), std::string::npos);
  EXPECT_EQ(OPOS_TransactionDebitPIN(0, "PIN", "4111111111111111", "25", &block, &key),
            kFunctionFailed)
      << "an error of the PIN pad";
  // The block still held the first call's result, so this proves that the outputs are wiped on
  // entry and not only filled on success.
  EXPECT_TRUE(block.empty());
  // The event itself reports 0 here, yet an empty PIN block must not pass as an entered PIN.
  EXPECT_EQ(OPOS_TransactionDebitPIN(0, "PIN", "4111111111111111", "25", &block, &key),
            kFunctionFailed)
      << "no PIN block";
  pad.script({"# the customer walks away"});
  onWindow([](TfrmOPOSStatus& w) { return w.RequestRunning() && canPress(w.btnCancel); },
           [](TfrmOPOSStatus& w) { w.btnCancel->click(); });
  EXPECT_EQ(OPOS_TransactionDebitPIN(0, "PIN", "4111111111111111", "25", &block, &key),
            kFunctionCanceled);
}

TEST_F(IngenicoDriver, SavesTheSignatureTheReportsOpen) {
  // Two strokes, separated by '|', followed by the Enter key that finishes the signature.
  pad.script({"Customer.Form5\t0\tpoints=20,20 120,60 200,30|40,90 220,95\tkey=Enter\tafter=10"});
  std::string fileName;
  ASSERT_EQ(OPOS_TransactionSignature(0, "Please sign", &fileName, false), kSuccess)
      << pad.logText();
  EXPECT_EQ(fileName, platform::tempFolder() + "Signature.bmp");
  // Loaded with the reports' own picture class, since a file that merely exists could still be
  // unreadable to them.
  const report::Picture picture = report::Picture::load(fileName);
  EXPECT_FALSE(picture.isNull());
  // The title is centred with blanks and not by the column, which stays 0: 14 blanks stand before
  // its 11 characters.
  EXPECT_NE(pad.logText().find("DisplayTextAt\tline=6\tcolumn=0\ttext=\"" + std::string(14, ' ') +
                               "Please sign\""),
            std::string::npos);
}

TEST_F(IngenicoDriver, LetsTheOperatorRetryAcceptOrDeclineTheSignature) {
  // This single line answers each showing of the form, so the retry and the second call below get
  // a signature too.
  pad.script({"Customer.Form5\t0\tpoints=20,20 120,60\tkey=Enter"});
  int shown = 0;
  onWindow([&](TfrmOPOSStatus& w) { return canPress(w.btnRetry); },
           [&](TfrmOPOSStatus& w) {
             ++shown;
             w.btnRetry->click();
             // Registered only after Retry has been clicked. If it were waiting from the start, it
             // could accept the first signature and the retry would never happen.
             onWindow([](TfrmOPOSStatus& x) { return canPress(x.btnAccept); },
                      [](TfrmOPOSStatus& x) { x.btnAccept->click(); });
           });
  std::string fileName;
  ASSERT_EQ(OPOS_TransactionSignature(0, "", &fileName, true), kSuccess);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(pad.logOf("SignatureCapture.DisplayFormOnDevice\tindex=5").size(), 2u) << "asked twice";
  EXPECT_FALSE(fileName.empty());

  // Waits for Accept as the sign that the signature is shown, then clicks Decline.
  onWindow([](TfrmOPOSStatus& w) { return canPress(w.btnAccept); },
           [](TfrmOPOSStatus& w) { w.btnDecline->click(); });
  EXPECT_EQ(OPOS_TransactionSignature(0, "", &fileName, true), kFunctionCanceled);
  // The name was filled by the accepted signature before, so an empty one shows that a declined
  // call clears it.
  EXPECT_TRUE(fileName.empty());
}

TEST_F(IngenicoDriver, ACancelOnThePadOrAFailedSaveIsNoSignature) {
  pad.script({"Customer.Form5\t0\tkey=Cancel", "Customer.Form5\t0\tpoints=1,1 50,50\tkey=Enter"});
  std::string fileName;
  EXPECT_EQ(OPOS_TransactionSignature(0, "", &fileName, false), kFunctionCanceled);
  // The file cannot be written: a folder holds its name.
  const std::string path = platform::tempFolder() + "Signature.bmp";
  // A folder under the very name of the bitmap makes the write fail without touching the rights of
  // the temporary folder.
  std::filesystem::create_directories(prefix.host(path));
  EXPECT_EQ(OPOS_TransactionSignature(0, "", &fileName, false), kFunctionFailed);
  EXPECT_TRUE(fileName.empty());
  EXPECT_TRUE(ui.messages.empty()) << "the host hears of it, nobody has to click";
}

TEST_F(IngenicoDriver, ShowsSixteenLinesAsTheLastFourteenOfFortyCharacters) {
  std::string markup;
  for (int i = 1; i <= 16; ++i) markup += (i > 1 ? "<BR>" : "") + ("Line " + std::to_string(i));
  EXPECT_EQ(OPOS_DisplayText(0, markup), kSuccess);
  const auto shown = pad.logOf("SignatureCapture.DisplayText\t");
  // The lines must go out together in a single call.
  ASSERT_EQ(shown.size(), 1u);
  std::string expected;
  for (int i = 3; i <= 16; ++i) {
    const std::string line = "Line " + std::to_string(i);
    expected += line + std::string(40 - line.size(), ' ') + (i < 16 ? "\\r\\n" : "");
  }
  EXPECT_NE(shown[0].find("text=\"" + expected + "\""), std::string::npos) << shown[0];
  // Cleared so that the check below sees only what the blank text causes, not the call before it.
  pad.clearLog();
  EXPECT_EQ(OPOS_DisplayText(0, "   \r\n "), kSuccess);
  EXPECT_TRUE(pad.logOf("SignatureCapture.DisplayText").empty()) << "blanks only: no pad call";
}

TEST_F(IngenicoDriver, ResetsThePadOrSaysItDidNot) {
  ASSERT_EQ(OPOS_Init(0), kSuccess);
  EXPECT_EQ(OPOS_Reset(0), kSuccess);
  // Set only after the first reset, because opening the controls in OPOS_Init would have met this
  // failure as well.
  pad.script({"MSR.Open\t107"});
  EXPECT_EQ(OPOS_Reset(0), kDeviceInitializationError);
  // A failed reset ends like a failed initialisation: the window is freed and the flag is down, so
  // the next operation starts from nothing.
  EXPECT_EQ(frmOPOSStatus, nullptr);
  EXPECT_FALSE(Library().DeviceInitialized);
}

}  // namespace
}  // namespace pinpad
