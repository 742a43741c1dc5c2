/*
 * Makes the COM calls on the second-generation device server and converts language codes, fleet
 * prompts and booleans on the way. One function-local static holds the library's server reference:
 * constructing a bridge replaces it, destroying a bridge drops it, so all bridges act on the same
 * server. Operations hand a lambda to Ask, which finds the server, runs the call, checks its COM
 * status and returns the server's response. Callers therefore meet two kinds of failure: an
 * exception when the call itself fails, and a non-zero response when the server answers with one.
 */
#include "pinpad/core/drivers/keystrel2_intf.h"

#include "pinpad/core/card/outside_object.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/library_state.h"

namespace pinpad {
namespace {

using platform::com::ComPtr;

constexpr std::string_view kServer = "second-generation device server";

// The one library-wide reference to the server. Made when the library registers the
// second-generation device classes while it loads, so it outlives the library's own end, where a
// device object still alive releases it; freed when the library unloads.
ComPtr<IKeystrel2>& SecondGenerationServer() {
  // Built empty on the first call; statics are destroyed in reverse order of construction, so the
  // moment of that first call decides how long the reference lives.
  static ComPtr<IKeystrel2> server;
  return server;
}

IKeystrel2& Server(std::string_view call) {
  IKeystrel2* server = SecondGenerationServer().get();
  // This call has to raise and not return, as the next line dereferences the pointer.
  if (!server) MissingOutsideObject(call, kServer);
  return *server;
}

// Runs one server call and checks its status; the response starts at 0.
template <class Call>
int32_t Ask(std::string_view call, Call&& body) {
  IKeystrel2& server = Server(call);
  // Stays 0 if the server reports COM success without writing a response, which then counts as
  // success.
  int32_t response = 0;
  // The status is checked before the response is used, so a failed call never yields a response.
  // The body runs at once, which keeps its captured references valid.
  CheckOutsideCall(body(server, &response), call);
  return response;
}

}  // namespace

// Shifts the two known codes down by one. An unknown code such as 0 or 3 is not rejected: its -1
// goes to the server.
int32_t ToServerLanguage(int32_t language) {
  switch (language) {
    case 1: return 0;
    case 2: return 1;
    default: return -1;
  }
}

// Case and spaces count: "driver id" gives -1, which PromptFleet still sends.
int32_t FleetPromptCode(std::string_view prompt) {
  if (prompt == "Driver Id") return 0;
  if (prompt == "Odometer") return 1;
  if (prompt == "Vehicle Id") return 2;
  if (prompt == "Id") return 3;
  return -1;
}

// Runs before each card read as well as at destruction, so texts of one card do not mix with those
// of the next.
void Keystrel2CardTexts::Clear() {
  for (std::string* t : {&TrackData, &Track1, &Track2, &Track3, &CCNum, &ExpMonth, &ExpYear, &Name})
    WipeText(*t);
}

bool SecondGenerationServerHeld() { return static_cast<bool>(SecondGenerationServer()); }

TKeystrel2Intf::TKeystrel2Intf() {
  // The new object is created before the assignment, so if creation raises, the reference held
  // until then stays in place. A replaced server is released without a Close call from here.
  SecondGenerationServer() = CreateOutsideObject<IKeystrel2>(CLSID_Keystrel2, kServer);
}

TKeystrel2Intf::~TKeystrel2Intf() {
  ComPtr<IKeystrel2>& server = SecondGenerationServer();
  // The reference can be empty when another bridge was destroyed first. While the application
  // closes, the server is released without being called.
  if (server && !_ClosingApplication) {
    // Called directly and not through Ask, whose exception would end the program if it left a
    // destructor.
    int32_t response = 0;
    (void)server->Close(&response);  // the response is not used
  }
  server.reset();
}

int32_t TKeystrel2Intf::Init() {
  return Ask("IKeystrel2::Init", [](IKeystrel2& s, int32_t* r) { return s.Init(r); });
}
int32_t TKeystrel2Intf::Close() {
  return Ask("IKeystrel2::Close", [](IKeystrel2& s, int32_t* r) { return s.Close(r); });
}
int32_t TKeystrel2Intf::Reset() {
  return Ask("IKeystrel2::Reset", [](IKeystrel2& s, int32_t* r) { return s.Reset(r); });
}

int32_t TKeystrel2Intf::GetConfiguredDevice(int32_t& device) {
  int32_t value = 0;
  int32_t response = Ask("IKeystrel2::GetConfiguredDevice", [&](IKeystrel2& s, int32_t* r) {
    return s.GetConfiguredDevice(&value, r);
  });
  if (response == 0) device = value;
  return response;
}

int32_t TKeystrel2Intf::GetDeviceName(std::string& deviceName) {
  std::string value;
  int32_t response = Ask("IKeystrel2::GetDeviceName",
                         [&](IKeystrel2& s, int32_t* r) { return s.GetDeviceName(&value, r); });
  if (response == 0) deviceName = std::move(value);
  return response;
}

int32_t TKeystrel2Intf::SupportsFeature(int32_t feature, bool& supported) {
  VARIANT_BOOL value = kVariantFalse;
  int32_t response = Ask("IKeystrel2::SupportsFeature", [&](IKeystrel2& s, int32_t* r) {
    return s.SupportsFeature(feature, &value, r);
  });
  // COM's true is -1, so the test is against 0 rather than for a particular value.
  if (response == 0) supported = value != 0;
  return response;
}

int32_t TKeystrel2Intf::PromptCardSwipe(Keystrel2CardTexts& c) {
  // The server writes straight into c, so c may be partly filled when the response is not 0;
  // TKeystrel2 copies it only on 0.
  c.Clear();
  return Ask("IKeystrel2::PromptCardSwipe", [&](IKeystrel2& s, int32_t* r) {
    return s.PromptCardSwipe(&c.TrackData, &c.Track1, &c.Track2, &c.Track3, &c.CCNum, &c.ExpMonth,
                             &c.ExpYear, &c.Name, r);
  });
}

int32_t TKeystrel2Intf::PromptManualCardData(uint8_t promptOption, Keystrel2CardTexts& c) {
  c.Clear();
  return Ask("IKeystrel2::PromptManualCardData", [&](IKeystrel2& s, int32_t* r) {
    return s.PromptManualCardData(promptOption, &c.TrackData, &c.Track1, &c.Track2, &c.Track3,
                                  &c.CCNum, &c.ExpMonth, &c.ExpYear, &c.Name, r);
  });
}

int32_t TKeystrel2Intf::PromptDebitOrCredit(int32_t& cardType) {
  // The server writes here directly and the response is not tested, so -1 marks a card type that
  // was never set.
  cardType = -1;
  return Ask("IKeystrel2::PromptDebitOrCredit",
             [&](IKeystrel2& s, int32_t* r) { return s.PromptDebitOrCredit(&cardType, r); });
}

int32_t TKeystrel2Intf::PromptYesNo(const std::string& text, bool& yesNo) {
  VARIANT_BOOL value = kVariantFalse;
  int32_t response = Ask("IKeystrel2::PromptYesNo",
                         [&](IKeystrel2& s, int32_t* r) { return s.PromptYesNo(text, &value, r); });
  if (response == 0) yesNo = value != 0;
  return response;
}

int32_t TKeystrel2Intf::PromptDebitPin(const std::string& ccNum, const std::string& amount,
                                       std::string& pinBlock, std::string& pinKey) {
  // The outputs are wiped, not just cleared, because they may hold an earlier PIN block or key.
  // Wiping the new texts after use is the caller's part.
  WipeText(pinBlock);
  WipeText(pinKey);
  return Ask("IKeystrel2::PromptDebitPin", [&](IKeystrel2& s, int32_t* r) {
    return s.PromptDebitPin(ccNum, amount, &pinBlock, &pinKey, r);
  });
}

int32_t TKeystrel2Intf::PromptDebitPinEx(const std::string& title, const std::string& ccNum,
                                         const std::string& amount, std::string& pinBlock,
                                         std::string& pinKey) {
  WipeText(pinBlock);
  WipeText(pinKey);
  return Ask("IKeystrel2::PromptDebitPinEx", [&](IKeystrel2& s, int32_t* r) {
    return s.PromptDebitPinEx(title, ccNum, amount, &pinBlock, &pinKey, r);
  });
}

int32_t TKeystrel2Intf::PromptSignatureEx(const std::string& title, bool displayCapturedSignature,
                                          std::string& fileName) {
  fileName.clear();
  return Ask("IKeystrel2::PromptSignatureEx", [&](IKeystrel2& s, int32_t* r) {
    return s.PromptSignatureEx(title, ToVariantBool(displayCapturedSignature), &fileName, r);
  });
}

int32_t TKeystrel2Intf::DisplayText(const std::string& text) {
  return Ask("IKeystrel2::DisplayText",
             [&](IKeystrel2& s, int32_t* r) { return s.DisplayText(text, r); });
}
int32_t TKeystrel2Intf::ShowLogo() {
  return Ask("IKeystrel2::ShowLogo", [](IKeystrel2& s, int32_t* r) { return s.ShowLogo(r); });
}
int32_t TKeystrel2Intf::UpdateLogo() {
  return Ask("IKeystrel2::UpdateLogo", [](IKeystrel2& s, int32_t* r) { return s.UpdateLogo(r); });
}
int32_t TKeystrel2Intf::SlideShowSetup() {
  return Ask("IKeystrel2::SlideShowSetup",
             [](IKeystrel2& s, int32_t* r) { return s.SlideShowSetup(r); });
}
int32_t TKeystrel2Intf::LoadSlides() {
  return Ask("IKeystrel2::LoadSlides", [](IKeystrel2& s, int32_t* r) { return s.LoadSlides(r); });
}

int32_t TKeystrel2Intf::PromptTip(int32_t& tipAmount) {
  tipAmount = 0;
  return Ask("IKeystrel2::PromptTip",
             [&](IKeystrel2& s, int32_t* r) { return s.PromptTip(&tipAmount, r); });
}

int32_t TKeystrel2Intf::PromptTipEx(int32_t language, const std::string& amount,
                                    int32_t& tipAmount) {
  tipAmount = 0;
  return Ask("IKeystrel2::PromptTipEx", [&](IKeystrel2& s, int32_t* r) {
    return s.PromptTipEx(ToServerLanguage(language), amount, &tipAmount, r);
  });
}

int32_t TKeystrel2Intf::PromptFleet(const std::string& prompt, std::string& value) {
  value.clear();
  return Ask("IKeystrel2::PromptFleet", [&](IKeystrel2& s, int32_t* r) {
    return s.PromptFleet(FleetPromptCode(prompt), &value, r);
  });
}

int32_t TKeystrel2Intf::CanadianDebitOperation(int32_t operation, int32_t language,
                                               const std::string& value1,
                                               const std::string& value2) {
  return Ask("IKeystrel2::CanadianDebitOperation", [&](IKeystrel2& s, int32_t* r) {
    return s.CanadianDebitOperation(operation, ToServerLanguage(language), value1, value2, r);
  });
}

int32_t TKeystrel2Intf::GetCanadianDebitResponseValidation(
    int32_t language, const std::string& macBlock, const std::string& msgKey,
    const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
    const std::string& bankResponseCode, const std::string& balance, const std::string& mid,
    const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
    const std::string& approvalCode, const std::string& posSequenceNo, std::string& macResult) {
  int32_t value = 0;
  int32_t response =
      Ask("IKeystrel2::GetCanadianDebitResponseValidation", [&](IKeystrel2& s, int32_t* r) {
        // The fourth argument and the three flags before the response are fixed, so callers have
        // no way to set them.
        return s.GetCanadianDebitResponseValidation(
            ToServerLanguage(language), macBlock, msgKey, std::string(), pinKey, macKey,
            isoResponseCode, bankResponseCode, balance, mid, tranDate, tranTime, transactionType,
            approvalCode, posSequenceNo, &value, kVariantFalse, kVariantFalse, kVariantFalse, r);
      });
  // Converted whatever the response, so the text is "0" rather than empty if the server sets no
  // value. An exception from Ask skips this line and leaves macResult unchanged.
  macResult = std::to_string(value);
  return response;
}

int32_t TKeystrel2Intf::GetCanadianDebitSerialNo(std::string& serialNo) {
  // After a non-zero response the text is whatever the server wrote, or empty if it wrote nothing;
  // the same holds for GetDeviceMid.
  serialNo.clear();
  return Ask("IKeystrel2::GetCanadianDebitSerialNo",
             [&](IKeystrel2& s, int32_t* r) { return s.GetCanadianDebitSerialNo(&serialNo, r); });
}

int32_t TKeystrel2Intf::GetDeviceMid(std::string& mid) {
  mid.clear();
  return Ask("IKeystrel2::GetDeviceMid",
             [&](IKeystrel2& s, int32_t* r) { return s.GetDeviceMid(&mid, r); });
}

}  // namespace pinpad
