// The generic driver functions: one device operation per modal status window, offscreen, against
// a recording device.
#include "pinpad/core/drivers/generic_driver.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "pinpad/core/test_helpers/generic_driver_fixture.h"

namespace {

using namespace pinpad;
using pinpad_test::actWhen;
using pinpad_test::GenericDriverTest;
using pinpad_test::PadOnPort;
using pinpad_test::RecordingPad;
using pinpad_test::SerialTestPad;
using pinpad_test::shownStatusWindow;
using pinpad_test::statusWindowsAlive;
using platform::HWND;

// Each case calls one function, then compares the call the device recorded, the window it saw
// around itself, and the outputs that came back. The recorder writes a call as the operation's
// name followed by its arguments joined with "|", so a swapped or lost argument shows up as a
// different text.
TEST_F(GenericDriverTest, EveryFunctionRunsItsOperationWithItsArgumentsInsideItsWindow) {
  std::string s[8];
  int32_t n = -1;
  bool f[14] = {};
  const std::string cc = "4111111111111111", key = "SECRETKEY";
  // The lambdas capture the variables above by reference, so call fills exactly what outputs
  // checks afterwards. To cover another function, add a case with the same five parts.
  struct Case {
    const char* name;
    std::function<int32_t()> call;
    std::string operation;
    std::string caption;  // of the window's layout; "" for the busy layout (no width)
    std::function<void()> outputs;
  } cases[] = {
      {"Init", [&] { return GENERIC_Init(0); }, "InitPINPad 0", "Initializing", [] {}},
      {"GetConfiguredDeviceCaps",
       [&] {
         return GENERIC_GetConfiguredDeviceCaps(&n, &s[0], &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                                                &f[6], &f[7], &f[8], &f[9], &f[10]);
       },
       "GetConfiguredDeviceCapsEx2", "",
       [&] {
         // The flags follow the order of the parameters, which the driver table fills as DebitPIN,
         // CardSwipe and so on up to PromptManualCardData. So f[1] is CardSwipe, f[10] is
         // PromptManualCardData and f[0] is DebitPIN.
         EXPECT_EQ(n, kVeriFoneMx870);
         EXPECT_EQ(s[0], "Recording Pad");
         EXPECT_TRUE(f[1]);
         EXPECT_TRUE(f[10]);
         EXPECT_FALSE(f[0]);
       }},
      {"CardSwipe",
       [&] { return GENERIC_CardSwipe(0, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]); },
       "PromptCardSwipe", "Swipe Card",
       [&] {
         EXPECT_EQ(std::vector<std::string>(s, s + 8),
                   (std::vector<std::string>{"TD", "T1", "T2", "T3", "4111", "12", "30", "DOE/J"}));
       }},
      {"PromptManualCardData",
       [&] {
         return GENERIC_PromptManualCardData(0, 2, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6],
                                             &s[7]);
       },
       "PromptManualCardData 2", "Enter Card Data", [&] { EXPECT_EQ(s[7], "DOE/J"); }},
      {"PromptDebitPIN",
       [&] {
         // The window handle, 0 here, is not part of the recorded text: the wrapper uses it for
         // the window, and the device gets only title, card number and amount.
         return GENERIC_PromptDebitPIN(0, "Please enter your PIN", cc, "12.50", &s[0], &s[1]);
       },
       "PromptDebitPIN Please enter your PIN|4111111111111111|12.50", "Debit PIN",
       [&] {
         EXPECT_EQ(s[0], "PINBLOCK");
         EXPECT_EQ(s[1], "PINKEY");
       }},
      {"PromptSignature", [&] { return GENERIC_PromptSignature(0, "Sign here", &s[0], false); },
       "PromptSignature Sign here|0", "Signature Entry",
       [&] { EXPECT_EQ(s[0], "C:\\Temp\\Signature.bmp"); }},
      {"ShowLogo", [&] { return GENERIC_ShowLogo(0); }, "ShowLogo", "", [] {}},
      {"LoadForms", [&] { return GENERIC_LoadForms(0); }, "LoadFormsToDevice", "Loading", [] {}},
      {"LoadFile", [&] { return GENERIC_LoadFile(0, "C:\\Slides", "Slide1.jpg"); },
       "DownloadFile C:\\Slides|Slide1.jpg", "Loading", [] {}},
      {"PromptCanadianDebitPIN",
       [&] {
         return GENERIC_PromptCanadianDebitPIN(0, "T2DATA", "9.99", 2, 3, 1, &s[0], &s[1], &s[2],
                                               &s[3], &n);
       },
       "PromptCanadianDebitPIN T2DATA|9.99|2|3|1", "Debit PIN",
       [&] {
         EXPECT_EQ(std::vector<std::string>(s, s + 4),
                   (std::vector<std::string>{"PB", "MB", "CHQ", "SN"}));
         EXPECT_EQ(n, 5);
       }},
      {"CanadianDebitOperation printer down",
       [&] { return GENERIC_CanadianDebitOperation(0, 3, 1, "A", "B"); },
       "CanadianDebitOperation 3|1|A|B", "Printer Down", [] {}},
      {"CanadianDebitOperation", [&] { return GENERIC_CanadianDebitOperation(0, 1, 2, "A", "B"); },
       "CanadianDebitOperation 1|2|A|B", "", [] {}},
      {"GetCanadianDebitDeviceCaps",
       [&] {
         return GENERIC_GetCanadianDebitDeviceCaps(&n, &s[0], &f[0], &f[1], &f[2], &f[3], &f[4],
                                                   &f[5], &f[6], &f[7], &f[8], &f[9], &f[10],
                                                   &f[11]);
       },
       "GetCanadianDebitDeviceCaps", "",
       [&] {
         // Here the flags are in the order of the Canadian capabilities: f[1] is Swipe, f[6]
         // MACData and f[7] GetMID, while f[8] and f[11] are the first and last of the four Future
         // fields.
         EXPECT_EQ(n, kVeriFoneVx810);
         EXPECT_TRUE(f[1] && f[6] && f[7]);
         EXPECT_FALSE(f[8] || f[11]);
       }},
      {"GetCanadianDebitResponseValidation",
       [&] {
         return GENERIC_GetCanadianDebitResponseValidation(0, 1, "MB", "MSG", key, "MAC", "00",
                                                           "001", "10.00", "MID1", "0101", "1200",
                                                           2, "APP", "SEQ", &s[0]);
       },
       "GetCanadianDebitResponseValidation "
       "1|MB|MSG|SECRETKEY|MAC|00|001|10.00|MID1|0101|1200|2|APP|SEQ",
       "", [&] { EXPECT_EQ(s[0], "00"); }},
      {"GetCanadianDebitMACData",
       [&] {
         return GENERIC_GetCanadianDebitMACData(0, "MID1", 4, "5.00", "CHQ", "SEQ", "T2DATA",
                                                &s[0]);
       },
       "GetCanadianDebitMACData MID1|4|5.00|CHQ|SEQ|T2DATA", "",
       [&] { EXPECT_EQ(s[0], "MACDATA"); }},
      {"CanadianGetDeviceMID", [&] { return GENERIC_CanadianGetDeviceMID(0, &s[0]); },
       "GetDeviceMID", "", [&] { EXPECT_EQ(s[0], "MID42"); }},
      {"GetCanadianDebitSerialNo", [&] { return GENERIC_GetCanadianDebitSerialNo(0, &s[0]); },
       "GetCanadianDebitSerialNo", "", [&] { EXPECT_EQ(s[0], "SERIAL9"); }},
      {"PromptTip", [&] { return GENERIC_PromptTip(0, &n); }, "PromptTip", "Tip",
       [&] { EXPECT_EQ(n, 250); }},
      {"PromptTipEx", [&] { return GENERIC_PromptTipEx(0, 2, "20.00", &n); }, "PromptTipEx 2|20.00",
       "Tip", [&] { EXPECT_EQ(n, 175); }},
      {"Fleet", [&] { return GENERIC_Fleet(0, 1, &s[0]); }, "PromptFleet Odometer", "Odometer",
       [&] { EXPECT_EQ(s[0], "123456"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes sure that an object exists before the call, since functions such as GENERIC_ShowLogo
    // throw when there is none.
    recording();
    // Strings and the number are cleared for each case, so a check cannot pass on a value left by
    // the case before. The flags in f keep their values from case to case.
    for (auto& t : s) t.clear();
    n = -1;
    EXPECT_EQ(c.call(), kSuccess);
    // Fetched after the call, so that the checks read the object the call has left in place.
    RecordingPad& pad = recording();
    // Stops the test here if nothing was recorded, because back() on an empty vector is undefined.
    ASSERT_FALSE(pad.calls.empty());
    EXPECT_EQ(pad.calls.back(), c.operation);
    // The device noted these values while its operation was running. They cannot be checked from
    // here, as the window is gone by the time the call returns.
    EXPECT_TRUE(pad.seen.statusWindow);
    EXPECT_TRUE(pad.seen.isRequestWindow);
    EXPECT_TRUE(pad.seen.shown);  // inside the modal loop, after the window was shown
    // The busy layout is recognised by its width of 0 and has no caption to compare. One function
    // can use both kinds: CanadianDebitOperation shows "Printer Down" for operation 3 and the busy
    // layout for operation 1.
    if (c.caption.empty()) {
      EXPECT_EQ(pad.seen.width, 0);
    } else {
      EXPECT_EQ(pad.seen.caption, c.caption);
    }
    c.outputs();
    expectNoStatusWindow();
  }
  EXPECT_EQ(created, 1);  // made once, by the first function that makes a missing object
}

TEST_F(GenericDriverTest, DisplayTextRunsWithoutWindowAndMakesTheObject) {
  // Any value will do as the handle, because no window is opened for it. The device must see it
  // unchanged during the operation.
  const HWND before = Library().ApplicationWindow = 0x4242;
  EXPECT_EQ(GENERIC_DisplayText(0, "<B>Hello</B>"), kSuccess);
  EXPECT_EQ(created, 1);
  RecordingPad& pad = recording();
  // The markup reaches the device as it was given; the wrapper neither strips nor interprets it.
  EXPECT_EQ(pad.calls, std::vector<std::string>{"DisplayText <B>Hello</B>"});
  EXPECT_FALSE(pad.seen.statusWindow);
  EXPECT_EQ(pad.seen.applicationWindow, before);
  EXPECT_EQ(statusWindowsAlive(), 0);
}

TEST_F(GenericDriverTest, FunctionsThatDoNotMakeTheObjectFailWithoutOne) {
  std::string s;
  // A missing object is reported by an exception here and not by a result code, so a caller that
  // skips Init has to be ready for KeystrelError. GENERIC_DisplayText, in contrast, makes the
  // object itself.
  EXPECT_THROW(GENERIC_ShowLogo(0), KeystrelError);
  EXPECT_THROW(GENERIC_CardSwipe(0, &s, &s, &s, &s, &s, &s, &s, &s), KeystrelError);
  EXPECT_EQ(created, 0);
  expectNoStatusWindow();
  EXPECT_EQ(GENERIC_Fleet(0, 4, &s), kFunctionFailed);  // no such prompt: no window, no object
  EXPECT_EQ(created, 0);
}

TEST_F(GenericDriverTest, AFailingOperationGivesFourAndTheWindowStillGoes) {
  // The device throws from inside the modal window. The exception must not reach the caller: it
  // becomes kFunctionFailed, the window is removed and the object stays usable for the next call.
  recording().throwInShowLogo = true;
  EXPECT_EQ(GENERIC_ShowLogo(0), kFunctionFailed);
  expectNoStatusWindow();
  EXPECT_NE(Library().CurrentPINPad, nullptr);
}

// Takes the request of every status window away and closes the window instead: a window closed
// before its operation runs.
class CloseBeforeTheRequest : public QObject {
 public:
  // Installed on the application, the filter sees events before their targets do, and so it also
  // covers status windows that do not exist yet when this object is made.
  CloseBeforeTheRequest() { qApp->installEventFilter(this); }
  ~CloseBeforeTheRequest() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* target, QEvent* e) override {
    // Everything except the request passes through untouched, or the windows could neither be
    // painted nor closed.
    if (e->type() != TfrmPINPadStatus::RequestEventType()) return false;
    // reject() ends the modal loop, so the function under test returns instead of waiting for an
    // operation that will not start.
    if (auto* form = qobject_cast<TfrmPINPadStatus*>(target)) form->reject();
    // Returning true swallows the event, so the window never receives its request and the device
    // is not called.
    return true;
  }
};

TEST_F(GenericDriverTest, AWindowClosedBeforeItsOperationRunsGivesFourOrSevenForInit) {
  CloseBeforeTheRequest closer;
  // The result depends on the function: an Init that never ran counts as a failed initialisation,
  // while the other functions below return kFunctionFailed.
  EXPECT_EQ(GENERIC_Init(0), kDeviceInitializationError);
  expectNoStatusWindow();
  EXPECT_EQ(Library().CurrentPINPad, nullptr);  // a failed initialisation drops the object
  std::string mid = "old";
  EXPECT_EQ(GENERIC_CanadianGetDeviceMID(0, &mid), kFunctionFailed);
  int32_t tip = 7;
  EXPECT_EQ(GENERIC_PromptTip(0, &tip), kFunctionFailed);
  EXPECT_EQ(GENERIC_ShowLogo(0), kFunctionFailed);
  expectNoStatusWindow();
  // None of the four calls reached the device, so the failures above come from the closed windows
  // and not from an answer of the pad.
  EXPECT_TRUE(recording().calls.empty());
}

// --- Init and Close --------------------------------------------------------------------------

TEST_F(GenericDriverTest, AFailedInitDestroysTheObjectSoTheNextInitStartsAfresh) {
  // The setting belongs to this one object. When Init fails, the object is destroyed and the
  // setting goes with it, so the next Init gets a new object that succeeds without a reset here.
  recording().initResult = kDeviceInitializationError;
  EXPECT_EQ(GENERIC_Init(0), kDeviceInitializationError);
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
  expectNoStatusWindow();
  EXPECT_EQ(GENERIC_Init(0), kSuccess);
  // One object came from recording() and one from the second Init. Keystrel2Init would have kept
  // the first, and the count would be 1.
  EXPECT_EQ(created, 2);
  EXPECT_NE(Library().CurrentPINPad, nullptr);
}

TEST_F(GenericDriverTest, CloseAlwaysDestroysTheObjectAndClearsTheFlag) {
  Library().DeviceInitialized = true;
  EXPECT_EQ(GENERIC_Close(0), kSuccess);  // no object: nothing to close
  // With no object the function returns early and does not touch the flag.
  EXPECT_TRUE(Library().DeviceInitialized);
  EXPECT_EQ(created, 0);

  // Success and failure take the same path: the device's own code is returned, but the object and
  // the flag are gone either way. After a failed close there is nothing left to retry on.
  for (int32_t closeResult : {0, 4}) {
    SCOPED_TRACE(closeResult);
    recording().closeResult = closeResult;
    // Taken out of the object beforehand, because GENERIC_Close destroys it. Calling recording()
    // afterwards would give a new object with an empty record.
    auto journal = recording().journal;
    Library().DeviceInitialized = true;
    EXPECT_EQ(GENERIC_Close(0), closeResult);
    // Just one entry, even in the second pass, since each pass starts with an object of its own.
    EXPECT_EQ(*journal, std::vector<std::string>{"ClosePINPad"});
    EXPECT_EQ(Library().CurrentPINPad, nullptr);
    EXPECT_FALSE(Library().DeviceInitialized);
    expectNoStatusWindow();
  }
}

// --- The application window ------------------------------------------------------------------

TEST_F(GenericDriverTest, TheCallersWindowOwnsTheRequestByTheWindowRule) {
  QWidget caller, previous;
  const HWND callerHandle = platform::handleOf(&caller),
             previousHandle = platform::handleOf(&previous);
  std::string s;
  int32_t n = 0;
  bool b = false;
  // This function takes no window handle, which makes it the "none" case. The flags all go to the
  // same variable because only the windows matter in this test.
  const auto caps = [&] {
    return GENERIC_GetConfiguredDeviceCaps(&n, &s, &b, &b, &b, &b, &b, &b, &b, &b, &b, &b, &b);
  };
  struct Case {
    const char* name;
    bool ignoreHandle;
    std::function<int32_t()> call;
    // during is the application window the device sees while it works, after is what the call
    // leaves behind. With a valid caller the two are caller and previous: the caller's window is
    // used for the operation and the old one is put back. GENERIC_CanadianGetDeviceMID with handle
    // 0 uses the previous window and leaves 0.
    HWND during, after;
  } cases[] = {
      {"rule", false, [&] { return GENERIC_ShowLogo(callerHandle); }, callerHandle, previousHandle},
      {"rule, setting ignores the caller", true, [&] { return GENERIC_ShowLogo(callerHandle); },
       previousHandle, previousHandle},
      {"rule, no valid window", false, [&] { return GENERIC_ShowLogo(0x7777); }, previousHandle,
       previousHandle},
      {"rule or none", false, [&] { return GENERIC_CanadianGetDeviceMID(callerHandle, &s); },
       callerHandle, previousHandle},
      {"rule or none, rule not applied", false, [&] { return GENERIC_CanadianGetDeviceMID(0, &s); },
       previousHandle, 0},
      {"none", false, caps, 0, previousHandle},
  };
  recording();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written in every pass, also as 0, so that the one case that sets it to 1 does not affect
    // those after it.
    ASSERT_EQ(platform::regWriteDword(HKEY_LOCAL_MACHINE, kProductKey,
                                      "IgnoreLibraryHandleParameter", c.ignoreHandle ? 1 : 0),
              ERROR_SUCCESS);
    // Restored for each case, because one of them leaves 0 behind and the next would start without
    // a previous window.
    Library().ApplicationWindow = previousHandle;
    EXPECT_EQ(c.call(), kSuccess);
    RecordingPad& pad = recording();
    EXPECT_EQ(pad.seen.applicationWindow, c.during);
    // The handle alone is not enough: the status window must also be owned by the widget behind
    // it, or it would not be modal to the right window.
    EXPECT_EQ(pad.seen.owner, platform::widgetOf(c.during));
    EXPECT_EQ(Library().ApplicationWindow, c.after);
    expectNoStatusWindow();
  }
}

