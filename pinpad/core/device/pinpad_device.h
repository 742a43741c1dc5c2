#pragma once
// TPINPad: the abstract class of every device the library drives through its one device object.
// One virtual operation per device function, in slot order; every operation but the destructor
// returns a TranResult. Text outputs are caller-owned strings (the export boundary copies them
// into the caller's buffers); flag outputs are bools.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "pinpad/core/base/device_types.h"
#include "platform/window_handles.h"

namespace pinpad {

class TfrmPINPadStatus;

// The limit of every wait that has none of its own ("no time limit" for a pad reply, the PC
// answers of the polling defaults): no wait of the library hangs the caller for ever.
inline constexpr uint32_t kLongestWaitMs = 10 * 60 * 1000;

// The PC card-swipe dialog that the default PromptCardSwipe runs (registered by the library's
// windows): true when a card was swiped or typed and the outputs filled, false when cancelled.
using PCCardSwipeDialog =
    std::function<bool(platform::HWND owner, std::string* trackData, std::string* track1,
                       std::string* track2, std::string* track3, std::string* ccNum,
                       std::string* expMonth, std::string* expYear, std::string* name)>;
void SetPCCardSwipeDialog(PCCardSwipeDialog dialog);

class TPINPad {
 public:
  TPINPad() = default;
  TPINPad(const TPINPad&) = delete;
  TPINPad& operator=(const TPINPad&) = delete;

  virtual int32_t LoadSettings() = 0;
  virtual ~TPINPad() = default;
  virtual int32_t InitPINPad(platform::HWND ownerWindow) = 0;
  virtual int32_t ClosePINPad() = 0;
  virtual int32_t Reset() = 0;
  virtual int32_t GetConfiguredDeviceCapsEx2(int32_t* deviceType, std::string* deviceName,
                                             bool* debitPIN, bool* cardSwipe, bool* signature,
                                             bool* promptDebitCredit, bool* promptYesNo,
                                             bool* displayText, bool* showLogo, bool* canadianDebit,
                                             bool* promptTip, bool* future1,
                                             bool* promptManualCardData) = 0;
  virtual int32_t PromptCardSwipe(std::string* trackData, std::string* track1, std::string* track2,
                                  std::string* track3, std::string* ccNum, std::string* expMonth,
                                  std::string* expYear, std::string* name);
  virtual int32_t PromptManualCardData(uint8_t promptOption, std::string* trackData,
                                       std::string* track1, std::string* track2,
                                       std::string* track3, std::string* ccNum,
                                       std::string* expMonth, std::string* expYear,
                                       std::string* name);
  virtual int32_t PromptDebitOrCredit(int32_t* cardType);
  virtual int32_t PromptYesNo(const std::string& text, bool* yesNo);
  virtual int32_t PromptDebitPIN(const std::string& title, const std::string& ccNum,
                                 const std::string& amount, std::string* pinBlock,
                                 std::string* pinKey);
  virtual int32_t PromptSignature(const std::string& title, std::string* fileName,
                                  bool displayCapturedSignature);
  virtual int32_t PromptAll(const std::string& amount, bool promptCardSwipe,
                            bool promptDebitOrCredit, bool promptSignature, std::string* trackData,
                            std::string* track1, std::string* track2, std::string* track3,
                            std::string* ccNum, std::string* expMonth, std::string* expYear,
                            std::string* name, int32_t* cardType, std::string* pinBlock,
                            std::string* pinKey, const std::string& sigTitle,
                            std::string* sigFileName, bool* sigAvailable);
  virtual int32_t DisplayText(const std::string& text);
  virtual int32_t ShowLogo();
  virtual int32_t UpdateLogo();
  virtual int32_t SlideShowSetup();
  // Called by the slide show's thread: the device's waits end early once stop is set.
  virtual int32_t NextSlide(const std::atomic<bool>& stop);
  virtual int32_t LoadFormsToDevice();
  virtual int32_t ShowDeviceImage(const std::string& fileName);
  virtual int32_t DownloadFile(const std::string& folder, const std::string& fileName);
  virtual int32_t PromptTip(int32_t* tipAmount);
  virtual int32_t PromptTipEx(int32_t language, const std::string& amount, int32_t* tipAmount);
  virtual int32_t PromptFleet(const std::string& prompt, std::string* value);
  virtual int32_t PromptCanadianDebitPIN(const std::string& track2, const std::string& amount,
                                         int32_t language, int32_t transactionType,
                                         int32_t tipSupport, std::string* pinBlock,
                                         std::string* macBlock, std::string* bankAccountType,
                                         std::string* serialNo, int32_t* tipAmount);
  virtual int32_t CanadianDebitOperation(int32_t operation, int32_t language,
                                         const std::string& value1, const std::string& value2);
  virtual int32_t GetCanadianDebitDeviceCaps(int32_t* deviceType, std::string* deviceName,
                                             bool* canadianDebitPIN, bool* swipe,
                                             bool* responseValidation, bool* initIdlePrompt,
                                             bool* displayResponse, bool* advisePrinterDown,
                                             bool* macData, bool* getMID, bool* future2,
                                             bool* future3, bool* future4, bool* future5);
  virtual int32_t GetCanadianDebitResponseValidation(
      int32_t language, const std::string& macBlock, const std::string& msgKey,
      const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
      const std::string& bankResponseCode, const std::string& balance, const std::string& mid,
      const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
      const std::string& approvalCode, const std::string& posSequenceNo, std::string* macResult);
  virtual int32_t GetCanadianDebitMACData(const std::string& mid, int32_t transactionType,
                                          const std::string& amount, const std::string& accountType,
                                          const std::string& posSequenceNo,
                                          const std::string& track2, std::string* macData);
  virtual int32_t GetCanadianDebitSerialNo(std::string* serialNo);
  virtual int32_t GetDeviceMID(std::string* mid);

