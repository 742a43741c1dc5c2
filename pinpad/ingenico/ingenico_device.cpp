/*
 * Drives an Ingenico pad through three OPOS controls: a card reader, a PIN pad and a form.
 * InitOPOS takes the model; Init writes that model's service settings to the registry, then opens
 * and claims the controls. A prompt only starts its operation and returns; the answer arrives
 * later as a control event, which the sinks made in Advise pass to the OPOS_ handlers.
 * FireResultsEvent gathers it in results_ for the callback. Control calls have two outcomes: the
 * HRESULT, which Check turns into an exception, and the OPOS result code, which callers compare
 * themselves.
 */
#include "pinpad/ingenico/ingenico_device.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "components/opos/opos_constants.h"
#include "pinpad/core/base/html_parser.h"
#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/ingenico/ingenico_protocol.h"

namespace pinpad {
namespace {

using platform::com::ComPtr;

// Each of the three claims in OpenControls may wait this long, so an Init whose last claim runs
// out can take about 15 seconds.
constexpr int32_t kClaimTimeoutMs = 5000;
constexpr int32_t kStatusData = 58;
constexpr int32_t kStatusError = 9;
// The first status that is dropped: 255 is still reported, 256 is not.
constexpr int32_t kIgnoredStatus = 256;

// A control call that did not get through (another thread, a broken control) is an error.
void Check(HRESULT hr, const char* call) {
  if (FAILED(hr))
    throw KeystrelError(std::string("OPOS ") + call + " failed: " + platform::com::hresultHex(hr));
}

// The thread sleeps first and handles messages afterwards, so whatever arrives during the pause
// waits for its end.
void PauseAndPump(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  ProcessPendingMessages();
}

template <class I>
ComPtr<I> CreateControl(const char* progId) {
  ComPtr<I> control;
  const HRESULT hr = platform::com::createInstance(progId, control);
  if (FAILED(hr) || !control)
    throw KeystrelError(std::string("Cannot create ") + progId + ": " +
                        platform::com::hresultText(hr));
  return control;
}

// Each property is read first and written only when it is off. The device is enabled before its
// data events; with dataEvents false, events that are already on stay on.
template <class I>
void EnableControl(I* control, bool dataEvents) {
  bool on = false;
  Check(control->get_DeviceEnabled(&on), "DeviceEnabled");
  if (!on) Check(control->put_DeviceEnabled(true), "DeviceEnabled");
  if (!dataEvents) return;
  Check(control->get_DataEventEnabled(&on), "DataEventEnabled");
  if (!on) Check(control->put_DataEventEnabled(true), "DataEventEnabled");
}

// The amount as a currency value: ten-thousandths of the unit, from its whole cents.
int64_t AmountAsCurrency(const std::string& amount) {
  const std::optional<int64_t> cents = ParseAmountCents(amount);
  // The upper bound keeps the multiplication below from overflowing. 12.34 is 1234 cents and
  // becomes 123400. Text that does not parse and negative amounts throw; zero passes.
  if (!cents || *cents < 0 || *cents > INT64_MAX / 100) throw KeystrelError("Invalid amount");
  return *cents * 100;
}

}  // namespace

// FireResultsEvent calls this before it fills the record and again after the callback, so a
// callback must copy what it wants to keep.
void TEventResults::Clear() {
  Model = FormIndex = Status = -1;
  Track1.clear();
  Track2.clear();
  PINBlock.clear();
  PINKey.clear();
  FormControl = nullptr;
}

// ---- The controls ----

TfrmIngenicoCtls::TfrmIngenicoCtls(Handlers handlers) {
  // All three controls are made before the first Advise, so one that cannot be created throws
  // before any event connection exists.
  PL_OPOSMSR = CreateControl<IOPOSMSR>(opos::kProgIdMSR);
  PL_OPOSPINPad = CreateControl<IOPOSPINPad>(opos::kProgIdPINPad);
  PL_IVICMForm = CreateControl<IIVICMForm>(opos::kProgIdForm);
  Advise(PL_OPOSMSR.get(), opos::DIID_OPOSMSREvents, handlers.msrData, handlers.msrError);
  Advise(PL_OPOSPINPad.get(), opos::DIID_OPOSPINPadEvents, handlers.pinData, handlers.pinError);
  Advise(PL_IVICMForm.get(), opos::DIID_IVICMFormEvents, handlers.formData, handlers.formError);
}

void TfrmIngenicoCtls::ReleaseWithoutCalls() {
  // With the list emptied, the destructor finds no connection to unadvise.
  advised_.clear();
  PL_OPOSMSR.reset();
  PL_OPOSPINPad.reset();
  PL_IVICMForm.reset();
}

TfrmIngenicoCtls::~TfrmIngenicoCtls() {
  for (const Advised& a : advised_) platform::com::unadvise(a.control.get(), a.eventIid, a.cookie);
}

void TfrmIngenicoCtls::Advise(IUnknown* control, const IID& eventIid,
                              std::function<void(int32_t)> onData,
                              std::function<void(int32_t)> onError) {
  auto sink = platform::com::makeObject<platform::com::EventSink>(
      eventIid, [onData, onError](DISPID id, std::span<platform::com::Variant> args) {
        int32_t first = 0;
        // An event without arguments, or whose first one is not a number, reaches no handler.
        if (args.empty() || FAILED(args[0].deref().toInt32(first))) return;
        if (id == opos::DISPID_DataEvent && onData) onData(first);
        if (id == opos::DISPID_ErrorEvent && onError) onError(first);
      });
  Advised a{ComPtr<IUnknown>(control), eventIid};
  Check(platform::com::advise(control, eventIid, sink.get(), &a.cookie), "Advise");
  // Added only once advise has succeeded and filled in the cookie, so the destructor ends only
  // connections that were made.
  advised_.push_back(std::move(a));
}

// ---- Life cycle ----

TPLOPOSPINPad::TPLOPOSPINPad() {
  controls_ = std::make_unique<TfrmIngenicoCtls>(TfrmIngenicoCtls::Handlers{
      .msrData = [this](int32_t s) { OPOS_MSR_DataEvent(s); },
      .pinData = [this](int32_t s) { OPOS_PIN_DataEvent(s); },
      .formData = [this](int32_t s) { OPOS_Form_DataEvent(s); },
      .msrError = [this](int32_t rc) { OPOS_MSR_ErrorEvent(rc); },
      .pinError = [this](int32_t rc) { OPOS_PIN_ErrorEvent(rc); },
      .formError = [this](int32_t rc) { OPOS_Form_ErrorEvent(rc); },
  });
  PauseAndPump(100);
  // Before Open these are refused by the closed controls; each prompt sets what it needs.
  controls_->PL_OPOSMSR->put_DataEventEnabled(false);
  controls_->PL_OPOSPINPad->put_DataEventEnabled(false);
  controls_->PL_IVICMForm->put_BinaryConversion(opos::OPOS_BC_NIBBLE);
  controls_->PL_IVICMForm->put_DataEventEnabled(false);
  results_.Clear();
}

TPLOPOSPINPad::~TPLOPOSPINPad() {
  try {
    results_.Clear();
    // Ends the event connections while the members used by the handlers still exist, as each
    // handler holds this object's address.
    controls_.reset();
  } catch (...) {
  }
}

// The callback gets data back unchanged as its first argument. While no callback is set, events
// are still processed but nobody is told.
void TPLOPOSPINPad::SetResultsCallback(ResultsCallback callback, void* data) {
  callback_ = std::move(callback);
  callbackData_ = data;
}

void TPLOPOSPINPad::InitOPOS(int32_t model) {
  // Kept even when setting the colours fails, which is only logged: Init chooses the registry
  // settings by it.
  model_ = model;
  try {
    SetTextBackColor(kColorScreenBackground);
    SetTextForeColor(kColorBlack);
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("An error occurred while loading the Ingenico libraries: ") +
                  e.what());
  }
}

