// The generic status window offscreen: layouts, buttons and key codes, the picture.
#include "pinpad/core/device/pinpad_status_form.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

#include "testing/temp_prefix.h"

namespace {

using pinpad::TfrmPINPadStatus;

// Both helpers return std::string because gtest prints it readably when a comparison fails, which
// a QString may not be.
std::string text(QLabel* label) { return label->text().toStdString(); }
std::string caption(QWidget* w) { return w->windowTitle().toStdString(); }

// One row of the layout table. The buttons are pointers to members, so a row can name them before
// a form exists and the loop applies them to the form it has just built.
struct LayoutCase {
  const char* name;
  std::function<void(TfrmPINPadStatus&)> layout;
  int width, height;
  std::string status, caption;
  std::vector<QPushButton * TfrmPINPadStatus::*> enabled;   // shown and enabled
  std::vector<QPushButton * TfrmPINPadStatus::*> disabled;  // shown, disabled
};

TEST(StatusWindow, LayoutsGiveTheirSizesTextsAndButtons) {
  using F = TfrmPINPadStatus;
  // A row passes only if its two button lists together name each button the layout shows. A layout
  // without buttons, such as the signature without its picture, leaves both lists empty.
  const LayoutCase cases[] = {
      {"initializing",
       [](F& f) { f.LayoutInitializing("VeriFone Mx 850"); },
       385,
       87,
       "Initializing VeriFone Mx 850...",
       "Initializing",
       {},
       {&F::btnCancel}},
      {"loading forms",
       [](F& f) { f.LayoutLoadingForms(); },
       385,
       87,
       "Loading forms to device...",
       "Loading",
       {},
       {&F::btnCancel}},
      {"loading image",
       [](F& f) { f.LayoutLoadingImage(); },
       385,
       87,
       "Loading image to device...",
       "Loading",
       {},
       {&F::btnCancel}},
      {"card swipe",
       [](F& f) { f.LayoutCardSwipe(); },
       385,
       87,
       "Waiting for card swipe...",
       "Swipe Card",
       {&F::btnCancel},
       {}},
      {"manual entry",
       [](F& f) { f.LayoutManualEntry(); },
       385,
       87,
       "Waiting for manual card input...",
       "Enter Card Data",
       {&F::btnCancel},
       {}},
      {"PIN",
       [](F& f) { f.LayoutPIN(); },
       385,
       87,
       "Waiting for PIN entry...",
       "Debit PIN",
       {&F::btnCancel},
       {}},
      {"debit or credit",
       [](F& f) { f.LayoutDebitOrCredit(); },
       385,
       87,
       "Credit or Debit?",
       "Select Transaction Type",
       {&F::btnCredit, &F::btnDebit},
       {}},
      {"yes/no",
       [](F& f) { f.LayoutYesNo("Cash back?"); },
       381,
       198,
       "",
       "User prompt",
       {&F::btnYes, &F::btnNo},
       {}},
      {"signature with picture",
       [](F& f) { f.LayoutSignature("Please sign", true); },
       385,
       274,
       "Please sign",
       "Signature Entry",
       {&F::btnDecline},
       {&F::btnAccept, &F::btnRetry}},
      {"signature",
       [](F& f) { f.LayoutSignature("Please sign", false); },
       385,
       90,
       "Please sign",
       "Signature Entry",
       {},
       {}},
      {"printer down",
       [](F& f) { f.LayoutPrinterDown(); },
       385,
       87,
       "Proceed without printing receipt?",
       "Printer Down",
       {},
       {&F::btnCancel}},
      {"tip",
       [](F& f) { f.LayoutTip(); },
       385,
       87,
       "Waiting for Tip...",
       "Tip",
       {&F::btnCancel},
       {}},
      {"fleet",
       [](F& f) {
         // The prompt has to be set before the layout runs, which builds both texts from it:
         // "Odometer" becomes the caption and, within "Waiting for Odometer...", the status.
         f.FleetPrompt = "Odometer";
         f.LayoutFleet();
       },
       385,
       87,
       "Waiting for Odometer...",
       "Odometer",
       {&F::btnCancel},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh form for each row keeps buttons and sizes of one layout from carrying over into the
    // next.
    TfrmPINPadStatus form;
    // Checked before the layout runs, so the later caption check proves that the layout itself
    // changed it.
    EXPECT_EQ(caption(&form), "PINPad Status");
    c.layout(form);
    EXPECT_EQ(form.width(), c.width);
    EXPECT_EQ(form.height(), c.height);
    EXPECT_EQ(text(form.lblStatus), c.status);
    EXPECT_EQ(caption(&form), c.caption);
    // Qt reports a child as visible only while its window is shown, so the button checks have to
    // come after this.
    form.show();
    for (auto b : c.enabled) {
      EXPECT_TRUE((form.*b)->isVisible()) << (form.*b)->text().toStdString();
      EXPECT_TRUE((form.*b)->isEnabled()) << (form.*b)->text().toStdString();
    }
    for (auto b : c.disabled) {
      EXPECT_TRUE((form.*b)->isVisible()) << (form.*b)->text().toStdString();
      EXPECT_FALSE((form.*b)->isEnabled()) << (form.*b)->text().toStdString();
    }
    // The lists alone would not notice an extra button, so the visible ones are counted too: the
    // signature with its picture expects 1 enabled + 2 disabled = 3, the yes/no question 2.
    int shownButtons = 0;
    for (auto* b : form.findChildren<QPushButton*>()) shownButtons += b->isVisible();
    EXPECT_EQ(shownButtons, static_cast<int>(c.enabled.size() + c.disabled.size()));
    form.hide();
  }
}

TEST(StatusWindow, TheYesNoLayoutShowsTheQuestionAboveItsButtons) {
  TfrmPINPadStatus form;
  form.LayoutYesNo("Is the amount right?");
  form.show();
  EXPECT_EQ(form.MemoText->toPlainText().toStdString(), "Is the amount right?");
  EXPECT_TRUE(form.MemoText->isReadOnly());
  // The question starts at 21 and the buttons at 152, which puts them below it.
  EXPECT_EQ(form.MemoText->y(), 21);
  EXPECT_EQ(form.btnYes->y(), 21 + 121 + 10);
  // The question has its own text box here, so the status panel must not show beside it; the table
  // above likewise expects an empty status text.
  EXPECT_FALSE(form.panelStatus->isVisible());
}

TEST(StatusWindow, TheBusyLayoutShowsNothing) {
  TfrmPINPadStatus form;
  form.LayoutBusy();
  EXPECT_EQ(form.width(), 0);
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  // overrideCursor() is null when no override is set. Falling back to the arrow turns that case
  // into a failed comparison instead of a null dereference.
  EXPECT_EQ(
      QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
      Qt::WaitCursor);
}

// The override cursor belongs to the whole application, so a form that left it behind would affect
// every later window. The inner scope destroys the form before the last check.
TEST(StatusWindow, TheBusyCursorLastsAsLongAsTheWindow) {
  {
    TfrmPINPadStatus form;
    form.LayoutPIN();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    form.LayoutTip();  // a second busy layout does not stack a second cursor
  }
  // Qt keeps override cursors on a stack. Had the second layout pushed another one, removing a
  // single cursor would leave the other to be found here.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Clicks each button on a fresh form with no layout applied, so the key codes are shown to belong
// to the buttons and not to a layout.
TEST(StatusWindow, EveryButtonStoresItsKeyAndAllButRetryClose) {
  using F = TfrmPINPadStatus;
  struct Case {
    QPushButton* F::*button;
    int32_t key;
    bool closes;
  } cases[] = {
      {&F::btnCancel, 59, true}, {&F::btnCredit, 5, true},  {&F::btnDebit, 6, true},
      {&F::btnDecline, 8, true}, {&F::btnAccept, 10, true}, {&F::btnYes, 3, true},
      {&F::btnNo, 4, true},      {&F::btnRetry, 7, false},
  };
  for (const auto& c : cases) {
    TfrmPINPadStatus form;
    QPushButton* button = form.*c.button;
    SCOPED_TRACE(button->text().toStdString());
    // click() does nothing on a disabled button, and no layout has enabled or shown this one.
    button->setEnabled(true);
    button->show();
    form.show();
    button->click();
    EXPECT_EQ(form.KeyCode, c.key);
    EXPECT_EQ(form.isVisible(), !c.closes);
    if (c.closes) {
      // The dialog result is 2 for Accept and Yes as well as for Cancel, so a caller can tell the
      // buttons apart only by KeyCode.
      EXPECT_EQ(form.result(), 2);
    }
  }
}

// The card swipe layout enables Cancel, so finding it disabled afterwards is the effect of the
// click.
TEST(StatusWindow, CancelDisablesItself) {
  TfrmPINPadStatus form;
  form.LayoutCardSwipe();
  form.show();
  form.btnCancel->click();
  EXPECT_FALSE(form.btnCancel->isEnabled());
  EXPECT_EQ(form.KeyCode, pinpad::kKeyCancel);
}

// Covers Cancel not shown, shown but disabled, and enabled. A plain QDialog rejects itself on
// Escape, so the first two cases also prove that this default does not close the window.
TEST(StatusWindow, EscapeIsCancelOnlyWhileCancelCanBePressed) {
  auto escape = [](QWidget& w) {
    // sendEvent delivers the key before it returns and does not take ownership, so the event can
    // live on the stack and the checks can follow without an event loop.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
  };
  {
    TfrmPINPadStatus form;
    form.LayoutYesNo("Continue?");
    form.show();
    escape(form);
    EXPECT_EQ(form.KeyCode, 0);
    EXPECT_TRUE(form.isVisible());
  }
  {
    TfrmPINPadStatus form;
    form.LayoutInitializing("Pad");  // Cancel shown but disabled
    form.show();
    escape(form);
    EXPECT_EQ(form.KeyCode, 0);
    EXPECT_TRUE(form.isVisible());
  }
  {
    TfrmPINPadStatus form;
    form.LayoutCardSwipe();
    form.show();
    escape(form);
    EXPECT_EQ(form.KeyCode, pinpad::kKeyCancel);
    EXPECT_FALSE(form.isVisible());
  }
}

TEST(StatusWindow, TheSignaturePictureEnablesOkAndRetryAndRetryClearsIt) {
  testing_support::TempPrefix prefix;
  // The 40 by 20 size is compared with the pixmap's below, to show that this very picture was
  // loaded unscaled.
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  prefix.writeFile("C:\\Users\\Temp\\Signature.bmp", "");
  ASSERT_TRUE(image.save(
      QString::fromStdString(prefix.host("C:\\Users\\Temp\\Signature.bmp").string()), "BMP"));

  TfrmPINPadStatus form;
  form.LayoutSignature("Sign", true);
  form.show();
  // The form is given the Windows path, while the image was saved at the host path that the prefix
  // maps it to.
  form.ShowSignaturePicture("C:\\Users\\Temp\\Signature.bmp");
  EXPECT_TRUE(form.btnAccept->isEnabled());
  EXPECT_TRUE(form.btnRetry->isEnabled());
  EXPECT_EQ(form.imageSignature->pixmap().size(), QSize(40, 20));

  form.btnRetry->click();
  EXPECT_EQ(form.KeyCode, pinpad::kKeyRetry);
  // Retry drops the old picture but keeps the window open, ready for the next capture.
  EXPECT_TRUE(form.imageSignature->pixmap().isNull());
  EXPECT_TRUE(form.isVisible());

  // With "0" in place of a picture path, OK and Retry must both end up disabled, so the operator
  // cannot accept a signature that is not there.
  form.ShowSignaturePicture("0");
  EXPECT_FALSE(form.btnAccept->isEnabled());
  EXPECT_FALSE(form.btnRetry->isEnabled());
}

}  // namespace
