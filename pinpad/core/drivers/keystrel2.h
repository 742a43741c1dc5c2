#pragma once
// TKeystrel2: the device class of the second-generation types (1, 18, 19, 23, 24, 25), which the
// payment product's second-generation device server drives. Every device operation is one call
// through its bridge (TKeystrel2Intf); the server's outputs reach the caller as each operation
// states, and its response code becomes the TranResult as it is, or through map A (0, 1, 3 kept,
// else 4) or map B (0, 1 kept, 3 and 4 give 3, else 4).
//
// A failing call into the server raises KeystrelError; the operations that trap it trace
// "Exception in ..." with its text and give 4, the others leave it to the export, which gives 4.
// The serial link underneath is built but never opened.
#include <cstdint>
#include <memory>
#include <string>

#include "pinpad/core/drivers/keystrel2_intf.h"
#include "pinpad/core/link/verifone_serial_device.h"

namespace pinpad {

class TKeystrel2 : public VeriFoneSerialDevice {
 public:
  // Creates the bridge (and so the server object) and asks the server for the device name.
  // `deviceType` is the library's DeviceType code the object serves, which the capability
  // queries report.
  explicit TKeystrel2(int32_t deviceType);
  ~TKeystrel2() override;

  int32_t LoadSettings() override;  // raises: never reached
  int32_t InitPINPad(platform::HWND ownerWindow) override;
  int32_t ClosePINPad() override;
  int32_t Reset() override;
  int32_t GetConfiguredDeviceCapsEx2(int32_t* deviceType, std::string* deviceName, bool* debitPIN,
                                     bool* cardSwipe, bool* signature, bool* promptDebitCredit,
                                     bool* promptYesNo, bool* displayText, bool* showLogo,
                                     bool* canadianDebit, bool* promptTip, bool* future1,
                                     bool* promptManualCardData) override;
  int32_t PromptCardSwipe(std::string* trackData, std::string* track1, std::string* track2,
                          std::string* track3, std::string* ccNum, std::string* expMonth,
                          std::string* expYear, std::string* name) override;
  int32_t PromptManualCardData(uint8_t promptOption, std::string* trackData, std::string* track1,
                               std::string* track2, std::string* track3, std::string* ccNum,
                               std::string* expMonth, std::string* expYear,
                               std::string* name) override;
  int32_t PromptDebitOrCredit(int32_t* cardType) override;
  int32_t PromptYesNo(const std::string& text, bool* yesNo) override;
  int32_t PromptDebitPIN(const std::string& title, const std::string& ccNum,
                         const std::string& amount, std::string* pinBlock,
                         std::string* pinKey) override;
  int32_t PromptSignature(const std::string& title, std::string* fileName,
                          bool displayCapturedSignature) override;
  int32_t DisplayText(const std::string& text) override;
  int32_t ShowLogo() override;
  int32_t UpdateLogo() override;
  int32_t SlideShowSetup() override;
  int32_t LoadFormsToDevice() override;
  int32_t PromptTip(int32_t* tipAmount) override;
  int32_t PromptTipEx(int32_t language, const std::string& amount, int32_t* tipAmount) override;
  int32_t PromptFleet(const std::string& prompt, std::string* value) override;
  int32_t PromptCanadianDebitPIN(const std::string& track2, const std::string& amount,
                                 int32_t language, int32_t transactionType, int32_t tipSupport,
                                 std::string* pinBlock, std::string* macBlock,
                                 std::string* bankAccountType, std::string* serialNo,
                                 int32_t* tipAmount) override;
  int32_t CanadianDebitOperation(int32_t operation, int32_t language, const std::string& value1,
                                 const std::string& value2) override;
  int32_t GetCanadianDebitDeviceCaps(int32_t* deviceType, std::string* deviceName,
                                     bool* canadianDebitPIN, bool* swipe, bool* responseValidation,
                                     bool* initIdlePrompt, bool* displayResponse,
                                     bool* advisePrinterDown, bool* macData, bool* getMID,
                                     bool* future2, bool* future3, bool* future4,
                                     bool* future5) override;
  int32_t GetCanadianDebitResponseValidation(
      int32_t language, const std::string& macBlock, const std::string& msgKey,
      const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
      const std::string& bankResponseCode, const std::string& balance, const std::string& mid,
      const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
      const std::string& approvalCode, const std::string& posSequenceNo,
      std::string* macResult) override;
  int32_t GetCanadianDebitMACData(const std::string& mid, int32_t transactionType,
                                  const std::string& amount, const std::string& accountType,
                                  const std::string& posSequenceNo, const std::string& track2,
                                  std::string* macData) override;
  int32_t GetCanadianDebitSerialNo(std::string* serialNo) override;
  int32_t GetDeviceMID(std::string* mid) override;
  void InitComPort() override;      // raises: never reached
  bool SetToIdlePrompt() override;  // raises: never reached

  // The bridge, for the set-up dialog's second-generation pages.
  TKeystrel2Intf& Bridge() { return *bridge_; }
  int32_t ServedDeviceType() const { return deviceType_; }

 private:
  int32_t deviceType_;
  std::unique_ptr<TKeystrel2Intf> bridge_;
};

// Maps of a server response to a TranResult.
int32_t Keystrel2MapA(int32_t response);
int32_t Keystrel2MapB(int32_t response);

// Registers TKeystrel2 as the device class of the six second-generation types.
void RegisterKeystrel2DeviceClasses();

}  // namespace pinpad