void TPLOPOSPINPad::WriteServiceSettings() {
  const IngenicoModel& row = Info().Row();
  auto openKey = [](TRMRegistry& reg, std::string_view path) {
    reg.RootKey = hkey_LOCAL_MACHINE;
    reg.SubKey = std::string(path);
    if (!reg.OpenKey(true)) throw KeystrelError("Cannot open " + reg.SubKey);
  };
  {
    TRMRegistry reg;
    openKey(reg, kOposLineDisplayKey);
    // Thrown before either key has been given a value; Init then returns false without opening a
    // control.
    if (row.type == 0) throw KeystrelError("No OPOS service values for this model");
    reg.WriteString("DeviceModel", row.lineDisplayModel);
    reg.WriteString("DisplayMode", row.lineDisplayMode);
    reg.CloseKey();
  }
  // What a model does not read keeps these defaults: the 3070 reads only the port, the 6550 also
  // the type, the 6780 all four.
  int32_t port = 1;
  std::string type, ipAddress, ipPort = "65000";
  if (model_ == kIngenico3070) ReadIngenico3070Settings(port);
  if (model_ == kIngenico6550) ReadIngenico6550Settings(port, type);
  if (model_ == kIngenico6780) ReadIngenico6780Settings(port, type, ipAddress, ipPort);
  TRMRegistry reg;
  openKey(reg, kOposSignatureCaptureKey);
  reg.WriteString("ConnectType", IngenicoConnectType(type));
  reg.WriteString("Port", IngenicoPortText(port));
  reg.WriteString("IPAddress", ipAddress);
  // The 6780 gets its IP port as text, the others as a number. Nothing changes ipPort for those,
  // so they get 65000.
  if (model_ == kIngenico6780)
    reg.WriteString("IPPort", ipPort);
  else if (!ipPort.empty())
    reg.WriteInteger("IPPort", StrToInt(ipPort));
  reg.CloseKey();
}

