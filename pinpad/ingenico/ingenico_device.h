#pragma once
// The Ingenico pad object over the three OPOS-style controls (components/opos): `TPLOPOSPINPad`
// owns the controls and opens and closes them, hands each of their events to a registered
// callback as a `TEventResults` record, and runs the prompts; `TIngenico` supplies the
// logical device name, the colour and clear-screen commands and the form commands.
//
// The controls belong to the thread that made the object (the library's caller); their events
// arrive there while it processes its events. A prompt returns as soon as the pad shows it; the
// answer comes later through the callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/opos/opos_controls.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/ingenico/ingenico_models.h"
#include "platform/com/com.h"

namespace pinpad {

// One pad event, for the callback; reused for the next event. PIN data and tracks are wiped when
// it is cleared.
struct TEventResults {
  int32_t Model = -1;
  int32_t FormIndex = -1;  // the form shown when the event came (IngenicoFormIndex)
  int32_t Status = -1;     // 58 data received, 9 error, or the form's answer code
  SecureText Track1;       // without sentinels
  SecureText Track2;
  SecureText PINBlock;
  SecureText PINKey;  // the last 16 characters of the additional security information
  IIVICMForm* FormControl = nullptr;  // for the signature's points
  void Clear();
};

// The three controls with their event sinks: created by ProgID; a control that cannot be made
// raises KeystrelError naming it.
class TfrmIngenicoCtls {
 public:
  struct Handlers {
    std::function<void(int32_t status)> msrData, pinData, formData;
    std::function<void(int32_t resultCode)> msrError, pinError, formError;
  };
  explicit TfrmIngenicoCtls(Handlers handlers);
  ~TfrmIngenicoCtls();
  // Releases the controls without a call to them (while the library unloads): the advises are
  // left to the controls' own end.
  void ReleaseWithoutCalls();
  TfrmIngenicoCtls(const TfrmIngenicoCtls&) = delete;
  TfrmIngenicoCtls& operator=(const TfrmIngenicoCtls&) = delete;

  platform::com::ComPtr<IOPOSMSR> PL_OPOSMSR;
  platform::com::ComPtr<IOPOSPINPad> PL_OPOSPINPad;
  platform::com::ComPtr<IIVICMForm> PL_IVICMForm;

 private:
  struct Advised {
    platform::com::ComPtr<IUnknown> control;
    IID eventIid;
    DWORD cookie = 0;
  };
  void Advise(IUnknown* control, const IID& eventIid, std::function<void(int32_t)> onData,
              std::function<void(int32_t)> onError);
  std::vector<Advised> advised_;
};

class TPLOPOSPINPad {
 public:
  using ResultsCallback = std::function<void(void* data, const TEventResults& results)>;

  TPLOPOSPINPad();
  virtual ~TPLOPOSPINPad();
  TPLOPOSPINPad(const TPLOPOSPINPad&) = delete;
  TPLOPOSPINPad& operator=(const TPLOPOSPINPad&) = delete;

  virtual std::string GetDeviceName() = 0;
  virtual void SetTextForeColor(int32_t color);
  virtual void SetTextBackColor(int32_t color);
  virtual bool ClearScreen();
  virtual bool StoreForm(int32_t index, const std::string& fileName, bool showAfterwards);
  // Stores every form of the model's form folder; a failure is shown to the operator (the set-up
  // dialog's command). True when all were stored.
  virtual bool LoadAllFormsToDevice();
  virtual bool ClearAllFormsFromDevice();
  virtual bool ValidateFormsExistOnDevice();
  virtual bool IsFormSupported(int32_t index);
  virtual bool DisplayText(const std::string& text);
  virtual bool ShowLogo();
  virtual int32_t PromptCardSwipe();
  virtual int32_t PromptDebitOrCredit();
  virtual int32_t PromptYesNo(const std::string& question);
  virtual int32_t PromptPIN(const std::string& account, const std::string& amount);
  virtual int32_t PromptPINEx(const std::string& title, const std::string& account,
                              const std::string& amount);
  virtual int32_t PromptSignature(const std::string& title);

  void InitOPOS(int32_t model);
  // Writes the OPOS service settings and opens and claims the three controls (unless open).
  // When a step fails, whatever it opened or claimed is released and closed again.
  bool Init();
  // Releases what is claimed and closes what is open; a control that is not open hears nothing.
  bool Close();
  // Close and Init; false when the close failed.
  bool Reset();
  bool ShowForm(int32_t index);
  bool DisplayFormOnDevice(int32_t index, const std::string& path);

  int32_t Model() const { return model_; }
  int32_t CurrentForm() const { return currentForm_; }
  int32_t LastStatus() const { return lastStatus_; }
  bool Opened() const { return opened_; }
  // Releases the controls without a call to them (while the library unloads).
  void ReleaseControlsWithoutCalls() {
    if (controls_) controls_->ReleaseWithoutCalls();
  }
  void SetResultsCallback(ResultsCallback callback, void* data);

  // The controls' events.
  void OPOS_MSR_DataEvent(int32_t status);
  void OPOS_MSR_ErrorEvent(int32_t resultCode);
  void OPOS_PIN_DataEvent(int32_t status);
  void OPOS_PIN_ErrorEvent(int32_t resultCode);
  void OPOS_Form_DataEvent(int32_t status);
  void OPOS_Form_ErrorEvent(int32_t resultCode);
  void FireResultsEvent(int32_t status, std::string_view track1, std::string_view track2,
                        std::string_view pinBlock, std::string_view keyInformation);

 protected:
  TIngenicoInfo Info() const { return TIngenicoInfo(model_); }
  TfrmIngenicoCtls* Controls() const { return controls_.get(); }
  IIVICMForm* Form() const { return controls_ ? controls_->PL_IVICMForm.get() : nullptr; }
  // DirectIO on the form control with empty text; its OPOS result.
  int32_t FormDirectIO(int32_t command, int32_t data);
  // The form control's DeviceEnabled (and DataEventEnabled) switched on when off.
  void EnableForm(bool dataEvents);

 private:
  // What the object holds of one control: opened, claimed.
  struct Held {
    bool open = false;
    bool claimed = false;
  };
  bool OpenControls();
  void WriteServiceSettings();
  // A prompt's common start: 6 without controls, 1 when the model lacks the capability.
  int32_t PromptRefusal(bool capable) const;

  int32_t model_ = 0;
  int32_t currentForm_ = 1;
  int32_t lastStatus_ = -1;
  bool opened_ = false;
  Held msr_, pinPad_, form_;
  std::unique_ptr<TfrmIngenicoCtls> controls_;
  TEventResults results_;
  ResultsCallback callback_;
  void* callbackData_ = nullptr;
};

class TIngenico final : public TPLOPOSPINPad {
 public:
  explicit TIngenico(int32_t model) { InitOPOS(model); }

  std::string GetDeviceName() override { return "Ing6XXX"; }
  void SetTextForeColor(int32_t color) override;
  void SetTextBackColor(int32_t color) override;
  bool ClearScreen() override;
  bool ClearAllFormsFromDevice() override;
  bool ValidateFormsExistOnDevice() override;
  bool IsFormSupported(int32_t index) override;
};

}  // namespace pinpad
