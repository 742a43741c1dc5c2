#pragma once
// TKeystrel2Intf: the bridge to the payment product's second-generation device server, the only
// code that talks to it. One operation per server method the library uses, named after it, each
// returning the server's response code unchanged (0 success). Outputs start from defined values
// (texts empty, flags false, the card type -1, other numbers 0); GetConfiguredDevice,
// GetDeviceName, SupportsFeature and PromptYesNo write theirs only on response 0, the others
// whatever the response.
//
// The server is one library-wide object (SecondGenerationServer): building a bridge creates it
// (an earlier one is released), destroying the bridge closes and releases it. A failing COM
// status, a server that cannot be created, or a call while none is held, raises KeystrelError.
#include <cstdint>
#include <string>
#include <string_view>

#include "pinpad/core/drivers/ikeystrel2.h"

namespace pinpad {

// The server's feature numbers, by the capability flag they fill.
enum Keystrel2Feature : int32_t {
  kFeatureShowLogo = 1,
  kFeatureGetMID = 7,
  kFeatureDebitPIN = 8,
  kFeatureCardSwipe = 9,  // CardSwipe and Swipe
  kFeatureSignature = 10,
  kFeaturePromptDebitCredit = 11,
  kFeaturePromptYesNo = 12,
  kFeatureDisplayText = 13,
  kFeatureCanadianDebit = 14,
  kFeatureCanadianDebitPIN = 15,
  kFeaturePromptTip = 16,
  kFeatureAdvisePrinterDown = 17,
  kFeatureMACData = 18,
  kFeatureDisplayResponse = 19,
  kFeatureInitIdlePrompt = 20,
  kFeatureResponseValidation = 21,
  kFeatureFuture1 = 22,
  kFeaturePromptManualCardData = 35,
};

// The library's language code to the server's: 1 gives 0, 2 gives 1, anything else -1.
int32_t ToServerLanguage(int32_t language);
// The server's prompt code of a fleet prompt text, compared exactly: "Driver Id" 0, "Odometer" 1,
// "Vehicle Id" 2, "Id" 3; -1 for any other text.
int32_t FleetPromptCode(std::string_view prompt);

// The eight texts of a card read, in the server's order.
struct Keystrel2CardTexts {
  std::string TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name;
  Keystrel2CardTexts() = default;
  Keystrel2CardTexts(const Keystrel2CardTexts&) = delete;
  Keystrel2CardTexts& operator=(const Keystrel2CardTexts&) = delete;
  ~Keystrel2CardTexts() { Clear(); }
  void Clear();  // wipes all eight
};

class TKeystrel2Intf {
 public:
  TKeystrel2Intf();           // creates the server object
  virtual ~TKeystrel2Intf();  // the server's Close (unless the library unloads), then released
  TKeystrel2Intf(const TKeystrel2Intf&) = delete;
  TKeystrel2Intf& operator=(const TKeystrel2Intf&) = delete;

  int32_t Init();
  int32_t Close();
  int32_t Reset();
  int32_t GetConfiguredDevice(int32_t& device);
  int32_t GetDeviceName(std::string& deviceName);
  int32_t SupportsFeature(int32_t feature, bool& supported);
  int32_t SupportsFeature(Keystrel2Feature feature, bool& supported) {
    return SupportsFeature(static_cast<int32_t>(feature), supported);
  }
  int32_t PromptCardSwipe(Keystrel2CardTexts& card);
  int32_t PromptManualCardData(uint8_t promptOption, Keystrel2CardTexts& card);
  int32_t PromptDebitOrCredit(int32_t& cardType);
  int32_t PromptYesNo(const std::string& text, bool& yesNo);
  int32_t PromptDebitPin(const std::string& ccNum, const std::string& amount, std::string& pinBlock,
                         std::string& pinKey);
  int32_t PromptDebitPinEx(const std::string& title, const std::string& ccNum,
                           const std::string& amount, std::string& pinBlock, std::string& pinKey);
  int32_t PromptSignatureEx(const std::string& title, bool displayCapturedSignature,
                            std::string& fileName);
  int32_t DisplayText(const std::string& text);
  int32_t ShowLogo();
  int32_t UpdateLogo();
  int32_t SlideShowSetup();
  int32_t LoadSlides();
  int32_t PromptTip(int32_t& tipAmount);
  int32_t PromptTipEx(int32_t language, const std::string& amount, int32_t& tipAmount);
  // The prompt text goes as its FleetPromptCode.
  int32_t PromptFleet(const std::string& prompt, std::string& value);
  int32_t CanadianDebitOperation(int32_t operation, int32_t language, const std::string& value1,
                                 const std::string& value2);
  // The server's MAC result as decimal text (a minus sign when negative).
  int32_t GetCanadianDebitResponseValidation(
      int32_t language, const std::string& macBlock, const std::string& msgKey,
      const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
      const std::string& bankResponseCode, const std::string& balance, const std::string& mid,
      const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
      const std::string& approvalCode, const std::string& posSequenceNo, std::string& macResult);
  int32_t GetCanadianDebitSerialNo(std::string& serialNo);
  int32_t GetDeviceMid(std::string& mid);
  // Not served by the server: 1 without a call.
  int32_t PromptCanadianDebitPIN() { return 1; }
  int32_t GetCanadianDebitMACData() { return 1; }
};

// Whether the library holds the server object (for tests and the set-up dialog).
bool SecondGenerationServerHeld();

}  // namespace pinpad