// With opened_ set, only TracksToRead is written again. Otherwise the controls are taken in turn,
// each opened and then claimed. The first OPOS refusal returns false and a failed call throws;
// either way the flags tell Close how far it got.
bool TPLOPOSPINPad::OpenControls() {
  const std::string name = GetDeviceName();
  TfrmIngenicoCtls& c = *controls_;
  int32_t rc = 0;
  // Each step is noted as soon as it succeeded, so that a failure gives back exactly that.
  if (!opened_) {
    if (!msr_.open) {
      Check(c.PL_OPOSMSR->Open(name, &rc), "Open");
      if (rc != opos::OPOS_SUCCESS) return false;
      msr_.open = true;
    }
    if (!msr_.claimed) {
      PauseAndPump(10);
      Check(c.PL_OPOSMSR->ClaimDevice(kClaimTimeoutMs, &rc), "ClaimDevice");
      if (rc != opos::OPOS_SUCCESS) return false;
      msr_.claimed = true;
    }
  }
  Check(c.PL_OPOSMSR->put_TracksToRead(opos::MSR_TR_1_2), "TracksToRead");
  if (opened_) return true;
  if (!pinPad_.open) {
    Check(c.PL_OPOSPINPad->Open(name, &rc), "Open");
    if (rc != opos::OPOS_SUCCESS) return false;
    pinPad_.open = true;
  }
  if (!pinPad_.claimed) {
    PauseAndPump(10);
    Check(c.PL_OPOSPINPad->ClaimDevice(kClaimTimeoutMs, &rc), "ClaimDevice");
    if (rc != opos::OPOS_SUCCESS) return false;
    pinPad_.claimed = true;
  }
  if (!form_.open) {
    Check(c.PL_IVICMForm->Open(name, &rc), "Open");
    if (rc != opos::OPOS_SUCCESS) return false;
    form_.open = true;
  }
  if (!form_.claimed) {
    PauseAndPump(10);
    Check(c.PL_IVICMForm->Claim(kClaimTimeoutMs, &rc), "Claim");
    if (rc != opos::OPOS_SUCCESS) return false;
    form_.claimed = true;
  }
  return true;
}

