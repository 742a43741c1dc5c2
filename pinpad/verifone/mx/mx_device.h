#pragma once
// TMXDevice: the VeriFone Mx 8xx pads over the VeriFone serial link. Every operation loads one of
// the pad's forms, shows it, and waits for the event or data frame the pad sends back; the
// commands and replies are those of mx_protocol.h, the forms and metrics those of the model
// (mx_models.h). The operations run inside the generic status window (DisplayText without one)
// and read the operator's buttons through the status-window routines of TPINPad.
//
// The prompts start with Reset and end with the closing step (the status window hidden, the pad
// back on its idle form); the text, image and file operations leave what they showed on the pad.
// When the port stops working (an unplugged pad) a failed exchange gives 2 ("Communication
// error") instead of 4.
#include <cstdint>
#include <memory>
#include <string>

#include "pinpad/core/link/verifone_serial_device.h"
#include "pinpad/verifone/mx/mx_models.h"
#include "pinpad/verifone/mx/mx_protocol.h"

namespace pinpad {

class TMXDevice : public VeriFoneSerialDevice {
 public:
  // Waits of the operations, in ms.
  static constexpr uint32_t kAnswerWaitMs = 120000;  // buttons, tip
  static constexpr uint32_t kPinWaitMs = 60000;
  static constexpr uint32_t kImageReplyWaitMs = 5000;
  static constexpr uint32_t kTransferReplyWaitMs = 1000;
  static constexpr uint32_t kTransferDoneWaitMs = 1000;
  static constexpr uint32_t kUploadWaitMs = 120000;
  static constexpr uint32_t kLateFrameWaitMs = 1000;
  static constexpr uint32_t kSlidePauseMs = 500;

  explicit TMXDevice(const mx::Model& model);
  ~TMXDevice() override;  // closes the port before the filter goes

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
  int32_t PromptManualCardData(uint8_t, std::string*, std::string*, std::string*, std::string*,
                               std::string*, std::string*, std::string*, std::string*) override {
    return kFunctionNotSupported;
  }
  int32_t PromptDebitOrCredit(int32_t* cardType) override;
  int32_t PromptYesNo(const std::string& text, bool* yesNo) override;
  int32_t PromptDebitPIN(const std::string& title, const std::string& ccNum,
                         const std::string& amount, std::string* pinBlock,
                         std::string* pinKey) override;
  int32_t PromptSignature(const std::string& title, std::string* fileName,
                          bool displayCapturedSignature) override;
  int32_t DisplayText(const std::string& text) override;
  int32_t ShowLogo() override;
  int32_t NextSlide(const std::atomic<bool>& stop) override;
  int32_t LoadFormsToDevice() override;
  int32_t ShowDeviceImage(const std::string& fileName) override;
  int32_t DownloadFile(const std::string& folder, const std::string& fileName) override;
  int32_t PromptTip(int32_t* tipAmount) override;
  int32_t PromptTipEx(int32_t language, const std::string& amount, int32_t* tipAmount) override;

  void InitComPort() override;
  bool SetToIdlePrompt() override;
  bool FilterReceivedChar(char c) override;
  void ResetReceiveFilter() override;
  // Before a signature capture, after its form is shown: the Mx 860 sends its preparation
  // command (false when the pad does not take it, after the closing step); the others do nothing.
  virtual bool PrepareSignature();

  // The pad's file names of its logo and slides.
  static std::string SlideFileName(int index) { return "Slide" + std::to_string(index) + ".jpg"; }

  // Fields.
  bool KeepScreen = false;   // PromptYesNo leaves the question on the pad (PromptTipEx)
  bool DisplayBusy = false;  // DisplayText is sending; Reset and DisplayText refuse meanwhile
  int SlideIndex = 0;        // the slide NextSlide showed last
  int SlideCount = 0;        // from the device's settings
  const mx::Model& model;

 protected:
  // Sends the command framed; `reply`: waits for the pad's reply frame too.
  bool Send(const std::string& command, bool reply);
  // "XIFM" with the form, then "XSFM", both with a reply.
  bool ShowForm(std::string_view form, mx::FormMode mode);

 private:
  // The outputs of a card-data frame: the tracks, the track data and the parsed fields; 4 when
  // the frame holds no track.
  int32_t TakeSwipe(const mx::CardSwipeReply& reply, std::string* trackData, std::string* track1,
                    std::string* track2, std::string* track3, std::string* ccNum,
                    std::string* expMonth, std::string* expYear, std::string* name);
  // One capture, saved as the signature file: 0, or the failure.
  int32_t CaptureSignature();

  mx::ReceiveFilter filter_;  // under the receive lock
};

// One class per model: the model's row of the table.
class TMX830 : public TMXDevice {
 public:
  TMX830();
};
class TMX850 : public TMXDevice {
 public:
  TMX850();
};
class TMX860 : public TMXDevice {
 public:
  TMX860();
};
class TMX870 : public TMXDevice {
 public:
  TMX870();
};
class TMX880 : public TMXDevice {
 public:
  TMX880();
};

// The device object of an Mx device type (13 to 17); nullptr for any other type.
std::unique_ptr<TPINPad> CreateMXDevice(int32_t deviceType);

}  // namespace pinpad
