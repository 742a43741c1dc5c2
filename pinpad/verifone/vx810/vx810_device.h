#pragma once
// TVX810: the VeriFone Vx 810 Canadian-debit pad over the VeriFone serial link. It swipes cards,
// asks for a tip and has the total confirmed, takes the Canadian-debit PIN, runs the four debit
// display operations, validates responses, makes MAC data and gives the pad's serial number and
// the merchant id; every other operation keeps the default of TPINPad ("Function not supported by
// device"). The commands and replies are those of vx810_protocol.h. The operations run inside the
// generic status window and read its Cancel button through the status-window routines.
//
// The prompts end with the closing step (the status window hidden, the pad back at its idle
// prompt). The waits for the customer's swipe end at the device's customer limit
// (customer_wait.h) as cancelled. A command the pad does not acknowledge, a pulled plug
// included, fails the operation with 4 ("Function Failed"). Amounts go on the wire as "0.00" with
// "." whatever the locale; a negative amount is refused (10) and a blank track 2 (11) before
// anything is sent.
#include <cstdint>
#include <optional>
#include <string>

#include "pinpad/core/link/verifone_serial_device.h"
#include "pinpad/verifone/vx810/vx810_protocol.h"

namespace pinpad {

class TVX810 : public VeriFoneSerialDevice {
 public:
  static constexpr std::string_view kDeviceName = "VeriFone Vx 810 (Canadian Debit)";

  TVX810();

  int32_t LoadSettings() override;
  int32_t Reset() override;
  int32_t GetConfiguredDeviceCapsEx2(int32_t* deviceType, std::string* deviceName, bool* debitPIN,
                                     bool* cardSwipe, bool* signature, bool* promptDebitCredit,
                                     bool* promptYesNo, bool* displayText, bool* showLogo,
                                     bool* canadianDebit, bool* promptTip, bool* future1,
                                     bool* promptManualCardData) override;
  int32_t PromptCardSwipe(std::string* trackData, std::string* track1, std::string* track2,
                          std::string* track3, std::string* ccNum, std::string* expMonth,
                          std::string* expYear, std::string* name) override;
  int32_t PromptTipEx(int32_t language, const std::string& amount, int32_t* tipAmount) override;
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

  void InitComPort() override;
  bool SetToIdlePrompt() override;

 private:
  // Sends a command framed, wanting the pad's reply frame when its row says so.
  bool Send(const vx810::Command& command, std::string_view text);
  // Waits for the reply text of a command for as long as its row says.
  std::optional<std::string> WaitForReply(const vx810::Command& command);
  // Asks the customer for the tip on `amount` ("S21"): 0 with the tip's cents, or the result the
  // prompt ends with, after the closing step (no reply: 3; the pad's "03": 3, or 4 when
  // `padCancelFails`; any other failure: 4).
  int32_t AskTip(int32_t language, const std::string& amount, bool padCancelFails, int32_t* cents);
  // The configured "MID"; empty when the settings cannot be read.
  std::string ReadMID();
};

}  // namespace pinpad