bool TPLOPOSPINPad::Init() {
  if (!controls_) return false;
  try {
    // Comes before OpenControls because an OPOS service looks up its configuration in the registry
    // when it is opened.
    WriteServiceSettings();
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("Ingenico service settings: ") + e.what());
    return false;
  }
  // A repeated Init that fails must not close what an earlier one opened: it returns false and the
  // controls stay as they were held.
  const bool openedBefore = opened_;
  bool ok = false;
  try {
    ok = OpenControls();
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("Ingenico open: ") + e.what());
  }
  if (ok) {
    opened_ = true;
    return true;
  }
  // What this call opened or claimed goes again, so that the next Init starts afresh.
  if (!openedBefore) Close();
  return false;
}

// Waiting form input is dropped first, then the controls are disabled, released and closed. Each
// flag is cleared only after its call got through, so after an exception another Close skips the
// steps already done.
bool TPLOPOSPINPad::Close() {
  if (!controls_) return true;
  try {
    TfrmIngenicoCtls& c = *controls_;
    int32_t count = 0, rc = 0;
    if (form_.claimed) {
      Check(c.PL_IVICMForm->get_DataCount(&count), "DataCount");
      if (count > 0) Check(c.PL_IVICMForm->ClearInput(&rc), "ClearInput");
    }
    if (msr_.claimed) Check(c.PL_OPOSMSR->put_DeviceEnabled(false), "DeviceEnabled");
    if (pinPad_.claimed) Check(c.PL_OPOSPINPad->put_DeviceEnabled(false), "DeviceEnabled");
    if (form_.claimed) Check(c.PL_IVICMForm->put_DeviceEnabled(false), "DeviceEnabled");
    if (msr_.claimed) {
      Check(c.PL_OPOSMSR->ReleaseDevice(&rc), "ReleaseDevice");
      msr_.claimed = false;
    }
    if (pinPad_.claimed) {
      Check(c.PL_OPOSPINPad->ReleaseDevice(&rc), "ReleaseDevice");
      pinPad_.claimed = false;
    }
    if (form_.claimed) {
      Check(c.PL_IVICMForm->Release(&rc), "Release");
      form_.claimed = false;
    }
    if (form_.open) {
      Check(c.PL_IVICMForm->Close(&rc), "Close");
      form_.open = false;
    }
    if (msr_.open) {
      Check(c.PL_OPOSMSR->Close(&rc), "Close");
      msr_.open = false;
    }
    if (pinPad_.open) {
      Check(c.PL_OPOSPINPad->Close(&rc), "Close");
      pinPad_.open = false;
    }
    opened_ = false;
    return true;
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("Ingenico close: ") + e.what());
    return false;
  }
}

// A failed Close ends it there, without an Init. Otherwise Init also writes the registry settings
// again.
bool TPLOPOSPINPad::Reset() { return Close() && Init(); }

// ---- Events ----

void TPLOPOSPINPad::OPOS_MSR_DataEvent(int32_t) {
  IOPOSMSR* msr = controls_->PL_OPOSMSR.get();
  SecureText track1, track2;
  try {
    Check(msr->get_Track1Data(track1.Out()), "Track1Data");
    Check(msr->get_Track2Data(track2.Out()), "Track2Data");
    track1.Settle();
    track2.Settle();
    if (ReadIngenicoSwipe(track1.view(), track2.view())) {
      FireResultsEvent(kStatusData, track1.view(), track2.view(), "", "");
    } else {
      // No card's tracks: the reader is ready for the next swipe, the prompt hears of an error.
      EnableControl(msr, true);
      FireResultsEvent(kStatusError, "", "", "", "");
    }
  } catch (const std::exception&) {
    FireResultsEvent(kStatusError, "", "", "", "");
  }
  int32_t rc = 0;
  // Reached after a good swipe, a bad one and a failed read alike, once the callback has returned.
  msr->ClearInput(&rc);
}

