// The COM class PINPad over recording drivers: its methods reach the exports with the fixed
// buffers, late-bound and through the method table, and the last object closes an open device.
#include "pinpad/core/com/com_pinpad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/core/card/secrets.h"
#include "pinpad/core/test_helpers/recording_drivers.h"
#include "testing/temp_prefix.h"

namespace {

using namespace platform::com;
using pinpad::IPINPad10;
using pinpad::Library;
using pinpad::TPINPadImpl;
using pinpad::test_support::RecordingLibrary;
using testing_support::TempPrefix;

// The card store belongs to the whole library, so it is cleared on both sides of each test.
// Otherwise card data kept by one test could show up in the next.
class PINPadClassTest : public ::testing::Test {
 protected:
  void SetUp() override { pinpad::TheSensitiveCCStore().Clear(); }
  void TearDown() override { pinpad::TheSensitiveCCStore().Clear(); }

  // The local pointer gives up its reference on return, so the caller holds the only one. The test
  // of the last release depends on this: a single reset destroys the object.
  ComPtr<IPINPad10> NewPad() {
    ComPtr<TPINPadImpl> object = makeObject<TPINPadImpl>();
    return object.as<IPINPad10>();
  }
  // Calls a member by DISPID; the result value in `result`.
  HRESULT Call(IPINPad10& pad, DISPID id, std::vector<Variant> args, Variant* result) {
    // Arguments stand in declaration order, handle first, unlike the reversed array of a raw
    // IDispatch call. The two null pointers decline the error details, so a test sees only the
    // HRESULT.
    return pad.Invoke(id, DISPATCH_METHOD, args, result, nullptr, nullptr);
  }