// --- Answers on the PC -----------------------------------------------------------------------

TEST_F(GenericDriverTest, YesNoAndDebitOrCreditAreAnsweredInTheWindow) {
  recording();
  QObject context;
  // Escape does nothing on the yes/no window (it has no Cancel); then No answers.
  bool escaped = false;
  actWhen(
      &context, [] { return shownStatusWindow() != nullptr; },
      [&] {
        TfrmPINPadStatus* form = shownStatusWindow();
        // Sent directly to the form with sendEvent, which returns only after the event has been
        // handled, so the next line can already judge its effect.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form, &escape);
        // A window that is still visible with KeyCode at 0 has taken no answer from the key.
        escaped = form->isVisible() && form->KeyCode == 0;
        form->btnNo->click();
      });
  // Starts as true, so that the false checked below can only have come from the No button.
  bool yes = true;
  EXPECT_EQ(GENERIC_PromptYesNo(0, "Cash back?", &yes), kSuccess);
  EXPECT_TRUE(escaped);
  EXPECT_FALSE(yes);
  expectNoStatusWindow();

  // Armed after the first window has gone; otherwise this action could find the yes/no window and
  // click a button meant for the other question.
  actWhen(
      &context, [] { return shownStatusWindow() != nullptr; },
      [] { shownStatusWindow()->btnCredit->click(); });
  // Starts outside the expected result, so the 1 for Credit must have been written by the call.
  int32_t cardType = -1;
  EXPECT_EQ(GENERIC_PromptDebitOrCredit(0, &cardType), kSuccess);
  EXPECT_EQ(cardType, 1);
  expectNoStatusWindow();
}

// --- Second generation -----------------------------------------------------------------------

}  // namespace
