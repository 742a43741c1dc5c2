// The PC card dialogs offscreen: a card swiped on a keyboard-wedge reader (its keystrokes typed
// into the card edit), parsed by the simulated card-data object after the swipe delay, and a card
// typed by hand; the credit/debit question.
#include "pinpad/core/windows/card_dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "pinpad/core/card/process_cc.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using pinpad_test::CardDataSim;
using testing_support::RecordingUi;
using testing_support::TempPrefix;

const std::string kPassword(64, 'k');
// The expiry on a track is year first: 3012 after the name, or after "=" on track 2, comes back as
// month "12" and year "30".
const std::string kTrack1 = "%B4111111111111111^DOE/JOHN^30121010000000000000?";
const std::string kTrack2 = ";4111111111111111=30121010000000000?";

// Collects the eight outputs. Each starts with its own marker text, so a test can tell an output
// that was left alone from one that was set to empty.
struct Card {
  std::string s[8] = {"t", "1", "2", "3", "cc", "m", "y", "n"};
  bool Run(const std::string& caption = {}) {
    return RunCardSwipeDialog(0, caption, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]);
  }
};

class CardDialogTest : public ::testing::Test {
 protected:
  CardDialogTest() {
    // A short delay of 500 ms keeps the tests quick; steps that must come after the parse wait
    // 1500 ms.
    platform::regWriteString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Card Swipe Delay", "500");
  }

  // Acts on the swipe window once its modal loop runs; a window still open after 20 s is closed,
  // so no test waits for ever.
  static void OnSwipeWindow(std::function<void(TfrmCreditCardSwipe&)> act) {
    // Queued before the window exists, the call runs only once exec() turns the event loop, when
    // the global pointer has been set.
    QTimer::singleShot(0, [act] {
      if (frmCreditCardSwipe) act(*frmCreditCardSwipe);
    });
    QTimer::singleShot(20000, [] {
      if (frmCreditCardSwipe) frmCreditCardSwipe->reject();
    });
  }
  // Sends real key events, with "\r" as the Return key, so the dialog's event filter handles them
  // as it would a reader's.
  static void Swipe(TfrmCreditCardSwipe& f, const std::string& keys) {
    for (char c : keys) {
      if (c == '\r')
        QTest::keyClick(f.txtCreditCard, Qt::Key_Return);
      else
        QTest::keyClicks(f.txtCreditCard, QString(QChar(c)));
    }
  }

  // Declared first because sim is built from it. The constructor's body, which writes the delay,
  // runs after all three members exist.
  TempPrefix prefix;
  CardDataSim sim{prefix, KEL_SIM_CARD_DATA, kPassword};
  RecordingUi ui;
};

TEST_F(CardDialogTest, ASwipedCardClosesTheWindowAfterTheDelayWithItsFields) {
  Card card;
  QString typed;
  bool waiting = false;
  int interval = 0;
  OnSwipeWindow([&](TfrmCreditCardSwipe& f) {
    EXPECT_EQ(f.txtCreditCard->text(), "-- Swipe Credit Card --");
    Swipe(f, kTrack1 + "\r" + kTrack2 + "\r");
    typed = f.txtCreditCard->text();
    // Read straight after the last key: the timer has started but cannot fire while this callback
    // holds the event loop.
    waiting = f.TimerSwipe->isActive() && f.isVisible();
    interval = f.TimerSwipe->interval();
  });
  ASSERT_TRUE(card.Run("Swipe the customer's card"));
  // Each Return shows up as "|" in the edit, while the track data returned below has no separator.
  EXPECT_EQ(typed, QString::fromStdString(kTrack1 + "|" + kTrack2 + "|"));
  EXPECT_TRUE(waiting) << "the window waits for the swipe delay";
  EXPECT_EQ(interval, 500);
  EXPECT_EQ(card.s[0], kTrack1 + kTrack2);
  // Dropping the first and last characters removes the start mark and the "?", which the parsed
  // tracks do not include.
  EXPECT_EQ(card.s[1], kTrack1.substr(1, kTrack1.size() - 2));
  EXPECT_EQ(card.s[2], kTrack2.substr(1, kTrack2.size() - 2));
  EXPECT_EQ(card.s[3], "");
  EXPECT_EQ(card.s[4], "4111111111111111");
  EXPECT_EQ(card.s[5], "12");
  EXPECT_EQ(card.s[6], "30");
  EXPECT_EQ(card.s[7], "DOE/JOHN");
  EXPECT_EQ(frmCreditCardSwipe, nullptr);
  // One parse, after the delay, of the whole text.
  auto log = sim.log();
  int parses = 0;
  // A position of 0 means the line starts with that text; the comparison adds 1 or 0 to the count.
  for (const auto& l : log) parses += l.rfind("ParseTrackData", 0) == 0;
  EXPECT_EQ(parses, 1) << sim.logText();
}

