// The second-generation bridge, and the generic driver functions through the serial link against
// the pad simulator.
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

// The bridge keeps one device object across a failed Init: the second call reaches the same
// object, so created stays 1. GENERIC_Init differs here, as it destroys the object when the device
// refuses. DeviceInitialized follows the device's answer, not the mere fact that Init was called.
TEST_F(GenericDriverTest, SecondGenerationInitAndCloseKeepTheLibraryStateAsTheDeviceAnswers) {
  recording().initResult = kDeviceInitializationError;
  EXPECT_EQ(Keystrel2Init(), kDeviceInitializationError);
  EXPECT_FALSE(Library().DeviceInitialized);
  ASSERT_NE(Library().CurrentPINPad, nullptr);  // kept
  recording().initResult = kSuccess;
  EXPECT_EQ(Keystrel2Init(), kSuccess);
  EXPECT_TRUE(Library().DeviceInitialized);
  EXPECT_EQ(recording().calls, (std::vector<std::string>{"InitPINPad 0", "InitPINPad 0"}));
  EXPECT_EQ(created, 1);

  // A close that the device refuses changes nothing: flag and object both survive, so the caller
  // can try again. Only the kSuccess further down clears them.
  recording().closeResult = kFunctionFailed;
  EXPECT_EQ(Keystrel2Close(), kFunctionFailed);
  EXPECT_TRUE(Library().DeviceInitialized);
  ASSERT_NE(Library().CurrentPINPad, nullptr);
  recording().closeResult = kSuccess;
  EXPECT_EQ(Keystrel2Close(), kSuccess);
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(Library().CurrentPINPad, nullptr);

  // With the flag set and no object, Keystrel2Close reports success and still clears the flag.
  // GENERIC_Close in the same state leaves the flag as it was.
  Library().DeviceInitialized = true;
  EXPECT_EQ(Keystrel2Close(), kSuccess);  // no object
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(GenericDriverTest, SecondGenerationYesNoAsksThePadOrThePC) {
  bool yes = false;
  recording().yesNoCapability = true;
  EXPECT_EQ(Keystrel2PromptYesNo("Sure?", &yes), kSuccess);
  EXPECT_TRUE(yes);
  EXPECT_EQ(recording().calls.back(), "PromptYesNo Sure?");
  // With the capability off, the same call opens a status window on the PC, and each case below
  // answers that window in a different way.
  recording().yesNoCapability = false;

  QWidget caller, other;
  const HWND callerHandle = platform::handleOf(&caller);
  struct Case {
    const char* name;
    std::function<void(TfrmPINPadStatus&)> answer;
    int32_t result;
    bool yesNo;
  } cases[] = {
      {"yes", [](TfrmPINPadStatus& f) { f.btnYes->click(); }, kSuccess, true},
      {"no", [](TfrmPINPadStatus& f) { f.btnNo->click(); }, kSuccess, false},
      {"closed", [](TfrmPINPadStatus& f) { f.close(); }, kFunctionCanceled, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew in each pass, because the action below points ApplicationWindow at another window
    // while the question is open. The check after the call expects this value back.
    Library().ApplicationWindow = callerHandle;
    QObject context;
    std::string question;
    QWidget* owner = nullptr;
    // Armed before the call, because Keystrel2PromptYesNo does not return until its window has
    // been answered or closed.
    actWhen(
        &context, [] { return shownStatusWindow() != nullptr; },
        [&] {
          TfrmPINPadStatus* form = shownStatusWindow();
          question = form->MemoText->toPlainText().toStdString();
          owner = form->parentWidget();
          Library().ApplicationWindow = platform::handleOf(&other);  // whatever happens meanwhile
          c.answer(*form);
        });
    // Starts as the opposite of the expected answer, so an output that the call never wrote would
    // fail. The "no" case expects false and therefore starts from true.
    yes = !c.yesNo;
    EXPECT_EQ(Keystrel2PromptYesNo("Print a receipt?", &yes), c.result);
    // A closed window gives kFunctionCanceled and no answer, so the output is compared only after
    // success.
    if (c.result == kSuccess) {
      EXPECT_EQ(yes, c.yesNo);
    }
    EXPECT_EQ(question, "Print a receipt?");
    EXPECT_EQ(owner, &caller);
    EXPECT_EQ(Library().ApplicationWindow, callerHandle);
    expectNoStatusWindow();
  }
}

TEST_F(GenericDriverTest, SecondGenerationFleetPromptsByNumber) {
  recording();
  std::string value;
  EXPECT_EQ(Keystrel2PromptFleet(2, &value), kSuccess);
  EXPECT_EQ(recording().calls.back(), "PromptFleet Vehicle Id");
  EXPECT_EQ(value, "123456");
  // Prompt 4 has an empty text in FleetPromptText. The call fails before it reaches the device, so
  // the record still holds just the one call for prompt 2.
  EXPECT_EQ(Keystrel2PromptFleet(4, &value), kFunctionFailed);
  EXPECT_EQ(recording().calls.size(), 1u);
}

// Valid numbers run from 0 to 3. On either side of that range the result is an empty text, not an
// error.
TEST(FleetPrompts, TextsByNumber) {
  EXPECT_EQ(FleetPromptText(0), "Driver Id");
  EXPECT_EQ(FleetPromptText(1), "Odometer");
  EXPECT_EQ(FleetPromptText(2), "Vehicle Id");
  EXPECT_EQ(FleetPromptText(3), "Id");
  EXPECT_EQ(FleetPromptText(4), "");
  EXPECT_EQ(FleetPromptText(-1), "");
}

// --- Through the serial link, against the pad simulator ----------------------------------------

TEST_F(GenericDriverTest, CancelDuringTheReplyWaitEndsTheOperationAtOnceAndTheWindowGoes) {
  useSerialPad();
  ASSERT_EQ(GENERIC_Init(0), kSuccess);
  Library().DeviceInitialized = true;
  QObject context;
  bool cancelOffered = false;
  // The swipe command went out and was acknowledged: the pad now waits for a card that never
  // comes, and the operator cancels on the PC.
  actWhen(
      &context,
      [&] {
        // Two messages have arrived, "72" from Init and "Q13" from the swipe, and the pad has sent
        // one ACK byte (0x06) for each. Acting any earlier could cancel during the wait for the
        // acknowledgement instead of the wait for the reply.
        return shownStatusWindow() && padReceived().size() == 2 && sim->toHost() == "\x06\x06";
      },
      [&] {
        TfrmPINPadStatus* form = shownStatusWindow();
        cancelOffered = form->btnCancel->isVisible() && form->btnCancel->isEnabled();
        form->btnCancel->click();
      });
  std::string out[8];
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(
      GENERIC_CardSwipe(0, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]),
      kFunctionCanceled);
  // Staying below the full reply wait shows that the click ended the operation and not the
  // timeout, which would also close the window.
  EXPECT_LT(platform::tickCount() - start, VeriFoneSerialDevice::kReplyWaitMs);
  EXPECT_TRUE(cancelOffered);
  EXPECT_EQ(out[0], "");
  // Cancelling sends the pad nothing more: the swipe command is still the last message. The object
  // also stays, unlike after a failed Init.
  EXPECT_EQ(padReceived(), (std::vector<std::string>{"72", "Q13"}));
  expectNoStatusWindow();
  EXPECT_NE(Library().CurrentPINPad, nullptr);
}

TEST_F(GenericDriverTest, AReplyReachesTheCallerThroughTheWindow) {
  useSerialPad();
  ASSERT_EQ(GENERIC_Init(0), kSuccess);
  // The reply is scripted before the question goes out, because the call below blocks until it has
  // a result.
  sim->pad.scriptReply("S95", {"00MID0042"});
  std::string mid;
  EXPECT_EQ(GENERIC_CanadianGetDeviceMID(0, &mid), kSuccess);
  EXPECT_EQ(mid, "00MID0042");
  EXPECT_EQ(GENERIC_DisplayText(0, "HELLO"), kSuccess);
  EXPECT_EQ(padReceived(), (std::vector<std::string>{"72", "S95", "Z2HELLO"}));
  EXPECT_EQ(GENERIC_Close(0), kSuccess);
  // Close ends with the same message, "72", that Init sent at the start, so the record begins and
  // ends with it.
  EXPECT_EQ(padReceived().back(), "72");
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
}

TEST_F(GenericDriverTest, APortThatCannotOpenFailsInitAndTheNextInitWorksWhenThePadIsThere) {
  useSerialPad();
  setenv(PadOnPort::variable().c_str(), "/nonexistent/pad", 1);
  EXPECT_EQ(GENERIC_Init(0), kDeviceInitializationError);
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
  setenv(PadOnPort::variable().c_str(), sim->pad.linkPath().c_str(), 1);
  EXPECT_EQ(GENERIC_Init(0), kSuccess);
  // The failed Init destroyed the first object, so the second Init had to make another. The pad
  // saw "72" only once because the first attempt never got as far as the pad.
  EXPECT_EQ(created, 2);
  EXPECT_EQ(padReceived(), std::vector<std::string>{"72"});
}

TEST_F(GenericDriverTest, APadUnpluggedMidExchangeIsACommunicationErrorAndInitWorksWhenItIsBack) {
  useSerialPad();
  ASSERT_EQ(GENERIC_Init(0), kSuccess);
  Library().DeviceInitialized = true;
  // The delay of 5000 matches the time limit checked below. A call that returns sooner was
  // therefore ended by the unplugging and not by this reply.
  sim->pad.scriptReply("S95", {"00LATE", 5000});  // still on its way when the cable goes
  // A second thread has to pull the cable, as the test's own thread is blocked inside the call. It
  // waits for the second message, so the unplugging falls after S95 has arrived and before its
  // reply.
  std::thread puller([&] {
    sim->pad.waitUntil([&] { return padReceived().size() == 2; }, std::chrono::seconds(5));
    sim->pad.unplug();
  });
  std::string mid;
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(GENERIC_CanadianGetDeviceMID(0, &mid), kCommunicationError);
  EXPECT_LT(platform::tickCount() - start, 5000u);
  // Joined before plugIn, so that the unplugging cannot come after the reconnection. A std::thread
  // destroyed while still joinable would also end the program.
  puller.join();
  expectNoStatusWindow();

  sim->pad.plugIn();
  // The communication error leaves the object and the flag in place. Close clears the flag and
  // drops the object, and Init then starts on a fresh connection.
  EXPECT_EQ(GENERIC_Close(0), kSuccess);
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(GENERIC_Init(0), kSuccess);
  sim->pad.scriptReply("S95", {"00BACK"});
  EXPECT_EQ(GENERIC_CanadianGetDeviceMID(0, &mid), kSuccess);
  EXPECT_EQ(mid, "00BACK");
}

TEST_F(GenericDriverTest, APadUnpluggedDuringInitFailsItAtOnceAndInitWorksWhenItIsBack) {
  useSerialPad();
  // A silent pad sends no acknowledgement, which keeps Init waiting long enough for the other
  // thread to unplug it after the first message.
  sim->pad.setSilent(true);
  std::thread puller([&] {
    sim->pad.waitUntil([&] { return padReceived().size() == 1; }, std::chrono::seconds(5));
    sim->pad.unplug();
  });
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(GENERIC_Init(0), kDeviceInitializationError);
  // Less than the whole acknowledgement wait has passed, so the lost connection was noticed by
  // itself and not through the timeout.
  EXPECT_LT(platform::tickCount() - start, VeriFoneSerialDevice::kAckWaitMs);
  puller.join();
  EXPECT_EQ(Library().CurrentPINPad, nullptr);

  sim->pad.setSilent(false);
  sim->pad.plugIn();
  EXPECT_EQ(GENERIC_Init(0), kSuccess);
  EXPECT_EQ(created, 2);
}

}  // namespace
