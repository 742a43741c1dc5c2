/*
 * Carries pinpad operations to the second-generation device server through the bridge in bridge_
 * and turns the answers into the library's result codes. Server output is collected in locals
 * first, then copied to the caller's pointers, where null means not wanted. Prompt and display
 * operations run inside Trapped, so an exception becomes a log line and a 4; the set-up,
 * capability and Canadian debit operations let it pass to their caller. Card and PIN texts are
 * copied with a wipe of the target, other outputs by plain assignment.
 */
#include "pinpad/core/drivers/keystrel2.h"

#include <exception>
#include <initializer_list>
#include <utility>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/device_object.h"
#include "pinpad/core/device/message_pump.h"

namespace pinpad {
namespace {

// An operation with a trap: an error raised inside is traced after `label` and gives 4.
template <class Body>
int32_t Trapped(const char* label, Body&& body) {
  // Both handlers only log and fall through to the shared return. Locals of the body are destroyed
  // on the way out, but outputs it had already written keep their values, which is why several
  // operations preset theirs first.
  try {
    return body();
  } catch (const std::exception& e) {
    WriteDebugLog(std::string(label) + e.what());
  } catch (...) {
    WriteDebugLog(std::string(label) + "unknown failure");
  }
  return kFunctionFailed;
}

void CopyOut(std::string* target, const std::string& value) {
  if (target) {
    // Assignment can leave old characters behind, past the end of a shorter value or in a buffer
    // given up for a larger one, so the old text is wiped before it is replaced.
    WipeText(*target);
    *target = value;
  }
}

void CopyCard(const Keystrel2CardTexts& c, std::string* trackData, std::string* track1,
              std::string* track2, std::string* track3, std::string* ccNum, std::string* expMonth,
              std::string* expYear, std::string* name) {
  CopyOut(trackData, c.TrackData);
  CopyOut(track1, c.Track1);
  CopyOut(track2, c.Track2);
  CopyOut(track3, c.Track3);
  CopyOut(ccNum, c.CCNum);
  CopyOut(expMonth, c.ExpMonth);
  CopyOut(expYear, c.ExpYear);
  CopyOut(name, c.Name);
}

// The capability query's steps: device (our type on success), name, then each flag in order;
// the first non-zero response ends it.
int32_t QueryCapabilities(TKeystrel2Intf& bridge, int32_t servedType, int32_t* deviceType,
                          std::string* deviceName,
                          std::initializer_list<std::pair<Keystrel2Feature, bool*>> flags) {
  int32_t serverDevice = 0;
  // The device number is asked for, but only the response counts: a non-zero one is returned
  // unmapped, before any output is written.
  if (int32_t r = bridge.GetConfiguredDevice(serverDevice)) return r;
  if (deviceType) *deviceType = servedType;  // our DeviceType code, not the server's number
  std::string name;
  if (int32_t r = bridge.GetDeviceName(name)) return r;
  if (deviceName) *deviceName = name;
  // A feature is queried even when its flag pointer is null, so an unwanted flag can still end the
  // query. Outputs filled before a failing step stay filled: if the third feature answers 1, the
  // type, the name and two flags are set and the remaining flags keep the caller's values.
  for (auto [feature, flag] : flags) {
    bool supported = false;
    if (int32_t r = bridge.SupportsFeature(feature, supported)) return r;
    if (flag) *flag = supported;
  }
  return kSuccess;
}

}  // namespace

int32_t Keystrel2MapA(int32_t response) {
  switch (response) {
    case 0:
    case 1:
    case 3: return response;
    default: return kFunctionFailed;
  }
}

// Differs from map A in the server's 4, which counts here as canceled: 4 gives 3, where map A
// gives 4. A 2 or a negative response gives 4 in both.
int32_t Keystrel2MapB(int32_t response) {
  switch (response) {
    case 0:
    case 1: return response;
    case 3:
    case 4: return kFunctionCanceled;
    default: return kFunctionFailed;
  }
}

// The bridge is created in the initializer list, so the server exists before the body asks for its
// name. A non-zero response leaves DeviceName as it was; an exception from either step passes to
// the creator, and a bridge already built is destroyed again.
TKeystrel2::TKeystrel2(int32_t deviceType)
    : deviceType_(deviceType), bridge_(std::make_unique<TKeystrel2Intf>()) {
  std::string name;
  if (bridge_->GetDeviceName(name) == 0) DeviceName = name;
}

TKeystrel2::~TKeystrel2() = default;

int32_t TKeystrel2::LoadSettings() {
  throw KeystrelError("Method TKeystrel2::LoadSettings not implemented");
}
void TKeystrel2::InitComPort() {
  throw KeystrelError("Method TKeystrel2::InitComPort not implemented");
}
bool TKeystrel2::SetToIdlePrompt() {
  throw KeystrelError("Method TKeystrel2::SetToIdlePrompt not implemented");
}

int32_t TKeystrel2::InitPINPad(platform::HWND ownerWindow) {
  // Stored before messages are pumped, so a handler run by the pump already finds the window. The
  // handle is not passed to the server.
  OwnerWindow = ownerWindow;
  ProcessPendingMessages();
  return bridge_->Init();
}

int32_t TKeystrel2::ClosePINPad() { return bridge_->Close(); }
int32_t TKeystrel2::Reset() { return bridge_->Reset(); }

int32_t TKeystrel2::GetConfiguredDeviceCapsEx2(int32_t* deviceType, std::string* deviceName,
                                               bool* debitPIN, bool* cardSwipe, bool* signature,
                                               bool* promptDebitCredit, bool* promptYesNo,
                                               bool* displayText, bool* showLogo,
                                               bool* canadianDebit, bool* promptTip, bool* future1,
                                               bool* promptManualCardData) {
  // List order is query order, so it decides which flags are filled when a feature fails. A full
  // run makes 13 server calls: device, name and 11 features.
  return QueryCapabilities(*bridge_, deviceType_, deviceType, deviceName,
                           {{kFeatureDebitPIN, debitPIN},
                            {kFeatureCardSwipe, cardSwipe},
                            {kFeatureSignature, signature},
                            {kFeaturePromptDebitCredit, promptDebitCredit},
                            {kFeaturePromptYesNo, promptYesNo},
                            {kFeatureDisplayText, displayText},
                            {kFeatureShowLogo, showLogo},
                            {kFeatureCanadianDebit, canadianDebit},
                            {kFeaturePromptTip, promptTip},
                            {kFeatureFuture1, future1},
                            {kFeaturePromptManualCardData, promptManualCardData}});
}

int32_t TKeystrel2::GetCanadianDebitDeviceCaps(int32_t* deviceType, std::string* deviceName,
                                               bool* canadianDebitPIN, bool* swipe,
                                               bool* responseValidation, bool* initIdlePrompt,
                                               bool* displayResponse, bool* advisePrinterDown,
                                               bool* macData, bool* getMID, bool*, bool*, bool*,
                                               bool*) {
  // Swipe uses the same feature number as cardSwipe in the other query. The four unnamed pointers
  // are never written.
  return QueryCapabilities(*bridge_, deviceType_, deviceType, deviceName,
                           {{kFeatureCanadianDebitPIN, canadianDebitPIN},
                            {kFeatureCardSwipe, swipe},
                            {kFeatureResponseValidation, responseValidation},
                            {kFeatureInitIdlePrompt, initIdlePrompt},
                            {kFeatureDisplayResponse, displayResponse},
                            {kFeatureAdvisePrinterDown, advisePrinterDown},
                            {kFeatureMACData, macData},
                            {kFeatureGetMID, getMID}});
}

int32_t TKeystrel2::PromptCardSwipe(std::string* trackData, std::string* track1,
                                    std::string* track2, std::string* track3, std::string* ccNum,
                                    std::string* expMonth, std::string* expYear,
                                    std::string* name) {
  return Trapped("Exception in ppd2 card swipe: ", [&] {
    // Declared inside the body so that its destructor wipes the card texts on return and also when
    // the call raises.
    Keystrel2CardTexts card;
    int32_t response = bridge_->PromptCardSwipe(card);
    // On another response the caller's strings are left untouched, not emptied.
    if (response == 0)
      CopyCard(card, trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return response;
  });
}

int32_t TKeystrel2::PromptManualCardData(uint8_t promptOption, std::string* trackData,
                                         std::string* track1, std::string* track2,
                                         std::string* track3, std::string* ccNum,
                                         std::string* expMonth, std::string* expYear,
                                         std::string* name) {
  return Trapped("Exception in ppd2 card swipe: ", [&] {
    Keystrel2CardTexts card;
    int32_t response = bridge_->PromptManualCardData(promptOption, card);
    if (response == 0)
      CopyCard(card, trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return response;
  });
}

int32_t TKeystrel2::PromptDebitOrCredit(int32_t* cardType) {
  return Trapped("Exception in prompt Debit or Credit: ", [&] {
    // Tells two outcomes apart: after a trapped exception the caller reads this 0, while a
    // completed call overwrites it, whatever the response, with the bridge's value, which is -1 if
    // the server set none.
    if (cardType) *cardType = 0;
    int32_t value = -1;
    int32_t response = bridge_->PromptDebitOrCredit(value);
    if (cardType) *cardType = value;
    return Keystrel2MapA(response);
  });
}

int32_t TKeystrel2::PromptYesNo(const std::string& text, bool* yesNo) {
  return Trapped("Exception in ppd2 YesNo: ", [&] {
    bool value = false;
    int32_t response = bridge_->PromptYesNo(text, value);
    if (response == 0 && yesNo) *yesNo = value;
    return response;
  });
}

int32_t TKeystrel2::PromptDebitPIN(const std::string& title, const std::string& ccNum,
                                   const std::string& amount, std::string* pinBlock,
                                   std::string* pinKey) {
  return Trapped("Exception in prompt debit pin: ", [&] {
    std::string b, k;
    // An empty title selects the server call that takes no title.
    int32_t response = title.empty() ? bridge_->PromptDebitPin(ccNum, amount, b, k)
                                     : bridge_->PromptDebitPinEx(title, ccNum, amount, b, k);
    if (response == 0) {
      CopyOut(pinBlock, b);
      CopyOut(pinKey, k);
    }
    // Plain strings do not wipe themselves as Keystrel2CardTexts does, so these copies are cleared
    // by hand once the caller has its own.
    WipeText(b);
    WipeText(k);
    return Keystrel2MapB(response);
  });
}

int32_t TKeystrel2::PromptSignature(const std::string& title, std::string* fileName,
                                    bool displayCapturedSignature) {
  return Trapped("Exception in ppd2 prompt signature: ", [&] {
    std::string file;
    int32_t response = bridge_->PromptSignatureEx(title, displayCapturedSignature, file);
    if (response == 0 && fileName) *fileName = file;
    return response;
  });
}

// The response comes back unmapped here and in the four operations below, so a 4 can be the
// server's own answer or a trapped exception; only the exception is logged by Trapped.
int32_t TKeystrel2::DisplayText(const std::string& text) {
  return Trapped("Exception in ppd2 Display Text: ", [&] { return bridge_->DisplayText(text); });
}
int32_t TKeystrel2::ShowLogo() {
  return Trapped("Exception in ppd2 Show Logo: ", [&] { return bridge_->ShowLogo(); });
}
int32_t TKeystrel2::UpdateLogo() {
  return Trapped("Exception in ppd2 Update Logo: ", [&] { return bridge_->UpdateLogo(); });
}
int32_t TKeystrel2::SlideShowSetup() {
  return Trapped("Exception in ppd2 SlideShowSetup: ", [&] { return bridge_->SlideShowSetup(); });
}
int32_t TKeystrel2::LoadFormsToDevice() {
  return Trapped("Exception in ppd2 Load Slides: ", [&] { return bridge_->LoadSlides(); });
}

int32_t TKeystrel2::PromptTip(int32_t* tipAmount) {
  return Trapped("Exception in prompt tip: ", [&] {
    if (tipAmount) *tipAmount = 0;
    int32_t value = 0;
    int32_t response = bridge_->PromptTip(value);
    // Unlike PromptFleet, the tip is handed over on any response: if the server sets 500 and
    // answers 3, the caller gets 500 together with result 3. After an exception the preset 0
    // remains.
    if (tipAmount) *tipAmount = value;
    return Keystrel2MapA(response);
  });
}

int32_t TKeystrel2::PromptTipEx(int32_t language, const std::string& amount, int32_t* tipAmount) {
  return Trapped("Exception in prompt tip: ", [&] {
    if (tipAmount) *tipAmount = 0;
    int32_t value = 0;
    int32_t response = bridge_->PromptTipEx(language, amount, value);
    if (tipAmount) *tipAmount = value;
    return Keystrel2MapA(response);
  });
}

int32_t TKeystrel2::PromptFleet(const std::string& prompt, std::string* value) {
  return Trapped("Exception in prompt fleet: ", [&] {
    // Cleared up front, so any outcome other than response 0 leaves an empty text rather than an
    // old one.
    if (value) value->clear();
    std::string v;
    int32_t response = bridge_->PromptFleet(prompt, v);
    if (response == 0 && value) *value = v;
    return Keystrel2MapA(response);
  });
}

int32_t TKeystrel2::PromptCanadianDebitPIN(const std::string&, const std::string&, int32_t, int32_t,
                                           int32_t, std::string*, std::string*, std::string*,
                                           std::string*, int32_t*) {
  // The bridge answers 1 without touching the server, so no output is written and no server error
  // can arise.
  return bridge_->PromptCanadianDebitPIN();
}

int32_t TKeystrel2::CanadianDebitOperation(int32_t operation, int32_t language,
                                           const std::string& value1, const std::string& value2) {
  // Runs without Trapped and without a map: server errors pass to the caller and the response is
  // returned as it is.
  return bridge_->CanadianDebitOperation(operation, language, value1, value2);
}

int32_t TKeystrel2::GetCanadianDebitResponseValidation(
    int32_t language, const std::string& macBlock, const std::string& msgKey,
    const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
    const std::string& bankResponseCode, const std::string& balance, const std::string& mid,
    const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
    const std::string& approvalCode, const std::string& posSequenceNo, std::string* macResult) {
  std::string result;
  int32_t response = bridge_->GetCanadianDebitResponseValidation(
      language, macBlock, msgKey, pinKey, macKey, isoResponseCode, bankResponseCode, balance, mid,
      tranDate, tranTime, transactionType, approvalCode, posSequenceNo, result);
  // The bridge fills result with decimal text even on a non-zero response, so this test keeps it
  // from the caller then. A server value of -2 with response 0 arrives as "-2".
  if (response == 0 && macResult) *macResult = result;
  return response;
}

int32_t TKeystrel2::GetCanadianDebitMACData(const std::string&, int32_t, const std::string&,
                                            const std::string&, const std::string&,
                                            const std::string&, std::string*) {
  return bridge_->GetCanadianDebitMACData();
}

int32_t TKeystrel2::GetCanadianDebitSerialNo(std::string* serialNo) {
  std::string value;
  int32_t response = bridge_->GetCanadianDebitSerialNo(value);
  if (response == 0 && serialNo) *serialNo = value;
  return response;
}

int32_t TKeystrel2::GetDeviceMID(std::string* mid) {
  std::string value;
  int32_t response = bridge_->GetDeviceMid(value);
  if (response == 0 && mid) *mid = value;
  return response;
}

void RegisterKeystrel2DeviceClasses() {
  // The server reference is made now, before the library's own end is set up (see
  // keystrel2_intf.cpp).
  (void)SecondGenerationServerHeld();
  // type is captured by value because the factory runs after the loop variable is gone. Every
  // object made this way builds its own bridge, yet all bridges share the one server reference.
  for (int32_t type : {kVeriFonePINPad1000, kMagTekIPADSC, kVeriFoneVx820, kMagTekDynaProSC,
                       kIngenicoISC250, kIngenicoIPP320})
    RegisterDeviceClass(type, [type] { return std::make_unique<TKeystrel2>(type); });
}

}  // namespace pinpad