TEST_F(CardDialogTest, AGiftCardWithoutExpiryClosesWithOKAnotherWaitsForTheExpiry) {
  Card card;
  // No expiry follows the "=", so it is the 499999 prefix that lets the window close by itself.
  OnSwipeWindow([&](TfrmCreditCardSwipe& f) { Swipe(f, ";4999990000000000=?\r"); });
  ASSERT_TRUE(card.Run());
  EXPECT_EQ(card.s[4], "4999990000000000");
  EXPECT_EQ(card.s[5], "");
  EXPECT_EQ(card.s[6], "");

  // Any other card without an expiry stays for the operator, who types it and presses OK (the
  // manual path: no track data).
  Card other;
  OnSwipeWindow([&](TfrmCreditCardSwipe& f) {
    Swipe(f, ";4111111111111111=?\r");
    // By 1500 ms the parse has run and left only the account in the edit. Passing the form as
    // context drops the callback if the window is already gone.
    QTimer::singleShot(1500, &f, [&f] {
      EXPECT_EQ(f.txtCreditCard->text(), "4111111111111111");
      // The "x" is filtered out, which leaves "1230"; Return in this edit then acts as OK.
      QTest::keyClicks(f.txtExpiration, "12x30");
      QTest::keyClick(f.txtExpiration, Qt::Key_Return);
    });
  });
  ASSERT_TRUE(other.Run());
  EXPECT_EQ(other.s[4], "4111111111111111");
  EXPECT_EQ(other.s[5], "12");
  EXPECT_EQ(other.s[6], "30");
  // Pressing OK empties the holder before refilling it, so the swiped track data is gone.
  EXPECT_EQ(other.s[0], "");
  EXPECT_TRUE(ui.messages.empty());
}

// The first parse reports a track error and only sets the flag. The second swipe holds the same
// damaged text, and passes because the flag is now handed to the parser.
TEST_F(CardDialogTest, ADamagedTrackIsParsedAgainIgnoringTrackErrors) {
  Card card;
  OnSwipeWindow([&](TfrmCreditCardSwipe& f) {
    Swipe(f, "%E?\r" + kTrack2 + "\r");
    QTimer::singleShot(1500, &f, [&f] {
      EXPECT_TRUE(f.isVisible());
      EXPECT_TRUE(f.IgnoreTrackErrors());
      // The edit must be empty, or the first key of the new swipe would not start the timer.
      f.txtCreditCard->clear();  // the operator clears the edit and swipes again
      Swipe(f, "%E?\r" + kTrack2 + "\r");
    });
  });
  ASSERT_TRUE(card.Run());
  EXPECT_EQ(card.s[4], "4111111111111111");
  EXPECT_NE(sim.logText().find("ignoreErrorTracks=-1"), std::string::npos) << sim.logText();
}

