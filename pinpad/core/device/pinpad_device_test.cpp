// TPINPad: the defaults and the status-window routines, with a real status window offscreen.
#include "pinpad/core/device/pinpad_device.h"

#include <QObject>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/test_helpers/host_command_line.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "platform/process.h"

namespace {

using namespace pinpad;

// The abstract operations answered; everything else is TPINPad's.
class BarePad : public TPINPad {
 public:
  int32_t LoadSettings() override { return 1; }
  int32_t InitPINPad(platform::HWND) override { return 0; }
  int32_t ClosePINPad() override { return 0; }
  int32_t Reset() override { return 0; }
  int32_t GetConfiguredDeviceCapsEx2(int32_t*, std::string*, bool*, bool*, bool*, bool*, bool*,
                                     bool*, bool*, bool*, bool*, bool*, bool*) override {
    return 0;
  }
};

// Calls the optional operations through one table of closures, to show that a device class
// overriding just the abstract ones inherits kFunctionNotSupported for those listed. The closures
// share their output variables, since no result is read back from them. To cover another
// operation, add its lambda to the table.
TEST(DeviceBase, OperationsADeviceLacksAreNotSupported) {
  BarePad pad;
  std::string s;
  int32_t n = 0;
  bool b = false;
  const std::vector<std::function<int32_t()>> calls = {
      [&] { return pad.PromptManualCardData(0, &s, &s, &s, &s, &s, &s, &s, &s); },
      [&] { return pad.PromptDebitPIN("t", "4111", "1.00", &s, &s); },
      [&] { return pad.PromptSignature("t", &s, true); },
      [&] {
        return pad.PromptAll("1.00", true, true, true, &s, &s, &s, &s, &s, &s, &s, &s, &n, &s, &s,
                             "t", &s, &b);
      },
      [&] { return pad.DisplayText("x"); },
      [&] { return pad.ShowLogo(); },
      [&] { return pad.UpdateLogo(); },
      [&] { return pad.SlideShowSetup(); },
      [&] { return pad.NextSlide(std::atomic<bool>{false}); },
      [&] { return pad.LoadFormsToDevice(); },
      [&] { return pad.ShowDeviceImage("f"); },
      [&] { return pad.DownloadFile("d", "f"); },
      [&] { return pad.PromptTip(&n); },
      [&] { return pad.PromptTipEx(1, "1.00", &n); },
      [&] { return pad.PromptFleet("Id", &s); },
      [&] { return pad.PromptCanadianDebitPIN("t2", "1.00", 1, 0, 0, &s, &s, &s, &s, &n); },
      [&] { return pad.CanadianDebitOperation(1, 1, "a", "b"); },
      [&] {
        return pad.GetCanadianDebitDeviceCaps(&n, &s, &b, &b, &b, &b, &b, &b, &b, &b, &b, &b, &b,
                                              &b);
      },
      [&] {
        return pad.GetCanadianDebitResponseValidation(1, "", "", "", "", "", "", "", "", "", "", 0,
                                                      "", "", &s);
      },
      [&] { return pad.GetCanadianDebitMACData("", 0, "", "", "", "", &s); },
      [&] { return pad.GetCanadianDebitSerialNo(&s); },
      [&] { return pad.GetDeviceMID(&s); },
  };
  // The lambdas have no names, so the index identifies a failure. It counts from 0: call 3 is
  // PromptAll.
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i](), kFunctionNotSupported) << "call " << i;
  // Without the PC card-swipe dialog the default swipe ends as that dialog's Cancel.
  EXPECT_EQ(pad.PromptCardSwipe(&s, &s, &s, &s, &s, &s, &s, &s), kFunctionCanceled);
}

