// The life cycle and the events of the device controls, against the simulated pad's services.
#include <future>

#include "components/opos/opos_test_fixture.h"
#include "platform/registry.h"

namespace opos_test {
namespace {

using opos::OPOS_E_CLOSED;
using opos::OPOS_E_DISABLED;
using opos::OPOS_E_ILLEGAL;
using opos::OPOS_E_NOEXIST;
using opos::OPOS_E_NOSERVICE;
using opos::OPOS_E_NOTCLAIMED;
using opos::OPOS_SUCCESS;

class DeviceControls : public OposTest {};

// A card reader and the form control opened, claimed and enabled, the swipe form stored; the
// reader's events recorded.
class SwipeControls : public DeviceControls {
 protected:
  void SetUp() override {
    DeviceControls::SetUp();
    pad.storeSampleForm(4, "Swipe.icg");
    form = create<IIVICMForm>(opos::kProgIdForm);
    msr = create<IOPOSMSR>(opos::kProgIdMSR);
    // The recorder is connected before the reader is opened, so it is there for the first event.
    events = std::make_unique<RecordedEvents>(msr.get(), opos::DIID_OPOSMSREvents);
    openClaimEnable(form.get());
    openClaimEnable(msr.get());
  }
  // The customer sees the swipe form.
  void showSwipeForm() {
    // A start value of -1 keeps a result that was not written from passing as success. The ASSERT
    // below leaves this helper, not the test that called it.
    int32_t rc = -1;
    form->DisplayFormOnDevice(4, "Swipe.icg", &rc);
    ASSERT_EQ(rc, OPOS_SUCCESS);
  }