  // Fields.
  bool Initialized = false;  // InitPINPad succeeded; InitPINPad then returns 0 at once
  bool CommError = false;  // the pad did not answer during InitPINPad; the link then sends nothing
  platform::HWND OwnerWindow = 0;
  std::string DeviceName;                  // display name, set by the concrete classes
  TfrmPINPadStatus* StatusForm = nullptr;  // status window of the call in progress, not owned

  // Status-window routines (the window side is TfrmPINPadStatus). With no status window they do
  // nothing (the queries answer false or 0).
  //
  // ApplyStayOnTop gives the window the stay-on-top style when the host's command line carries
  // "/STAYONTOP"; it leaves a pending key alone. Every layout routine clears the key, so each new
  // layout starts with no key pending.
  void ApplyStayOnTop();
  void HideStatusForm();
  void ShowStatusText(const std::string& text);
  void ShowSignatureOnStatusForm(const std::string& fileName);
  bool StatusFormCancelled();
  bool StatusFormKeyPressed();
  int32_t TakeStatusFormKey();
  void ShowInitializingStatus();
  void ShowBusyStatus();
  void ShowLoadingFormsStatus();
  void ShowLoadingImageStatus();
  void ShowCardSwipeStatus();
  void ShowManualEntryStatus();
  void ShowDebitOrCreditStatus();
  void ShowYesNoStatus(const std::string& question);
  void ShowPINStatus();
  void ShowSignatureStatus(const std::string& title, bool showPicture);
  void ShowPrinterDownStatus();
  void ShowTipStatus();
  void ShowFleetStatus();

 private:
  // The PC answer of the polling defaults: every 100 ms, events processed, the key taken; the
  // result of `answer` for a key it knows (0), 4 once the window is gone or hidden.
  int32_t PollStatusFormAnswer(int32_t firstKey, int32_t secondKey,
                               const std::function<void(int32_t)>& answer);
  // Runs `layout` on the status window after ApplyStayOnTop, with the key cleared.
  void ShowLayout(const std::function<void(TfrmPINPadStatus&)>& layout);
};

}  // namespace pinpad