TEST_F(CardDialogTest, ManualEntryRefusesABadNumberOrExpiryWithTheMessages) {
  const std::string past = [] {
    // A month before the current one, as MMYY.
    std::time_t t = std::chrono::system_clock::to_time_t(platform::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    int month = tm.tm_mon + 1, year = tm.tm_year % 100;
    if (--month == 0) {
      month = 12;
      // Adding 99 modulo 100 steps back one year without going negative: from January of year 26
      // it gives 12 and 25, and from year 00 it gives 99.
      year = (year + 99) % 100;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d", month, year);
    return std::string(text);
  }();
  // One row for each refusal: a number with its last digit altered, month 13, and a well-formed
  // expiry that has passed. The last two use a good number, since the number is checked first.
  struct Row {
    std::string number, expiry, message;
  } rows[] = {
      {"4111111111111112", "1230", "Invalid Credit Card"},
      {"4111111111111111", "1399", "Invalid Expiration"},
      {"4111111111111111", past, "Invalid Expiration - credit card has expired"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number + " " + r.expiry);
    ui.messages.clear();
    Card card;
    OnSwipeWindow([&](TfrmCreditCardSwipe& f) {
      // Setting the text directly sends no key events, so the swipe timer does not start and OK
      // alone decides.
      f.txtCreditCard->setText(QString::fromStdString(r.number));
      f.txtExpiration->setText(QString::fromStdString(r.expiry));
      f.btnOk->click();
      // The click runs the whole check before it returns, so the window's state can be tested at
      // once; Cancel then ends the modal loop.
      EXPECT_TRUE(f.isVisible());
      f.btnCancel->click();
    });
    EXPECT_FALSE(card.Run());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, r.message);
    EXPECT_EQ(ui.messages[0].title, "Credit Card");
    EXPECT_EQ(ui.messages[0].style, platform::kMbOk | platform::kMbIconWarning);
    EXPECT_EQ(card.s[4], "cc") << "cancel leaves the outputs";
  }
  Card card;
  OnSwipeWindow([&](TfrmCreditCardSwipe& f) {
    // Spaces are accepted in a typed number, and it is returned just as typed.
    f.txtCreditCard->setText("4111 1111 1111 1111");
    f.txtExpiration->setText("1230");
    f.btnOk->click();
  });
  ASSERT_TRUE(card.Run());
  EXPECT_EQ(card.s[4], "4111 1111 1111 1111");
  EXPECT_EQ(card.s[5], "12");
  EXPECT_EQ(card.s[6], "30");
  EXPECT_EQ(card.s[1], "");
}

// Typed digits start the timer as a swipe does, so the parse runs on them too. It must neither
// change the text nor close the window, and the timer must not run again.
TEST_F(CardDialogTest, ATypedNumberThatDoesNotParseIsLeftAlone) {
  Card card;
  OnSwipeWindow([&](TfrmCreditCardSwipe& f) {
    Swipe(f, "41111111");
    QTimer::singleShot(1500, &f, [&f] {
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(f.txtCreditCard->text(), "41111111");
      EXPECT_FALSE(f.TimerSwipe->isActive());
      f.reject();
    });
  });
  EXPECT_FALSE(card.Run());
}

TEST_F(CardDialogTest, TheDeviceBaseClassSwipesOnThePC) {
  // Fills in what the base class requires and leaves PromptCardSwipe alone, so the calls below
  // reach the registered PC dialog: a cancel comes back as 3 and a card as 0.
  struct Pad : TPINPad {
    int32_t LoadSettings() override { return 0; }
    int32_t InitPINPad(platform::HWND) override { return 0; }
    int32_t ClosePINPad() override { return 0; }
    int32_t Reset() override { return 0; }
    int32_t GetConfiguredDeviceCapsEx2(int32_t*, std::string*, bool*, bool*, bool*, bool*, bool*,
                                       bool*, bool*, bool*, bool*, bool*, bool*) override {
      return 0;
    }
  } pad;
  RegisterCardDialogs();
  Card card;
  OnSwipeWindow([](TfrmCreditCardSwipe& f) { f.btnCancel->click(); });
  EXPECT_EQ(pad.PromptCardSwipe(&card.s[0], &card.s[1], &card.s[2], &card.s[3], &card.s[4],
                                &card.s[5], &card.s[6], &card.s[7]),
            3);
  OnSwipeWindow([](TfrmCreditCardSwipe& f) { Swipe(f, kTrack2 + "\r"); });
  EXPECT_EQ(pad.PromptCardSwipe(&card.s[0], &card.s[1], &card.s[2], &card.s[3], &card.s[4],
                                &card.s[5], &card.s[6], &card.s[7]),
            0);
  EXPECT_EQ(card.s[4], "4111111111111111");
  // The registration outlives this test, so it is taken back for the tests that follow.
  SetPCCardSwipeDialog(nullptr);
}

TEST(CardTypeDialog, CreditDebitOrACancelWhenClosedWithoutAChoice) {
  struct Row {
    std::function<void(TfrmCardType&)> act;
    int32_t result;
  } rows[] = {
      {[](TfrmCardType& f) { f.btnCredit->click(); }, 1},
      {[](TfrmCardType& f) { f.btnDebit->click(); }, 0},
      {[](TfrmCardType& f) { f.close(); }, kCardTypeCanceled},
  };
  for (const Row& r : rows) {
    // Starts false, so the check below also fails if the callback never found the window.
    bool noneFocused = false;
    QTimer::singleShot(0, [&] {
      if (!frmCardType) return;
      // Taken before the row acts, while the focus is still where the dialog put it on opening.
      noneFocused = !frmCardType->btnCredit->hasFocus() && !frmCardType->btnDebit->hasFocus();
      r.act(*frmCardType);
    });
    QTimer::singleShot(20000, [] {
      if (frmCardType) frmCardType->reject();
    });
    EXPECT_EQ(RunCardTypeDialog(0), r.result);
    EXPECT_TRUE(noneFocused);
    // The wrapper has to clear the pointer on each way out, including a close without a choice.
    EXPECT_EQ(frmCardType, nullptr);
  }
}

}  // namespace