// StatusForm stays as the constructor left it, unlike in the tests below. The void routines pass
// simply by returning, and the key queries must answer as if no key were pending.
TEST(DeviceBase, WithoutAStatusWindowTheRoutinesDoNothing) {
  BarePad pad;
  pad.ApplyStayOnTop();
  pad.HideStatusForm();
  pad.ShowStatusText("x");
  pad.ShowCardSwipeStatus();
  pad.ShowSignatureOnStatusForm("0");
  EXPECT_FALSE(pad.StatusFormCancelled());
  EXPECT_FALSE(pad.StatusFormKeyPressed());
  EXPECT_EQ(pad.TakeStatusFormKey(), 0);
  // Starting values that reveal an unwanted write: the last two checks need a failed prompt to
  // leave its output alone, and 7 is neither credit (1) nor debit (0).
  bool yes = true;
  int32_t type = 7;
  EXPECT_EQ(pad.PromptYesNo("?", &yes), kFunctionFailed);
  EXPECT_EQ(pad.PromptDebitOrCredit(&type), kFunctionFailed);
  EXPECT_TRUE(yes);
  EXPECT_EQ(type, 7);
}

// Key 59 (Cancel) counts as cancelled but not as pressed, 8 (Decline) as both, 3 and 10 (Yes and
// OK) as pressed only, and 0 as neither. Both queries run before the take, so they must look at
// the key without consuming it.
TEST(DeviceBase, KeysAreReadByKindAndTakenOnce) {
  BarePad pad;
  TfrmPINPadStatus form;
  pad.StatusForm = &form;
  struct Case {
    int32_t key;
    bool cancelled, pressed;
  } cases[] = {
      {0, false, false}, {59, true, false}, {8, true, true}, {3, false, true}, {10, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    form.KeyCode = c.key;
    EXPECT_EQ(pad.StatusFormCancelled(), c.cancelled);
    EXPECT_EQ(pad.StatusFormKeyPressed(), c.pressed);
    EXPECT_EQ(pad.TakeStatusFormKey(), c.key);
    // The first take has to reset KeyCode, or one press could answer two prompts.
    EXPECT_EQ(pad.TakeStatusFormKey(), 0);
  }
  // The form is declared after the pad and so is destroyed first; clearing the pointer keeps the
  // pad from holding the address of a dead window.
  pad.StatusForm = nullptr;
}

// One pending Cancel separates the calls that belong to a wait already under way from the one that
// starts a new wait. Changing the text must not lose the user's Cancel, while a new layout must
// drop it so that an old press cannot answer the next request.
TEST(DeviceBase, ALayoutClearsAPendingKeyAndStayOnTopLeavesIt) {
  BarePad pad;
  TfrmPINPadStatus form;
  pad.StatusForm = &form;
  form.KeyCode = kKeyCancel;
  pad.ApplyStayOnTop();
  EXPECT_EQ(form.KeyCode, kKeyCancel);
  pad.ShowStatusText("still waiting");
  EXPECT_EQ(form.KeyCode, kKeyCancel);
  pad.ShowCardSwipeStatus();
  EXPECT_EQ(form.KeyCode, 0);
  pad.StatusForm = nullptr;
}

// The form is never shown here, because SetStayOnTop ignores a visible window. The run without the
// switch proves that the flag comes from the command line and not from the form's constructor.
TEST(DeviceBase, StayOnTopFollowsTheHostsCommandLine) {
  for (bool onTop : {false, true}) {
    SCOPED_TRACE(onTop);
    pinpad_test::HostCommandLine line(onTop ? std::vector<std::string>{"host", "/stayontop:1"}
                                            : std::vector<std::string>{"host"});
    BarePad pad;
    TfrmPINPadStatus form;
    pad.StatusForm = &form;
    pad.ShowPINStatus();
    EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    pad.StatusForm = nullptr;
  }
}

// Runs each blocking prompt for real while a timer, served by the prompt's own event processing,
// plays the user. For "yes" the ticks store 59, then 8, each taken and dropped, then click Yes;
// that stores 3 and the prompt returns kSuccess with answer 1.
TEST(DeviceBase, ThePollingPromptsTakeTheirAnswerFromTheWindowAndDropOtherKeys) {
  using F = TfrmPINPadStatus;
  struct Case {
    const char* name;
    std::function<void(TPINPad&)> layout;
    std::vector<int32_t> dropped;  // keys pressed first, which the prompt takes and drops
    QPushButton* F::*answerButton;
    std::function<int32_t(TPINPad&, int32_t&)> prompt;
    int32_t answer;
  } cases[] = {
      {"yes",
       [](TPINPad& p) { p.ShowYesNoStatus("Sure?"); },
       {kKeyCancel, kKeyDecline},
       &F::btnYes,
       [](TPINPad& p, int32_t& a) {
         // Starts at the opposite of the expected answer, as in the "no" case, so a prompt that
         // never writes its output fails the check.
         bool b = false;
         int32_t r = p.PromptYesNo("Sure?", &b);
         a = b;
         return r;
       },
       1},
      {"no",
       [](TPINPad& p) { p.ShowYesNoStatus("Sure?"); },
       {},
       &F::btnNo,
       [](TPINPad& p, int32_t& a) {
         bool b = true;
         int32_t r = p.PromptYesNo("Sure?", &b);
         a = b;
         return r;
       },
       0},
      {"credit",
       [](TPINPad& p) { p.ShowDebitOrCreditStatus(); },
       {kKeyYes},
       &F::btnCredit,
       [](TPINPad& p, int32_t& a) { return p.PromptDebitOrCredit(&a); },
       1},
      {"debit",
       [](TPINPad& p) { p.ShowDebitOrCreditStatus(); },
       {kKeyRetry},
       &F::btnDebit,
       [](TPINPad& p, int32_t& a) { return p.PromptDebitOrCredit(&a); },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BarePad pad;
    TfrmPINPadStatus form;
    pad.StatusForm = &form;
    // The layout comes first because the buttons are created disabled, and click() on a disabled
    // button does nothing. The form must then be visible, since a prompt fails once its window is
    // hidden.
    c.layout(pad);
    form.show();
    QObject context;
    std::size_t pressed = 0;
    bool answered = false;
    // The next key only once the prompt has taken the last one.
    auto* timer = new QTimer(&context);
    QObject::connect(timer, &QTimer::timeout, [&] {
      // KeyCode holds a single key, so storing the next one before the prompt took the last would
      // overwrite it and leave that key untested.
      if (form.KeyCode != 0 || answered) return;
      if (pressed < c.dropped.size()) {
        form.KeyCode = c.dropped[pressed++];
      } else {
        // Stops later ticks from clicking again. The click stores its key and then closes the
        // window, so the prompt has to honour the key although the window is already hidden.
        answered = true;
        (form.*c.answerButton)->click();
      }
    });
    timer->start(20);
    // Neither 0 nor 1, so a missing answer cannot match either expected value.
    int32_t answer = -1;
    EXPECT_EQ(c.prompt(pad, answer), kSuccess);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(pressed, c.dropped.size());
    pad.StatusForm = nullptr;
  }
}

TEST(DeviceBase, APollingPromptEndsWithFourWhenTheWindowIsHidden) {
  BarePad pad;
  TfrmPINPadStatus form;
  pad.StatusForm = &form;
  pad.ShowYesNoStatus("Sure?");
  form.show();
  QObject context;
  // The condition holds at once, but the hide still has to wait for the prompt to process events.
  // No key is stored, so the hidden window alone ends the wait, and the caller's value stays true.
  pinpad_test::actWhen(
      &context, [] { return true; }, [&] { form.hide(); });
  bool yes = true;
  EXPECT_EQ(pad.PromptYesNo("Sure?", &yes), kFunctionFailed);
  EXPECT_TRUE(yes);
  pad.StatusForm = nullptr;
}

}  // namespace