  ComPtr<IIVICMForm> form;
  ComPtr<IOPOSMSR> msr;
  // Declared last and so destroyed first, while the reader it was given is still held.
  std::unique_ptr<RecordedEvents> events;
};

// Each failed open leaves the control closed, so the same control can try the next name. The
// fourth call is refused because the third succeeded.
TEST_F(DeviceControls, FindTheirServiceByTheLogicalDeviceName) {
  auto msr = create<IOPOSMSR>(opos::kProgIdMSR);
  int32_t rc = -1;
  msr->Open("NoSuchDevice", &rc);
  EXPECT_EQ(rc, OPOS_E_NOEXIST);
  // A service registered under a ProgID nobody serves.
  platform::regWriteString(HKEY_LOCAL_MACHINE, opos::ServiceKey("MSR", "Gone"), "", "No.Such");
  msr->Open("Gone", &rc);
  EXPECT_EQ(rc, OPOS_E_NOSERVICE);
  msr->Open("Ing6XXX", &rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  msr->Open("Ing6XXX", &rc);
  EXPECT_EQ(rc, OPOS_E_ILLEGAL);
  // One entry for two calls: the control refused the second open itself, without asking the
  // service.
  EXPECT_EQ(pad.logOf("MSR.Open"), std::vector<std::string>{"MSR.Open\tdevice=Ing6XXX\t-> 0"});
}

TEST_F(DeviceControls, RefuseStepsOutOfOrder) {
  auto pin = create<IOPOSPINPad>(opos::kProgIdPINPad);
  int32_t rc = -1;
  pin->ClaimDevice(1000, &rc);
  EXPECT_EQ(rc, OPOS_E_CLOSED);
  pin->Open("Ing6XXX", &rc);
  pin->put_DeviceEnabled(true);
  pin->get_ResultCode(&rc);
  EXPECT_EQ(rc, OPOS_E_NOTCLAIMED);
  // Starts as true, so the check fails if the property does not write its value.
  bool enabled = true;
  pin->get_DeviceEnabled(&enabled);
  EXPECT_FALSE(enabled);
  pin->ClaimDevice(1000, &rc);
  ASSERT_EQ(rc, OPOS_SUCCESS);
  // The device is claimed by now but was not enabled, since the earlier attempt was refused.
  pin->EnablePINEntry(&rc);
  EXPECT_EQ(rc, OPOS_E_DISABLED);
  pin->Close(&rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  pin->Close(&rc);
  EXPECT_EQ(rc, OPOS_E_CLOSED);
  // Closing a claimed device released it first.
  EXPECT_NE(pad.logText().find("PINPad.ReleaseDevice\t\t-> 0\nPINPad.CloseService"),
            std::string::npos)
      << pad.logText();
}

TEST_F(DeviceControls, PassOnTheServicesRefusals) {
  // The lines for one call are used in order: the first claim gets 112, the second 0.
  pad.script({"PINPad.ClaimDevice\t112", "PINPad.ClaimDevice\t0", "MSR.Open\t107"});
  auto pin = create<IOPOSPINPad>(opos::kProgIdPINPad);
  auto msr = create<IOPOSMSR>(opos::kProgIdMSR);
  int32_t rc = -1;
  pin->Open("Ing6XXX", &rc);
  pin->ClaimDevice(5000, &rc);
  EXPECT_EQ(rc, opos::OPOS_E_TIMEOUT);
  pin->ClaimDevice(5000, &rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  msr->Open("Ing6XXX", &rc);
  EXPECT_EQ(rc, opos::OPOS_E_NOHARDWARE);
  // The refused open left the control closed, so the claim is answered by the control and not by
  // the service.
  msr->ClaimDevice(5000, &rc);
  EXPECT_EQ(rc, OPOS_E_CLOSED);
}

TEST_F(SwipeControls, RaiseInputOnTheirOwnThreadOnlyWhileItProcessesEvents) {
  pad.script(
      {"Customer.Form4\t0\ttrack1=B4111111111111111^DOE/JOHN^2512101\t"
       "track2=4111111111111111=2512101\tafter=20"});
  // Enabled before the swipe, so what holds the event back below is the event loop alone.
  msr->put_DataEventEnabled(true);
  showSwipeForm();

  // The swipe comes from the pad's own thread, but reaches the host only through its events.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The thread slept without processing events, so the delivery is still posted and nothing has
  // been raised.
  EXPECT_EQ(events->count(), 0u);
  ASSERT_TRUE(pumpUntil([&] { return events->count() == 1; }));
  // The status carries the track lengths, track 1 in the low byte and track 2 in the next: 34 + 24
  // * 256 = 6178.
  EXPECT_EQ(events->lines()[0], "DataEvent " + std::to_string(34 | (24 << 8)));
  EXPECT_EQ(events->threads()[0], std::this_thread::get_id());
  std::string track1, track2;
  msr->get_Track1Data(&track1);
  msr->get_Track2Data(&track2);
  EXPECT_EQ(track1, "B4111111111111111^DOE/JOHN^2512101");
  EXPECT_EQ(track2, "4111111111111111=2512101");
  // The tracks are handed out once; the control keeps no copy.
  msr->get_Track1Data(&track1);
  msr->get_Track2Data(&track2);
  EXPECT_EQ(track1 + track2, "");
  bool dataEvents = true;
  msr->get_DataEventEnabled(&dataEvents);
  EXPECT_FALSE(dataEvents) << "a data event switches further ones off";
  // The log gives the lengths of the tracks and not their contents.
  EXPECT_NE(pad.logText().find("Customer.Form4\tswipe\ttrack1=34 characters\ttrack2=24 characters"),
            std::string::npos);
}

TEST_F(SwipeControls, HoldInputUntilDataEventsAreEnabledAgain) {
  pad.script({"Customer.Form4\t0\ttrack2=4111111111111111=2512101"});
  int32_t rc = -1, count = 0;
  // Data events have not been enabled in this test, so the swipes pile up in the queue and show in
  // DataCount.
  showSwipeForm();
  ASSERT_TRUE(pumpUntil([&] {
    msr->get_DataCount(&count);
    return count == 1;
  }));
  showSwipeForm();  // a second swipe
  ASSERT_TRUE(pumpUntil([&] {
    msr->get_DataCount(&count);
    return count == 2;
  }));
  EXPECT_EQ(events->count(), 0u);
  msr->put_DataEventEnabled(true);
  ASSERT_TRUE(pumpUntil([&] { return events->count() == 1; }));
  // Gives a wrongly raised second event time to arrive. The first one switched events off, so the
  // other swipe must stay queued.
  pumpFor(50);
  EXPECT_EQ(events->count(), 1u);
  msr->get_DataCount(&count);
  EXPECT_EQ(count, 1);
  msr->ClearInput(&rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  // Without this the last check would prove nothing, since events are off after the first one and
  // would hold back the swipe even if it were still queued.
  msr->put_DataEventEnabled(true);
  pumpFor(50);
  EXPECT_EQ(events->count(), 1u) << "cleared input is not raised";
}

TEST_F(SwipeControls, ReportInputErrorsAsErrorEvents) {
  pad.script({"Customer.Form4\t111\ttrack1="});
  msr->put_DataEventEnabled(true);
  showSwipeForm();
  ASSERT_TRUE(pumpUntil([&] { return events->count() == 1; }));
  // The numbers are the result code, the extended code and the error locus, in the order deliver
  // passes them.
  EXPECT_EQ(events->lines()[0], "ErrorEvent 111 0 2");
}

TEST_F(DeviceControls, RefuseCallsFromAnotherThread) {
  auto msr = create<IOPOSMSR>(opos::kProgIdMSR);
  int32_t rc = -1;
  auto other = std::async(std::launch::async, [&] {
    int32_t r = -1;
    // The refusal comes back as the HRESULT of the call, and the OPOS result is left unwritten.
    return msr->Open("Ing6XXX", &r);
  });
  EXPECT_EQ(other.get(), RPC_E_WRONG_THREAD);
  EXPECT_TRUE(pad.logOf("MSR.Open").empty());
  // The refused call changed nothing: the control still opens from its own thread.
  msr->Open("Ing6XXX", &rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
}

// Letting go of the last reference closes the open control. Close releases the claim and release
// disables the device, which gives the order in the log; "Destroyed" at the end shows that no
// reference to the service is left.
TEST_F(DeviceControls, LetTheirServiceGoWithThem) {
  {
    auto pin = create<IOPOSPINPad>(opos::kProgIdPINPad);
    openClaimEnable(pin.get());
  }
  const std::string log = pad.logText();
  EXPECT_NE(log.find("PINPad.SetDeviceEnabled\tfalse\t-> 0\nPINPad.ReleaseDevice\t\t-> 0\n"
                     "PINPad.CloseService\t\t-> 0\nPINPad.Destroyed"),
            std::string::npos)
      << log;
}

TEST_F(DeviceControls, EnterAPINForTheAccountAndAmount) {
  // One line for each PIN entry: the first returns a PIN block and its security information, the
  // second ends with code 9.
  pad.script({"Customer.PIN\t0\tpin=1A2B3C4D5E6F7081\tinfo=FFFF9876543210E00001\tafter=10",
              "Customer.PIN\t9"});
  auto pin = create<IOPOSPINPad>(opos::kProgIdPINPad);
  auto events = std::make_unique<RecordedEvents>(pin.get(), opos::DIID_OPOSPINPadEvents);
  openClaimEnable(pin.get());
  pin->put_DataEventEnabled(true);
  // The amount counts ten-thousandths, so 123400 is logged as 12.3400 below.
  pin->put_Amount(123400);
  pin->put_AccountNumber("4111111111111111");
  int32_t rc = -1;
  pin->BeginEFTTransaction("DUKPT", 0, &rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  pin->EnablePINEntry(&rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  ASSERT_TRUE(pumpUntil([&] { return events->count() == 1; }));
  std::string block, info;
  pin->get_EncryptedPIN(&block);
  pin->get_AdditionalSecurityInformation(&info);
  EXPECT_EQ(block, "1A2B3C4D5E6F7081");
  EXPECT_EQ(info, "FFFF9876543210E00001");
  // Handed out once, like the card number once the entry has it.
  std::string account = "unread";
  pin->get_EncryptedPIN(&block);
  pin->get_AdditionalSecurityInformation(&info);
  pin->get_AccountNumber(&account);
  EXPECT_EQ(block + info + account, "");
  // The log keeps the first six and the last four of the sixteen digits and masks the six between.
  EXPECT_NE(pad.logText().find("PINPad.EnablePINEntry\taccount=411111******1111\tamount=12.3400"),
            std::string::npos);
  EXPECT_EQ(pad.logText().find("1A2B3C4D"), std::string::npos) << "PIN data is never logged";

  // The next entry is cancelled on the pad.
  pin->put_DataEventEnabled(true);
  pin->EnablePINEntry(&rc);
  ASSERT_TRUE(pumpUntil([&] { return events->count() == 2; }));
  EXPECT_EQ(events->lines()[1], "ErrorEvent 9 0 2");
  pin->Close(&rc);
  pin->get_EncryptedPIN(&block);
  EXPECT_EQ(block, "") << "closing forgets the PIN data";
}

}  // namespace
}  // namespace opos_test