void TPLOPOSPINPad::OPOS_MSR_ErrorEvent(int32_t) {
  FireResultsEvent(kStatusError, "", "", "", "");
  int32_t rc = 0;
  controls_->PL_OPOSMSR->ClearInput(&rc);
}

void TPLOPOSPINPad::OPOS_PIN_DataEvent(int32_t) {
  IOPOSPINPad* pin = controls_->PL_OPOSPINPad.get();
  try {
    SecureText block, info;
    Check(pin->get_EncryptedPIN(block.Out()), "EncryptedPIN");
    Check(pin->get_AdditionalSecurityInformation(info.Out()), "AdditionalSecurityInformation");
    block.Settle();
    info.Settle();
    FireResultsEvent(kStatusData, "", "", block.view(), info.view());
    int32_t count = 0, rc = 0;
    Check(pin->get_DataCount(&count), "DataCount");
    if (count > 0) pin->ClearInput(&rc);
  } catch (const std::exception&) {
  }
}

void TPLOPOSPINPad::OPOS_PIN_ErrorEvent(int32_t) { FireResultsEvent(kStatusError, "", "", "", ""); }

void TPLOPOSPINPad::OPOS_Form_DataEvent(int32_t status) {
  // An ignored status also leaves the input uncleared. Others are passed on as they are, where the
  // reader and the PIN pad report kStatusData.
  if (status >= kIgnoredStatus) return;
  FireResultsEvent(status, "", "", "", "");
  int32_t rc = 0;
  controls_->PL_IVICMForm->ClearInput(&rc);
}

void TPLOPOSPINPad::OPOS_Form_ErrorEvent(int32_t) {
  FireResultsEvent(kStatusError, "", "", "", "");
}

// Runs inside a control's event, so a standard exception, the callback's included, ends here
// instead of passing into the control. A status of 256 or more changes nothing, not even
// lastStatus_.
void TPLOPOSPINPad::FireResultsEvent(int32_t status, std::string_view track1,
                                     std::string_view track2, std::string_view pinBlock,
                                     std::string_view keyInformation) {
  if (status >= kIgnoredStatus) return;
  try {
    lastStatus_ = status;
    results_.Clear();
    results_.Model = model_;
    results_.FormIndex = currentForm_;
    results_.FormControl = Form();
    results_.Status = status;
    results_.Track1.assign(track1);
    results_.Track2.assign(track2);
    results_.PINBlock.assign(pinBlock);
    std::string key = IngenicoPINKey(keyInformation);
    results_.PINKey.assign(key);
    WipeText(key);
    int32_t rc = 0;
    // Sent for every reported event, swipes and form answers included. It comes before the
    // callback, so a transaction begun in the callback is not ended here.
    if (controls_) controls_->PL_OPOSPINPad->EndEFTTransaction(opos::PPAD_EFT_NORMAL, &rc);
    if (callback_) callback_(callbackData_, results_);
  } catch (const std::exception&) {
  }
  // The record's tracks and PIN data are not kept past the callback.
  results_.Clear();
}

// ---- Prompts ----

int32_t TPLOPOSPINPad::PromptRefusal(bool capable) const {
  // The prompts test the result as a condition, so kSuccess has to be zero.
  if (!controls_) return kDeviceNotConfigured;
  return capable ? kSuccess : kFunctionNotSupported;
}

void TPLOPOSPINPad::EnableForm(bool dataEvents) { EnableControl(Form(), dataEvents); }

int32_t TPLOPOSPINPad::FormDirectIO(int32_t command, int32_t data) {
  std::string text;
  // Preset to failure, so a control that leaves the code untouched is not taken for a success.
  // What the control writes to data or text is dropped.
  int32_t rc = opos::OPOS_E_FAILURE;
  Check(Form()->DirectIO(command, &data, &text, &rc), "DirectIO");
  return rc;
}