  // Declared before the library, so it is constructed first and destroyed after it.
  TempPrefix prefix;
  RecordingLibrary lib;
};

TEST_F(PINPadClassTest, TheObjectAnswersIPINPad10AndIDispatchOnlyNotIPINPad) {
  ComPtr<IPINPad10> pad = NewPad();
  ComPtr<IUnknown> p;
  // The older interface id is refused, so a client must ask for IPINPad10 or IDispatch.
  EXPECT_EQ(pad->QueryInterface(pinpad::IID_IPINPad, p.putVoid()), E_NOINTERFACE);
  ComPtr<IDispatch> dispatch = pad.as<IDispatch>();
  ASSERT_TRUE(dispatch);
  // The interface pointer and the queried IDispatch are the same address, because IPINPad10
  // derives from IDispatch.
  EXPECT_EQ(static_cast<IDispatch*>(pad.get()), dispatch.get());
  DISPID id = 0;
  EXPECT_EQ(pad->GetIDsOfNames("promptsignatureex", &id), S_OK);
  EXPECT_EQ(id, 15);
}

TEST_F(PINPadClassTest, GetConfiguredDeviceAndEditSetupReport0AndTheDeviceGoesToItsOwnArgument) {
  lib.Configure(9);
  ComPtr<IPINPad10> pad = NewPad();
  Variant device, result;
  // Only the by-reference argument is passed. TranResult is left out of the list and arrives in
  // the result.
  EXPECT_EQ(Call(*pad, 5, {Variant::byRef(&device)}, &result), S_OK);
  EXPECT_EQ(result, Variant(int32_t{0}));
  EXPECT_EQ(device, Variant(int32_t{9}));

  // The failing dialog shows that its exception stops before the COM boundary and does not change
  // the result.
  pinpad::RegisterSetupDialog([] { throw std::runtime_error("the dialog failed"); });
  EXPECT_EQ(Call(*pad, 1, {Variant(int32_t{0})}, &result), S_OK);
  EXPECT_EQ(result, Variant(int32_t{0}));
}

TEST_F(PINPadClassTest, ADeviceFailureIsAResultNotACOMError) {
  lib.Configure(2);
  // Makes the driver's Init answer 7. The prompt has to open the device first, so this code
  // becomes the prompt's own result.
  lib.log.results["HHP3100.Init"] = 7;
  ComPtr<IPINPad10> pad = NewPad();
  // The old text in fileName makes the later check meaningful: an empty string proves that the
  // method wrote the output despite the failure.
  Variant result, fileName("old");
  EXPECT_EQ(
      Call(*pad, 10, {Variant(int32_t{0}), Variant("Enter Signature"), Variant::byRef(&fileName)},
           &result),
      S_OK);
  EXPECT_EQ(result, Variant(int32_t{7}));
  EXPECT_EQ(fileName, Variant(""));
  Variant message;
  EXPECT_EQ(Call(*pad, 12, {result}, &message), S_OK);
  EXPECT_EQ(message, Variant("Device initialization error"));
}

TEST_F(PINPadClassTest,
       PromptSignatureAlwaysShowsTheSignatureAndPromptSignatureExLetsTheCallerChoose) {
  lib.Configure(1);
  ComPtr<IPINPad10> pad = NewPad();
  std::string fileName;
  int32_t result = -1;
  EXPECT_EQ(pad->PromptSignature(0, "Enter Signature", &fileName, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fileName, "C:\\Temp\\Signature.bmp");
  EXPECT_EQ(pad->PromptSignatureEx(0, "Sign", false, &fileName, &result), S_OK);
  // InitPINPad appears once: the first prompt opens the device and the second finds it open. The
  // last word of each prompt entry records the display choice, which PromptSignature fixes as
  // shown.
  EXPECT_EQ(lib.log.calls, (std::vector<std::string>{"device.InitPINPad",
                                                     "device.PromptSignature Enter Signature shown",
                                                     "device.PromptSignature Sign hidden"}));
}

TEST_F(PINPadClassTest, DisplayTextPassesTheFirst5000Characters) {
  lib.Configure(17);
  ComPtr<IPINPad10> pad = NewPad();
  int32_t result = -1;
  EXPECT_EQ(pad->DisplayText(0, std::string(6000, 'w'), &result), S_OK);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(lib.log.calls.size(), 2u);
  // The whole string is compared, so a cut at 4999 or 5001 characters would fail as well.
  EXPECT_EQ(lib.log.calls[1], "Generic.DisplayText " + std::string(5000, 'w'));
}

TEST_F(PINPadClassTest, TheCapabilityMethodsCopyOnlyTheFlagsTheyReport) {
  ComPtr<IPINPad10> pad = NewPad();
  // The Ingenico model record sets Future2 and Future5; the method reports every Future flag false.
  lib.Configure(8);
  int32_t type = 0, result = -1;
  std::string name;
  bool f[15];
  // All flags start as true, so a false afterwards must have been written by the method.
  std::fill(std::begin(f), std::end(f), true);
  EXPECT_EQ(pad->GetConfiguredDeviceCapsEx2(&type, &name, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                                            &f[6], &f[7], &f[8], &f[9], &f[10], &f[11], &f[12],
                                            &f[13], &f[14], &result),
            S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(type, 66);
  EXPECT_EQ(name, "Recorded caps");
  EXPECT_TRUE(f[0]);
  // Index 9 is Future1 and 11 to 14 are Future2 to Future5. Index 10 is PromptManualCardData, a
  // real capability, and is left out on purpose of this check.
  for (int i : {9, 11, 12, 13, 14}) EXPECT_FALSE(f[i]) << "flag " << i;

  // The Canadian-debit method copies all twelve flags.
  lib.Configure(5);
  bool c[12];
  // The start value is the reverse of the one above: false here, so the true values found at both
  // ends of the list were copied from the record.
  std::fill(std::begin(c), std::end(c), false);
  EXPECT_EQ(
      pad->GetCanadianConfiguredDeviceCaps(&type, &name, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5],
                                           &c[6], &c[7], &c[8], &c[9], &c[10], &c[11], &result),
      S_OK);
  EXPECT_TRUE(c[0]);
  EXPECT_TRUE(c[11]);  // Future5
  EXPECT_EQ(name, "VeriFone SC 5000 (Canadian Debit)");
}

TEST_F(PINPadClassTest, TheSwipeReadsNameForTheMarkerAndGivesTheOthersMaskedData) {
  pinpad::ProvisionCallerMarker("Mk7-q2Lp#9zW");
  lib.Configure(23);
  ComPtr<IPINPad10> pad = NewPad();
  // The order is that of the method's outputs: 0 TrackData, 1 Track1, 2 Track2, 3 Track3, 4 CCNum,
  // 5 ExpMonth, 6 ExpYear, 7 Name.
  std::vector<Variant> outs(8, Variant(""));
  auto args = [&](std::vector<Variant> first) {
    // Each reference points into outs, so the vector must keep its size while a call's arguments
    // are in use. Refilling it in place, as below, is fine.
    for (Variant& v : outs) first.push_back(Variant::byRef(&v));
    return first;
  };
  Variant result;
  // Any text other than the marker selects the masked form: twelve X and the last four digits.
  outs[7] = Variant("someone");
  EXPECT_EQ(Call(*pad, 7, args({Variant(int32_t{0})}), &result), S_OK);
  EXPECT_EQ(result, Variant(int32_t{0}));
  EXPECT_EQ(outs[4], Variant("XXXXXXXXXXXX1111"));
  EXPECT_EQ(outs[1], outs[0]);  // the temporary id

  // PromptManualCardData declares Name an output, but reads it all the same.
  std::fill(outs.begin(), outs.end(), Variant(""));
  outs[7] = Variant("Mk7-q2Lp#9zW");
  // The second argument is PromptOption. It is a byte in the method but is passed as a 32-bit 1,
  // and Invoke converts it.
  EXPECT_EQ(Call(*pad, 29, args({Variant(int32_t{0}), Variant(int32_t{1})}), &result), S_OK);
  EXPECT_EQ(result, Variant(int32_t{0}));
  EXPECT_EQ(outs[4], Variant(pinpad::test_support::kTestCardNumber));
}

TEST_F(PINPadClassTest, TheCombinedPromptPassesItsInOutArgumentsThrough) {
  lib.Configure(2);
  ComPtr<IPINPad10> pad = NewPad();
  // Thirteen of the sixteen slots are used.
  std::vector<Variant> v(16, Variant(""));
  // 0 TrackData, 1 Track1, 2 Track2, 3 Track3, 4 CCNum, 5 ExpMonth, 6 ExpYear, 7 Name, 8 CardType,
  // 9 PINBlock, 10 PINKey, 11 SigFileName, 12 SigAvailable
  v[4] = Variant("4111111111111111");
  v[8] = Variant(int32_t{1});
  v[12] = Variant(false);
  // Handle, amount, then the swipe, debit-or-credit and signature choices: only the signature is
  // asked for.
  std::vector<Variant> args = {Variant(int32_t{0}), Variant("12.00"), Variant(false),
                               Variant(false), Variant(true)};
  for (int i = 0; i < 8; ++i) args.push_back(Variant::byRef(&v[i]));
  args.push_back(Variant::byRef(&v[8]));
  args.push_back(Variant::byRef(&v[9]));
  args.push_back(Variant::byRef(&v[10]));
  // The title is an input that stands between the outputs, after PINKey and before SigFileName, so
  // it is passed by value at exactly this place.
  args.push_back(Variant("Sign here"));
  args.push_back(Variant::byRef(&v[11]));
  args.push_back(Variant::byRef(&v[12]));
  Variant result;
  EXPECT_EQ(Call(*pad, 11, args, &result), S_OK);
  EXPECT_EQ(result, Variant(int32_t{0}));
  // No swipe, card type or PIN call appears: the device is opened and goes straight to the
  // signature.
  EXPECT_EQ(lib.log.Joined(), "HHP3100.Init HHP3100.PromptSignature shown");
  EXPECT_EQ(v[4], Variant("4111111111111111"));
  EXPECT_EQ(v[8], Variant(int32_t{1}));
  EXPECT_EQ(v[11], Variant("C:\\Temp\\Signature.bmp"));
  EXPECT_EQ(v[12], Variant(true));
}

TEST_F(PINPadClassTest, AnOverLongTextGives4WithoutReachingTheDevice) {
  lib.Configure(1);
  ComPtr<IPINPad10> pad = NewPad();
  bool yesNo = true;
  int32_t result = -1;
  // A text as long as the constant is already too long. yesNo starts as true so that the false
  // below proves a write.
  EXPECT_EQ(pad->PromptYesNo(0, std::string(KEYSTREL_TEXT_SIZE, 'q'), &yesNo, &result), S_OK);
  EXPECT_EQ(result, 4);
  EXPECT_FALSE(yesNo);
  // Not even Init was recorded, so the length is checked before the device is opened.
  EXPECT_TRUE(lib.log.events.empty());
}

TEST_F(PINPadClassTest, TheLastObjectToGoClosesAnOpenDevice) {
  lib.Configure(6);
  ComPtr<IPINPad10> first = NewPad(), second = NewPad();
  int32_t result = -1;
  ASSERT_EQ(first->Init(0, &result), S_OK);
  ASSERT_EQ(result, 0);
  // The count covers the whole library, so an object leaked by an earlier test would break this
  // check.
  EXPECT_EQ(TPINPadImpl::LiveObjects(), 2);
  first.reset();
  EXPECT_TRUE(Library().DeviceInitialized);  // another object still uses it
  second.reset();
  // Init was called through the first object, yet the second one's release closes the device:
  // whoever goes last closes, not whoever opened. The two checks after it cover what would
  // otherwise keep the library from unloading.
  EXPECT_EQ(lib.log.Joined(), "HHP8500.Init HHP8500.Close");
  EXPECT_FALSE(pinpad::DeviceLives());
  EXPECT_FALSE(lib.log.slideShowRunning);
  EXPECT_EQ(TPINPadImpl::LiveObjects(), 0);

  // Nothing open: releasing the last object calls nothing.
  lib.log.Clear();
  // The temporary is the only object, so its reset is a last release with no device open.
  NewPad().reset();
  EXPECT_TRUE(lib.log.events.empty());
}

}  // namespace