int32_t TPLOPOSPINPad::PromptCardSwipe() {
  if (const int32_t refused = PromptRefusal(Info().CardSwipe())) return refused;
  EnableForm(true);
  // Enabled before the form appears, so the reader is ready by the time the customer is asked for
  // a card.
  EnableControl(controls_->PL_OPOSMSR.get(), true);
  return ShowForm(kFormSwipe) ? kSuccess : kFunctionFailed;
}

int32_t TPLOPOSPINPad::PromptDebitOrCredit() {
  if (const int32_t refused = PromptRefusal(Info().PromptDebitCredit())) return refused;
  EnableForm(true);
  return ShowForm(kFormDebitOrCredit) ? kSuccess : kFunctionFailed;
}

int32_t TPLOPOSPINPad::PromptYesNo(const std::string& question) {
  if (const int32_t refused = PromptRefusal(Info().PromptYesNo())) return refused;
  ClearScreen();
  EnableForm(true);
  const bool shown = ShowForm(kFormYesNo);
  Check(Form()->put_FontTypeface(0), "FontTypeface");
  // The question is wrapped to the model's line width and joined again, so one DisplayText call
  // draws it over the form. The returned code depends on the form alone.
  const std::string text = JoinedListText(CreateWrappedLines(question, Info().PromptLineWidth()));
  int32_t rc = 0;
  Check(Form()->DisplayText(text, 0, &rc), "DisplayText");
  return shown ? kSuccess : kFunctionFailed;
}

int32_t TPLOPOSPINPad::PromptPIN(const std::string& account, const std::string& amount) {
  if (const int32_t refused = PromptRefusal(Info().DebitPIN())) return refused;
  IOPOSPINPad* pin = controls_->PL_OPOSPINPad.get();
  EnableControl(pin, true);
  int32_t count = 0, rc = 0;
  Check(pin->get_DataCount(&count), "DataCount");
  if (count > 0) Check(pin->ClearInput(&rc), "ClearInput");
  // No form is shown through ShowForm here, so the index that FireResultsEvent reports is set by
  // hand.
  currentForm_ = kFormPIN;
  // An invalid amount throws here, before a transaction has begun.
  Check(pin->put_Amount(AmountAsCurrency(amount)), "Amount");
  Check(pin->put_AccountNumber(account), "AccountNumber");
  Check(pin->BeginEFTTransaction("DUKPT", 0, &rc), "BeginEFTTransaction");
  Check(pin->EnablePINEntry(&rc), "EnablePINEntry");
  return rc == opos::OPOS_SUCCESS ? kSuccess : kFunctionFailed;
}

int32_t TPLOPOSPINPad::PromptPINEx(const std::string&, const std::string& account,
                                   const std::string& amount) {
  return PromptPIN(account, amount);
}

int32_t TPLOPOSPINPad::PromptSignature(const std::string& title) {
  if (const int32_t refused = PromptRefusal(Info().Signature())) return refused;
  EnableForm(true);
  IIVICMForm* form = Form();
  // Set again because the constructor's attempt comes before Open. Nibble conversion carries each
  // byte as two characters, which lets binary data travel in a text property.
  Check(form->put_BinaryConversion(opos::OPOS_BC_NIBBLE), "BinaryConversion");
  int32_t count = 0, rc = 0;
  Check(form->get_DataCount(&count), "DataCount");
  if (count > 0) Check(form->ClearInput(&rc), "ClearInput");
  Check(form->put_FontTypeface(Info().FontTypeface()), "FontTypeface");
  SetTextBackColor(kColorScreenBackground);
  SetTextForeColor(kColorBlack);
  const bool shown = ShowForm(kFormSignature);
  // Drawn after the form and centred over the model's full text width; an empty title draws
  // nothing.
  if (!title.empty())
    Check(form->DisplayTextAt(6, 0, PadCenter(title, U' ', Info().TextColumns()), 0, &rc),
          "DisplayTextAt");
  return shown ? kSuccess : kFunctionFailed;
}

// A model without a logo gives false and ShowForm is not called.
bool TPLOPOSPINPad::ShowLogo() { return Info().ShowLogo() && ShowForm(kFormLogo); }

}  // namespace pinpad
