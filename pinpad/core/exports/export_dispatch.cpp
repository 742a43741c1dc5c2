/*
 * Carries out the PINDevice exports by sending each request to the pad named in the settings and
 * turning exceptions into result codes. The device operations first call Prepare, which closes a
 * device opened for another type and initialises the configured one if needed. They then take one
 * of three paths by type: the device object, the generic driver entries or a family's entry table.
 * Library() holds the shared state: the object, the initialised flag and the opened type. Many
 * prompts stop the slide show before the device call and restart it afterwards. Card reads and PIN
 * prompts meet in the card store.
 */
#include "pinpad/core/exports/export_dispatch.h"

#include <exception>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "pinpad/core/device/device_object.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/card/secrets.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/windows/setup_dialog.h"
#include "pinpad/core/windows/slide_show.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/window_rule.h"
#include "platform/ui_services.h"

namespace pinpad::dispatch {
namespace {

constexpr int32_t kFromSettings = -1;  // slide-show times: take them from the registry
// PromptPINEx sends this number to the pad when the text it ends up with contains anything but
// digits.
constexpr const char* kPlaceholderCardNumber = "2000000000000000";

// ---- Small helpers ----

void Trace(std::string_view exportName, HWND hHandle) noexcept {
  // Building the text can throw as well as writing it. A failed log line is dropped so that it
  // cannot change the export's result, and because an exception leaving a noexcept function would
  // end the process.
  try {
    WriteDebugLog(std::string(exportName) + " " + std::to_string(hHandle));
  } catch (...) {
  }
}

void TraceFailure(std::string_view exportName, const char* what) noexcept {
  try {
    WriteDebugLog(std::string(exportName) + " Exception: " + what);
  } catch (...) {
  }
}

// Runs an export's body; an exception is traced and gives 4.
template <class Body>
int32_t Guarded(std::string_view exportName, Body&& body) noexcept {
  // The body's own result passes through unchanged. An export called from inside another, such as
  // Init from Prepare, has its own guard, so its failure arrives as code 4 and not as an
  // exception.
  try {
    return body();
  } catch (const std::exception& e) {
    TraceFailure(exportName, e.what());
  } catch (...) {
    TraceFailure(exportName, "unknown failure");
  }
  return kFunctionFailed;
}

// The name is read again on each call and nothing is cached here, so a changed setting takes
// effect at the next export.
int32_t ReadConfiguredType() {
  std::string name;
  ReadConfiguredDeviceName(name);
  return DeviceTypeFromDisplayName(name);
}

// Counts characters, not bytes. UTF-8 continuation bytes have the form 10xxxxxx and are skipped,
// so "é" (C3 A9) adds 1 and the card number limit is not reached early by multi-byte text.
size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Empty text counts as all digits, so PromptPINEx does not replace an empty card number with the
// placeholder.
bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ValidLanguage(int32_t language) { return language == 1 || language == 2; }

const DriverEntries& Generic() { return DriverEntriesOf(DriverFamily::Generic); }

// The driver table of a family type (2 to 10); nullptr for any other type.
const DriverEntries* FamilyOf(int32_t type) {
  DriverFamily family;
  // The type test comes first and short-circuits. `family` has no initial value and is read only
  // after DriverFamilyOf has reported success.
  if (!IsFamilyType(type) || !DriverFamilyOf(type, &family)) return nullptr;
  return &DriverEntriesOf(family);
}

bool IsAnyOf(int32_t type, std::initializer_list<int32_t> types) {
  for (int32_t t : types)
    if (t == type) return true;
  return false;
}

// A generic or family driver call under the window rule.
template <class Call>
int32_t UnderWindowRule(HWND hHandle, Call&& call) {
  // The scope has a name so that it lives until the call has returned. An unnamed temporary would
  // be destroyed before the call began.
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
  return call();
}

// A generic driver call that runs with no application window.
template <class Call>
int32_t WithoutApplicationWindow(HWND hHandle, Call&& call) {
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kNoWindow);
  return call();
}

TPINPad* DeviceObject() { return Library().CurrentPINPad.get(); }

// The device object of a generic type, made when it is missing; nullptr when there is none.
TPINPad* MadeDeviceObject(int32_t type) {
  // The creation result is not looked at here; callers judge by the pointer and answer nullptr
  // with the initialisation error.
  CreateDeviceObject(type);
  return DeviceObject();
}

// Forgets what was open: no object, not initialised, no type.
void ForgetDevice() {
  // The three values are reset together. If the flag stayed true without an object, Prepare would
  // skip initialisation and the next operation would find no device.
  LibraryState& lib = Library();
  lib.CurrentPINPad.reset();
  lib.DeviceInitialized = false;
  lib.ActiveDeviceType = kNoDeviceConfigured;
}

// ---- The second-generation path ----

// The second-generation helpers of the generic driver, with the type this library opened.
int32_t InitSecondGeneration(int32_t type) {
  if (!MadeDeviceObject(type)) return kDeviceInitializationError;
  return Keystrel2Init();  // the object stays when the initialisation fails
}

// Unlike the status-window close, a failed close here keeps the device, so a later Close can try
// again on the same object.
int32_t CloseSecondGeneration() {
  const int32_t result = Keystrel2Close();  // object and flag stay as they were on failure
  if (result == kSuccess) ForgetDevice();
  return result;
}

// The device is asked for its capabilities on each call. If it reports no yes/no prompt, the
// question goes through the generic driver's PC entry, so the caller still gets an answer.
int32_t AskYesNo(TPINPad& pad, const std::string& text, bool* yesNo) {
  DeviceCaps caps;
  pad.GetConfiguredDeviceCapsEx2(&caps.DeviceType, &caps.DeviceName, &caps.DebitPIN, &caps.CardSwipe, &caps.Signature,
                                 &caps.PromptDebitCredit, &caps.PromptYesNo, &caps.DisplayText, &caps.ShowLogo,
                                 &caps.CanadianDebit, &caps.PromptTip, &caps.Future1, &caps.PromptManualCardData);
  if (caps.PromptYesNo) return pad.PromptYesNo(text, yesNo);
  return CallDriver(Generic().AskYesNoOnPC, text, yesNo);
}

// ---- Opening and closing on a type's own path ----

int32_t InitOnPath(HWND hHandle, int32_t type) {
  // The three kinds of type are tried in turn, and a type that fits none gives the "no device
  // configured" result. InitCore records the outcome: this function does not set the initialised
  // flag or the active type.
  if (IsSecondGenerationType(type)) return InitSecondGeneration(type);
  if (IsStatusWindowType(type)) {
    if (!MadeDeviceObject(type)) return kDeviceInitializationError;
    int32_t result = UnderWindowRule(hHandle, [&] { return CallDriver(Generic().Init, hHandle); });
    // Without this reset the object made just above would outlive the failed initialisation.
    if (result != kSuccess) Library().CurrentPINPad.reset();  // the next initialisation starts afresh
    return result;
  }
  if (const DriverEntries* family = FamilyOf(type))
    return UnderWindowRule(hHandle, [&] { return CallDriver(family->Init, hHandle); });
  return kNoDeviceConfiguredResult;
}

// Expects the type the device was opened for, which can differ from the configured one. Close and
// FollowConfiguredType both choose it that way.
int32_t CloseOnPath(HWND hHandle, int32_t type) {
  LibraryState& lib = Library();
  if (IsSecondGenerationType(type)) return CloseSecondGeneration();
  if (IsStatusWindowType(type)) {
    // The device's close runs in the generic status window; the object goes whatever it gave.
    int32_t result = kSuccess;
    // The catch exists to forget the device even when the driver throws. The exception then goes
    // on to the caller's guard, which turns it into a result code.
    try {
      if (lib.CurrentPINPad)
        result = WithoutApplicationWindow(hHandle, [&] { return CallDriver(Generic().Close, hHandle); });
    } catch (...) {
      ForgetDevice();
      throw;
    }
    ForgetDevice();
    return result;
  }
  // Closing a family device that was not initialised counts as success, without a driver call. The
  // two generic kinds have returned before this point and do not depend on the flag.
  if (!lib.DeviceInitialized) return kSuccess;
  if (const DriverEntries* family = FamilyOf(type)) {
    int32_t result = UnderWindowRule(hHandle, [&] { return CallDriver(family->Close, hHandle); });
    if (result == kSuccess) ForgetDevice();
    return result;
  }
  return kNoDeviceConfiguredResult;
}

// The device open belongs to the type it was opened for. When the configuration names another
// type now, that device is closed on its own path and forgotten, so the new type starts from
// nothing (and the next step initialises it).
void FollowConfiguredType(HWND hHandle, int32_t configured) {
  LibraryState& lib = Library();
  // With nothing open, a type left in the state is out of date. Clearing it keeps a later Close
  // from choosing its path by it.
  if (!DeviceLives()) {
    lib.ActiveDeviceType = kNoDeviceConfigured;
    return;
  }
  if (lib.ActiveDeviceType == kNoDeviceConfigured) {
    // Opened by a driver outside the exports: it is taken to be the configured one.
    lib.ActiveDeviceType = configured;
    return;
  }
  // Same type: the open device is kept, so repeated exports do not close and reopen the pad.
  if (lib.ActiveDeviceType == configured) return;
  int32_t old = lib.ActiveDeviceType;
  WriteDebugLog("Configured device changed from " + std::to_string(old) + " to " + std::to_string(configured) +
                ": closing the open device");
  // A failure to close the old device is logged and goes no further, since it must not keep the
  // newly configured device from being used.
  try {
    StopSlideShow(old, false);
    CloseOnPath(hHandle, old);
  } catch (const std::exception& e) {
    TraceFailure("Closing the device of the earlier configuration", e.what());
  } catch (...) {
    TraceFailure("Closing the device of the earlier configuration", "unknown failure");
  }
  // Needed even after CloseOnPath, which keeps the state when a second-generation or family close
  // fails. With type 1 open and 17 configured, the flag is now false, so Prepare goes on to
  // initialise 17.
  ForgetDevice();
}

// Opens the configured device and records it. FollowConfiguredType has to run before the flag is
// tested: a flag left from another type would otherwise end the call with success and leave the
// new pad unopened.
int32_t InitCore(HWND hHandle) {
  LibraryState& lib = Library();
  int32_t type = ReadConfiguredType();
  FollowConfiguredType(hHandle, type);
  if (lib.DeviceInitialized) return kSuccess;
  Trace("PINDevice_Init", hHandle);
  StopSlideShow(type, false);
  int32_t result = InitOnPath(hHandle, type);
  if (result == kSuccess) {
    // Flag and type are set together, and only on success. Later exports use the type to notice a
    // changed configuration and to close on the right path.
    lib.DeviceInitialized = true;
    lib.ActiveDeviceType = type;
  }
  // Runs after a failed initialisation too, because the show was stopped above whatever the
  // outcome.
  StartSlideShow(type, kFromSettings, kFromSettings);
  return result;
}

// Steps 2 and 3 of the template: the configured type in `type`; 0 when the device is ready.
int32_t Prepare(HWND hHandle, int32_t* type) {
  *type = ReadConfiguredType();
  FollowConfiguredType(hHandle, *type);
  if (Library().DeviceInitialized) return kSuccess;
  // Init reads the configuration again and follows it a second time, which changes nothing as long
  // as the setting is the same. Its guard gives a code, so callers need only test for non-zero.
  return Init(hHandle);
}

// A masked card number turned back into the stored one; nothing when the store has none.
std::optional<SecureText> StoredCardNumber(std::string_view masked) {
  // The record may be missing because no card was saved or because a later card replaced it. Both
  // cases give an empty optional, which the PIN exports turn into the invalid card number result.
  auto record = TheSensitiveCCStore().FindByMaskedCC(masked, "", false);
  if (!record) return std::nullopt;
  return record->CardNumber;
}

// Shared by the swipe and manual entry exports. An empty manualOption means a swipe; a value means
// manual entry with that option. It settles whether the caller gets raw data, runs the read on the
// type's path and then replaces the card data for a caller without the marker.
int32_t PromptCardCore(std::string_view exportName, HWND hHandle, CardOutputs& card,
                       const std::optional<uint8_t>& manualOption) {
  Trace(exportName, hHandle);
  // Options 0 to 3 are accepted. The check comes before Prepare, so a wrong option does not open
  // the device.
  if (manualOption && *manualOption > 3) return kFunctionFailed;
  int32_t type;
  if (int32_t r = Prepare(hHandle, &type)) return r;
  // Name is both input and output: the caller passes the marker in it and the read writes the
  // cardholder's name there. It has to be tested before Clear wipes it.
  const bool rawForCaller = IsCallerMarker(card.Name);
  card.Clear();
  StopSlideShow(type, false);

  int32_t result;
  if (IsSecondGenerationType(type)) {
    TPINPad* pad = DeviceObject();
    if (!pad)
      result = kDeviceInitializationError;
    else if (manualOption)
      result = pad->PromptManualCardData(*manualOption, &card.TrackData, &card.Track1, &card.Track2, &card.Track3,
                                         &card.CCNum, &card.ExpMonth, &card.ExpYear, &card.Name);
    else
      result = pad->PromptCardSwipe(&card.TrackData, &card.Track1, &card.Track2, &card.Track3, &card.CCNum,
                                    &card.ExpMonth, &card.ExpYear, &card.Name);
  } else if (IsStatusWindowType(type)) {
    // The generic entries are called only when a device object exists; the read does not make one
    // itself.
    if (!DeviceObject())
      result = kDeviceInitializationError;
    else if (manualOption)
      result = UnderWindowRule(
          hHandle, [&] { return CallDriver(Generic().PromptManualCardData, hHandle, *manualOption, card); });
    else
      result = UnderWindowRule(hHandle, [&] { return CallDriver(Generic().CardSwipe, hHandle, std::string(), card); });
  } else if (const DriverEntries* family = FamilyOf(type)) {
    // The family path has no manual entry, so a manual request gives "not supported" without a
    // driver call.
    result = manualOption ? kFunctionNotSupported : UnderWindowRule(hHandle, [&] {
      return CallDriver(family->CardSwipe, hHandle, std::string(), card);
    });
  } else {
    result = manualOption ? kFunctionNotSupported : kNoDeviceConfiguredResult;
  }

  // For a swipe of 4111111111111111 this caller gets XXXXXXXXXXXX1111 as the number and a
  // temporary id in the track fields, while the store keeps the real number. A caller with the
  // marker skips the block, so nothing is saved for it.
  if (!rawForCaller) {
    if (result == kSuccess)
      result = ProtectCardOutputs(card);  // temporary id and masked number in place of the card
    else
      card.Clear();  // whatever a failed device call left, raw data never reaches this caller
  }
  // Comes after the card fields are settled, and runs for failed reads as well as successful ones.
  StartSlideShow(type, kFromSettings, kFromSettings);
  return result;
}

// The PIN prompt of both PIN exports once the working card number is settled.
int32_t PromptPINRoute(HWND hHandle, int32_t type, const std::string* title, const std::string& cardNumber,
                       const std::string& amount, std::string* pinBlock, std::string* pinKey) {
  // A null title means the caller gave none, and each path has its own default: empty text for a
  // device object, "Please enter your PIN" in the status window and "Enter PIN" for a family
  // driver. An empty title that was given is passed on as it is.
  if (IsSecondGenerationType(type)) {
    TPINPad* pad = DeviceObject();
    if (!pad) return kDeviceInitializationError;
    return pad->PromptDebitPIN(title ? *title : std::string(), cardNumber, amount, pinBlock, pinKey);
  }
  if (IsStatusWindowType(type)) {
    if (!DeviceObject()) return kDeviceInitializationError;
    std::string t = title ? *title : std::string("Please enter your PIN");
    return UnderWindowRule(hHandle, [&] {
      return CallDriver(Generic().PromptDebitPIN, hHandle, t, cardNumber, amount, pinBlock, pinKey);
    });
  }
  // Both types also have a family table, so this test has to come before the family branch, which
  // would otherwise call their PIN entry.
  if (type == kWelchAllynHHP1500 || type == kVeriFoneSC5000) return kFunctionNotSupported;
  if (const DriverEntries* family = FamilyOf(type)) {
    std::string t = title ? *title : std::string("Enter PIN");
    return UnderWindowRule(
        hHandle, [&] { return CallDriver(family->PromptDebitPIN, hHandle, t, cardNumber, amount, pinBlock, pinKey); });
  }
  return kDeviceNotConfigured;
}

// A status-window operation: the generic entry under the window rule, given a device object
// (made first when the operation makes it).
template <class Call>
int32_t StatusWindowCall(HWND hHandle, int32_t type, bool makesObject, Call&& call) {
  // Operations that pass false rely on Prepare having opened the device and give the
  // initialisation error when there is no object.
  TPINPad* pad = makesObject ? MadeDeviceObject(type) : DeviceObject();
  if (!pad) return kDeviceInitializationError;
  return UnderWindowRule(hHandle, call);
}

// A second-generation operation on the device object.
template <class Call>
int32_t DeviceCall(Call&& call) {
  TPINPad* pad = DeviceObject();
  if (!pad) return kDeviceInitializationError;
  return call(*pad);
}

// The three paths of an operation: the device object for a second-generation type, the generic
// entry in the status window for a status-window type, the given family's entry under the
// window rule; `otherwise` when none serves the type. `driverOp` takes the entry table.
template <class DeviceOp, class DriverOp>
int32_t Route(HWND hHandle, int32_t type, bool makesObject, DeviceOp&& deviceOp, DriverOp&& driverOp,
              const DriverEntries* family, int32_t otherwise) {
  // Exactly one of the two callables runs, or neither. Second-generation and status-window types
  // are recognised by type before `family` is looked at, so callers can pass FamilyOf(type), which
  // is null for types outside the families.
  if (IsSecondGenerationType(type)) return DeviceCall(deviceOp);
  if (IsStatusWindowType(type))
    return StatusWindowCall(hHandle, type, makesObject, [&] { return driverOp(Generic()); });
  if (family) return UnderWindowRule(hHandle, [&] { return driverOp(*family); });
  return otherwise;
}

// The Canadian-debit and MID routes: the device object, the generic entry, or the SC 5000's; 1
// for every other type.
template <class DeviceOp, class DriverOp>
int32_t CanadianDebitRoute(HWND hHandle, int32_t type, bool makesObject, DeviceOp&& deviceOp, DriverOp&& driverOp) {
  // The table pointer is set for the SC 5000 alone. Other family types reach Route with a null
  // family and so get the "not supported" result.
  const DriverEntries* sc5000 = type == kVeriFoneSC5000 ? &DriverEntriesOf(DriverFamily::SC5000) : nullptr;
  return Route(hHandle, type, makesObject, deviceOp, driverOp, sc5000, kFunctionNotSupported);
}

}  // namespace

// ---- Configuration and texts ----

int32_t GetConfiguredDevice() noexcept {
  // Failure to read the settings is reported as "no device" and not as a result code, because the
  // return value is a device type.
  try {
    return ReadConfiguredType();
  } catch (...) {
    return kNoDeviceConfigured;
  }
}

std::string GetResultMessage(int32_t code) noexcept {
  try {
    return TranResultText(code);
  } catch (const std::exception& e) {
    // Joining the strings can itself run out of memory. The inner try keeps that from leaving the
    // noexcept function, and the caller gets an empty string.
    try {
      return std::string("Error retrieving result message - ") + e.what();
    } catch (...) {
    }
  } catch (...) {
  }
  return {};
}

// ---- Opening, closing, set-up ----

void EditSetup(HWND hHandle) noexcept {
  try {
    StopSlideShow(ReadConfiguredType(), true);
    // Set before Close and the dialog so that both run with the window this call was given, or
    // with none when the window rule does not apply to it.
    Library().ApplicationWindow = WindowRuleApplies(hHandle) ? hHandle : 0;
    // The result is ignored: the set-up dialog opens even if the device could not be closed.
    Close(hHandle);
    ShowSetupDialog();
    // The type is read again because the dialog may have changed it; the value used for the stop
    // above could be out of date.
    StartSlideShow(ReadConfiguredType(), kFromSettings, kFromSettings);
  } catch (const std::exception& e) {
    TraceFailure("PINDevice_EditSetup", e.what());
  } catch (...) {
    TraceFailure("PINDevice_EditSetup", "unknown failure");
  }
}

// Initialising an open device of the configured type again gives success without touching the pad.
int32_t Init(HWND hHandle) noexcept {
  return Guarded("PINDevice_Init", [&] { return InitCore(hHandle); });
}

int32_t Close(HWND hHandle) noexcept {
  return Guarded("PINDevice_Close", [&] {
    Trace("PINDevice_Close", hHandle);
    const LibraryState& lib = Library();
    // Used only when no device is live or its type is unknown. With type 1 open and 17 configured,
    // type 1 is the one closed.
    int32_t configured = ReadConfiguredType();
    // The device open is closed on the path of the type it was opened for.
    int32_t type = DeviceLives() && lib.ActiveDeviceType != kNoDeviceConfigured ? lib.ActiveDeviceType : configured;
    StopSlideShow(type, false);
    return CloseOnPath(hHandle, type);
  });
}

// Generic types are reset by a close and a new initialisation, family types by their driver's own
// reset entry. A device opened for another type is closed first, so the reset reaches the
// configured pad.
int32_t Reset(HWND hHandle) noexcept {
  return Guarded("PINDevice_Reset", [&] {
    Trace("PINDevice_Reset", hHandle);
    LibraryState& lib = Library();
    int32_t type = ReadConfiguredType();
    FollowConfiguredType(hHandle, type);
    StopSlideShow(type, true);
    int32_t result;
    if (IsGenericType(type)) {
      // Nothing is open, so initialising is the whole reset. Init restarts the slide show itself,
      // which is why this return can skip the code below.
      if (!lib.DeviceInitialized) return Init(hHandle);
      result = Close(hHandle);
      // Initialisation is tried only after a clean close; otherwise the close error is what the
      // caller gets.
      if (result == kSuccess) result = Init(hHandle);
    } else if (const DriverEntries* family = FamilyOf(type)) {
      result = UnderWindowRule(hHandle, [&] { return CallDriver(family->Reset, hHandle); });
    } else {
      result = kNoDeviceConfiguredResult;
    }
    StartSlideShow(type, kFromSettings, kFromSettings);
    if (result == kSuccess) lib.DeviceInitialized = false;  // the next export initialises again
    return result;
  });
}

// ---- Capability queries ----

int32_t GetConfiguredDeviceCapsEx2(DeviceCaps& caps) noexcept {
  return Guarded("PINDevice_GetConfiguredDeviceCapsEx2", [&] {
    // Starts from defaults so that values from an earlier query do not survive, and the branches
    // below need to set only what their type supports.
    caps = DeviceCaps{};
    int32_t type = ReadConfiguredType();
    // Follows the configuration without Prepare: a query may close a device of another type but
    // does not initialise the configured one. The handle is 0 because the export takes no window.
    FollowConfiguredType(0, type);
    if (IsGenericType(type)) {
      // The object is made on demand, so generic types can answer before anything has been
      // initialised.
      TPINPad* pad = MadeDeviceObject(type);
      if (!pad) return static_cast<int32_t>(kDeviceInitializationError);
      int32_t result;
      if (IsSecondGenerationType(type))
        result = pad->GetConfiguredDeviceCapsEx2(&caps.DeviceType, &caps.DeviceName, &caps.DebitPIN, &caps.CardSwipe,
                                                 &caps.Signature, &caps.PromptDebitCredit, &caps.PromptYesNo,
                                                 &caps.DisplayText, &caps.ShowLogo, &caps.CanadianDebit,
                                                 &caps.PromptTip, &caps.Future1, &caps.PromptManualCardData);
      else
        result = WithoutApplicationWindow(0, [&] { return CallDriver(Generic().GetConfiguredDeviceCaps, caps); });
      caps.Future2 = caps.Future3 = caps.Future4 = caps.Future5 = false;
      return result;
    }
    // These three types ask their driver, so they have to be handled before the fixed values
    // below.
    if (IsAnyOf(type, {kIngenico6780, kIngenico6550, kIngenico3070}))
      return CallDriver(DriverEntriesOf(DriverFamily::OPOS).GetConfiguredDeviceCaps, caps);
    // The caller still gets a display name here, the one for "no device", together with the error
    // code.
    if (!IsFamilyType(type)) {
      caps.DeviceName = std::string(DeviceDisplayName(kNoDeviceConfigured));
      return static_cast<int32_t>(kNoDeviceConfiguredResult);
    }
    // The other families answer from fixed values, without the pad.
    caps.DeviceType = type;
    caps.DeviceName = std::string(DeviceDisplayName(type));
    // From the defaults, the HHP 1500 reports a signature and nothing else, and the SC 5000 debit
    // PIN, swipe and Canadian debit. The remaining families report seven abilities, without
    // Canadian debit.
    if (type == kWelchAllynHHP1500) {
      caps.Signature = true;
    } else if (type == kVeriFoneSC5000) {
      caps.DebitPIN = caps.CardSwipe = caps.CanadianDebit = true;
    } else {
      caps.DebitPIN = caps.CardSwipe = caps.Signature = caps.PromptDebitCredit = caps.PromptYesNo = caps.DisplayText =
          caps.ShowLogo = true;
    }
    return static_cast<int32_t>(kSuccess);
  });
}

int32_t GetCanadianDebitDeviceCaps(CanadianDebitCaps& caps) noexcept {
  return Guarded("PINDevice_GetCanadianDebitDeviceCaps", [&] {
    WriteDebugLog("PINDevice_GetCanadianDebitDeviceCaps");
    caps = CanadianDebitCaps{};
    // The configured name is read straight into the output, so the caller has it even when the
    // type is refused at the end.
    ReadConfiguredDeviceName(caps.DeviceName);
    int32_t type = DeviceTypeFromDisplayName(caps.DeviceName);
    FollowConfiguredType(0, type);
    if (IsSecondGenerationType(type)) {
      TPINPad* pad = MadeDeviceObject(type);
      if (!pad) return static_cast<int32_t>(kDeviceInitializationError);
      return pad->GetCanadianDebitDeviceCaps(&caps.DeviceType, &caps.DeviceName, &caps.CanadianDebitPIN, &caps.Swipe,
                                             &caps.ResponseValidation, &caps.InitIdlePrompt, &caps.DisplayResponse,
                                             &caps.AdvisePrinterDown, &caps.MACData, &caps.GetMID, &caps.Future2,
                                             &caps.Future3, &caps.Future4, &caps.Future5);
    }
    if (IsStatusWindowType(type)) {
      // Only the presence of the object matters here. The answer comes from the generic driver
      // entry, which runs with no application window.
      if (!MadeDeviceObject(type)) return static_cast<int32_t>(kDeviceInitializationError);
      return WithoutApplicationWindow(0, [&] { return CallDriver(Generic().GetCanadianDebitDeviceCaps, caps); });
    }
    if (type == kVeriFoneSC5000)
      return CallDriver(DriverEntriesOf(DriverFamily::SC5000).GetCanadianDebitDeviceCaps, caps);
    // Keeps "nothing configured" apart from "configured, but without Canadian debit"; the caller
    // gets a different code for each.
    if (type == kNoDeviceConfigured) return static_cast<int32_t>(kNoDeviceConfiguredResult);
    return static_cast<int32_t>(kFunctionNotSupported);
  });
}

// ---- Prompts ----

int32_t PromptCardSwipe(HWND hHandle, CardOutputs& card) noexcept {
  // An empty option is what marks a swipe for the shared card read.
  return Guarded("PINDevice_PromptCardSwipe",
                 [&] { return PromptCardCore("PINDevice_PromptCardSwipe", hHandle, card, std::nullopt); });
}

int32_t PromptManualCardData(HWND hHandle, uint8_t promptOption, CardOutputs& card) noexcept {
  return Guarded("PINDevice_PromptManualCardData",
                 [&] { return PromptCardCore("PINDevice_PromptManualCardData", hHandle, card, promptOption); });
}

// Gives 0 or 1 in cardType, which PromptAll reads as PIN and signature respectively. The value is
// set to 0 before the device is prepared, so after a failure it has to be read together with the
// result code.
int32_t PromptDebitOrCredit(HWND hHandle, int32_t* cardType) noexcept {
  return Guarded("PINDevice_PromptDebitOrCredit", [&] {
    Trace("PINDevice_PromptDebitOrCredit", hHandle);
    *cardType = 0;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    StopSlideShow(type, false);
    const int32_t result = Route(
        hHandle, type, false, [&](TPINPad& pad) { return pad.PromptDebitOrCredit(cardType); },
        [&](const DriverEntries& d) { return CallDriver(d.PromptDebitOrCredit, hHandle, cardType); }, FamilyOf(type),
        kDeviceNotConfigured);
    StartSlideShow(type, kFromSettings, kFromSettings);
    return result;
  });
}

int32_t PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo) noexcept {
  return Guarded("PINDevice_PromptYesNo", [&] {
    Trace("PINDevice_PromptYesNo", hHandle);
    *yesNo = false;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    StopSlideShow(type, false);
    int32_t result;
    // On the PC the question counts as asked whatever the button, so the result is success and the
    // answer is carried by yesNo alone.
    if (type == kVeriFoneSC5000 || type == kIngenico3070) {
      // These pads cannot ask: the question goes to the PC.
      int answer = platform::ui().messageBox(text, "Question", platform::kMbYesNo | platform::kMbIconQuestion);
      *yesNo = answer == platform::kIdYes;
      result = kSuccess;
    } else {
      result = Route(
          hHandle, type, false, [&](TPINPad& pad) { return AskYesNo(pad, text, yesNo); },
          [&](const DriverEntries& d) { return CallDriver(d.PromptYesNo, hHandle, text, yesNo); }, FamilyOf(type),
          kDeviceNotConfigured);
    }
    StartSlideShow(type, kFromSettings, kFromSettings);
    return result;
  });
}

// Takes a plain or a masked card number. A masked one is turned back through the store before it
// goes to the pad, and there is no check digit test. The pad path's default title is used because
// the export has none.
int32_t PromptPIN(HWND hHandle, const std::string& ccNum, const std::string& amount, std::string* pinBlock,
                  std::string* pinKey) noexcept {
  return Guarded("PINDevice_PromptPIN", [&] {
    Trace("PINDevice_PromptPIN", hHandle);
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    SecureText card(ccNum);
    // Checked before the slide show is stopped, so this refusal leaves the show running. 24
    // characters pass and 25 give the invalid card number result.
    if (CharacterCount(card.view()) > kMaxCardNumberLength) return static_cast<int32_t>(kInvalidCreditCardNumber);
    // Wiped before the lookup, so a refused masked number cannot leave the PIN block of an earlier
    // prompt with the caller.
    WipeText(*pinBlock);
    WipeText(*pinKey);
    StopSlideShow(type, false);
    if (IsMaskedCardNumber(card.view())) {
      std::optional<SecureText> stored = StoredCardNumber(card.view());
      if (!stored) return static_cast<int32_t>(kInvalidCreditCardNumber);  // the slide show stays stopped
      card = *stored;
      // The stored number replaced the text checked above, so the limit has to be tested again.
      if (CharacterCount(card.view()) > kMaxCardNumberLength) return static_cast<int32_t>(kInvalidCreditCardNumber);
    }
    int32_t result = PromptPINRoute(hHandle, type, nullptr, card.str(), amount, pinBlock, pinKey);
    StartSlideShow(type, kFromSettings, kFromSettings);
    return result;
  });
}

// Differs from PromptPIN in taking a title, in reading the marker from pinKey, and in replacing
// text that is not all digits with the placeholder where PromptPIN passes it on.
int32_t PromptPINEx(HWND hHandle, const std::string& title, const std::string& ccNum, const std::string& amount,
                    std::string* pinBlock, std::string* pinKey) noexcept {
  return Guarded("PINDevice_PromptPINEx", [&] {
    Trace("PINDevice_PromptPINEx", hHandle);
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    SecureText card(ccNum);
    // Has to be worked out before pinKey is wiped, as the marker arrives in it. When true, the
    // store is not consulted: a masked number or a temporary id then fails the digit test below
    // and becomes the placeholder.
    const bool keepAsGiven = IsCallerMarker(*pinKey) || StartsWithText(card.view(), kTempIDPrefix);
    WipeText(*pinBlock);
    WipeText(*pinKey);
    StopSlideShow(type, false);
    if (!keepAsGiven && IsMaskedCardNumber(card.view())) {
      std::optional<SecureText> stored = StoredCardNumber(card.view());
      if (!stored) return static_cast<int32_t>(kInvalidCreditCardNumber);  // the slide show stays stopped
      card = *stored;
    }
    // The pad needs digits: a temporary id or any other text becomes a placeholder number.
    if (!AllDigits(card.view())) card.assign(kPlaceholderCardNumber);
    // The length is tested after the replacement, because a temporary id is longer than a card
    // number and would be refused here. Twenty-five digits stay as given and are refused.
    if (CharacterCount(card.view()) > kMaxCardNumberLength) return static_cast<int32_t>(kInvalidCreditCardNumber);
    int32_t result = PromptPINRoute(hHandle, type, &title, card.str(), amount, pinBlock, pinKey);
    StartSlideShow(type, kFromSettings, kFromSettings);
    return result;
  });
}

int32_t PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                        bool displayCapturedSignature) noexcept {
  return Guarded("PINDevice_PromptSignature", [&] {
    Trace("PINDevice_PromptSignature", hHandle);
    // Cleared before the device is prepared, so no early return leaves an old file name behind.
    fileName->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    StopSlideShow(type, false);
    // These two types are refused here and do not reach Route, where a type with a family table
    // would have its driver called.
    const bool noSignaturePad = type == kVeriFoneSC5000 || type == kIngenico3070;
    const int32_t result = noSignaturePad
        ? static_cast<int32_t>(kFunctionNotSupported)
        : Route(
              hHandle, type, false,
              [&](TPINPad& pad) { return pad.PromptSignature(title, fileName, displayCapturedSignature); },
              [&](const DriverEntries& d) {
                return CallDriver(d.PromptSignature, hHandle, title, fileName, displayCapturedSignature);
              },
              FamilyOf(type), kNoDeviceConfiguredResult);
    StartSlideShow(type, kFromSettings, kFromSettings);
    return result;
  });
}

// Runs up to three steps: swipe, choice of debit or credit, then PIN or signature according to the
// card type. A skipped step takes its value from the caller, which is why those values are checked
// first. The steps are the exports themselves, so each has its own guard and its own slide-show
// calls.
int32_t PromptAll(HWND hHandle, const std::string& amount, bool promptCardSwipe, bool promptDebitOrCredit,
                  bool promptSignature, CardOutputs& card, int32_t* cardType, std::string* pinBlock,
                  std::string* pinKey, const std::string& sigTitle, std::string* sigFileName,
                  bool* sigAvailable) noexcept {
  return Guarded("PINDevice_PromptAll", [&] {
    Trace("PINDevice_PromptAll", hHandle);
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    if (type == kVeriFoneSC5000) return static_cast<int32_t>(kFunctionNotSupported);

    std::optional<SecureText> marker;
    // Kept aside because the loop below wipes pinKey, while the swipe further down still needs the
    // marker.
    if (IsCallerMarker(*pinKey)) marker.emplace(*pinKey);
    // CCNum and cardType are left out on purpose: they are the caller's input when the swipe or
    // the choice is skipped.
    for (std::string* field : {&card.TrackData, &card.Track1, &card.Track2, &card.Track3, &card.ExpMonth, &card.ExpYear,
                               &card.Name, pinBlock, pinKey, sigFileName})
      WipeText(*field);
    *sigAvailable = false;
    StopSlideShow(type, false);

    if (!IsFamilyType(type) && !IsGenericType(type)) return static_cast<int32_t>(kNoDeviceConfiguredResult);
    // Checks of the caller's values; after them the slide show stays stopped.
    std::string formatted = amount;
    // Formatting works on a copy and serves only as the check; the caller's own text goes on to
    // the PIN prompt. "ten" and "-1.00" both fail here.
    if (!FormatAmountText(formatted)) return static_cast<int32_t>(kInvalidPurchaseAmount);
    if (!promptCardSwipe) {
      // A masked number is turned back through the store before it is checked.
      SecureText number(card.CCNum);
      if (IsMaskedCardNumber(number.view())) {
        std::optional<SecureText> stored = StoredCardNumber(number.view());
        if (!stored) return static_cast<int32_t>(kInvalidCreditCardNumber);
        number = *stored;
      }
      // Unlike PromptPIN, this also requires a valid check digit: 4111111111111111 passes and
      // 4111111111111112 is refused.
      if (CharacterCount(number.view()) > kMaxCardNumberLength || !IsValidCardNumber(number.view()))
        return static_cast<int32_t>(kInvalidCreditCardNumber);
    }
    // 0 is debit and 1 is credit. The value is not tested when the device is going to ask, since
    // the choice overwrites it.
    if (!promptDebitOrCredit && *cardType != 0 && *cardType != 1) return static_cast<int32_t>(kInvalidCardType);

    if (promptCardSwipe) {
      if (marker) card.Name = marker->str();  // the swipe then gives raw data
      // The first step to fail ends the prompt with its own code, so no PIN is asked for after a
      // failed swipe.
      if (int32_t r = PromptCardSwipe(hHandle, card)) return r;
    }
    if (promptDebitOrCredit)
      if (int32_t r = PromptDebitOrCredit(hHandle, cardType)) return r;

    // Reads the card type after the choice, so it is the device's answer or the caller's checked
    // value.
    if (*cardType == 0) {
      if (marker) *pinKey = marker->str();
      // CCNum may still be masked, as the check above turned back only a copy. PromptPIN does its
      // own lookup, and the caller's field keeps the mask.
      int32_t result = PromptPIN(hHandle, card.CCNum, amount, pinBlock, pinKey);
      if (result == kSuccess) {
        *sigAvailable = false;
        StartSlideShow(type, kFromSettings, kFromSettings);
      }
      return result;
    }
    if (*cardType == 1) {
      // Credit without a signature is complete at this point, so it is a success with sigAvailable
      // false.
      if (type == kWelchAllynHHP1500 || !promptSignature) {
        *sigAvailable = false;
        return static_cast<int32_t>(kSuccess);
      }
      int32_t result = PromptSignature(hHandle, sigTitle, sigFileName, true);
      if (result == kSuccess) {
        *sigAvailable = true;
        StartSlideShow(type, kFromSettings, kFromSettings);
      }
      return result;
    }
    // Reached only when the device's choice was neither 0 nor 1, because a caller's own value has
    // been checked. There is nothing left to prompt for.
    StartSlideShow(type, kFromSettings, kFromSettings);
    return static_cast<int32_t>(kSuccess);
  });
}

// Served by the device object and the generic entry alone: the null family makes Route answer "not
// supported" for family types.
int32_t PromptTip(HWND hHandle, int32_t* tipAmount) noexcept {
  return Guarded("PINDevice_PromptTip", [&] {
    Trace("PINDevice_PromptTip", hHandle);
    *tipAmount = 0;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    StopSlideShow(type, false);
    const int32_t result = Route(
        hHandle, type, false, [&](TPINPad& pad) { return pad.PromptTip(tipAmount); },
        [&](const DriverEntries& d) { return CallDriver(d.PromptTip, hHandle, tipAmount); }, nullptr,
        kFunctionNotSupported);
    // The first slide-show time is given as 0 here and not taken from the registry; the second
    // still comes from there.
    StartSlideShow(type, 0, kFromSettings);
    return result;
  });
}

int32_t PromptTipEx(HWND hHandle, int32_t language, const std::string& amount, int32_t* tipAmount) noexcept {
  return Guarded("PINDevice_PromptTipEx", [&] {
    Trace("PINDevice_PromptTipEx", hHandle);
    *tipAmount = 0;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // Tested after Prepare, so a wrong language gives code 4 only once the device is ready. The
    // slide show has not been stopped yet and needs no restart.
    if (!ValidLanguage(language)) return static_cast<int32_t>(kFunctionFailed);
    StopSlideShow(type, false);
    const int32_t result = Route(
        hHandle, type, false, [&](TPINPad& pad) { return pad.PromptTipEx(language, amount, tipAmount); },
        [&](const DriverEntries& d) { return CallDriver(d.PromptTipEx, hHandle, language, amount, tipAmount); },
        nullptr, kFunctionNotSupported);
    StartSlideShow(type, 0, kFromSettings);
    return result;
  });
}

int32_t PromptFleet(HWND hHandle, uint16_t promptNumber, std::string* value) noexcept {
  return Guarded("PINDevice_PromptFleet", [&] {
    Trace("PINDevice_PromptFleet", hHandle);
    value->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // Prompt numbers 0 to 3 are accepted; the type is unsigned, so no lower limit is needed.
    if (promptNumber > 3) return static_cast<int32_t>(kFunctionFailed);
    StopSlideShow(type, false);
    // The second-generation path uses the Keystrel2 helper and not a method of the pad, but
    // DeviceCall still requires an object to exist.
    const int32_t result = Route(
        hHandle, type, false, [&](TPINPad&) { return Keystrel2PromptFleet(promptNumber, value); },
        [&](const DriverEntries& d) { return CallDriver(d.PromptFleet, hHandle, promptNumber, value); }, nullptr,
        kFunctionNotSupported);
    StartSlideShow(type, 0, kFromSettings);
    return result;
  });
}

int32_t DisplayText(HWND hHandle, const std::string& text) noexcept {
  return Guarded("PINDevice_DisplayText", [&] {
    Trace("PINDevice_DisplayText", hHandle);
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    StopSlideShow(type, false);  // the pad keeps the text: no restart
    // Covers both generic kinds, so second-generation types use the generic driver entry here too.
    // The object is made when missing.
    if (IsGenericType(type)) {
      // Called directly, without a window and without changing the application window.
      if (!MadeDeviceObject(type)) return static_cast<int32_t>(kDeviceInitializationError);
      return CallDriver(Generic().DisplayText, hHandle, text);
    }
    // Refused before the family lookup, so the display entry of their tables is not used.
    if (IsAnyOf(type, {kWelchAllynHHP1500, kVeriFoneSC5000, kIngenico3070}))
      return static_cast<int32_t>(kFunctionNotSupported);
    if (const DriverEntries* family = FamilyOf(type))
      return UnderWindowRule(hHandle, [&] { return CallDriver(family->DisplayText, hHandle, text); });
    return static_cast<int32_t>(kNoDeviceConfiguredResult);
  });
}

// Shows the logo on the pad and restarts the slide show afterwards, where DisplayText leaves it
// stopped. It does not make a missing device object, so a generic type without one gives the
// initialisation error.
int32_t ShowLogo(HWND hHandle) noexcept {
  return Guarded("PINDevice_ShowLogo", [&] {
    Trace("PINDevice_ShowLogo", hHandle);
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    StopSlideShow(type, false);
    int32_t result;
    if (IsGenericType(type))  // second-generation types too: through the generic status window
      result = StatusWindowCall(hHandle, type, false, [&] { return CallDriver(Generic().ShowLogo, hHandle); });
    else if (type == kWelchAllynHHP1500 || type == kVeriFoneSC5000)
      result = kFunctionNotSupported;
    else if (const DriverEntries* family = FamilyOf(type))
      result = UnderWindowRule(hHandle, [&] { return CallDriver(family->ShowLogo, hHandle); });
    else
      result = kNoDeviceConfiguredResult;
    StartSlideShow(type, kFromSettings, kFromSettings);
    return result;
  });
}

int32_t GetDeviceMID(HWND hHandle, std::string* mid) noexcept {
  return Guarded("PINDevice_GetDeviceMID", [&] {
    Trace("PINDevice_GetDeviceMID", hHandle);
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    mid->clear();
    // `true` lets a status-window type make its missing object first. The second-generation path
    // does not make one and gives the initialisation error instead.
    return CanadianDebitRoute(
        hHandle, type, true, [&](TPINPad& pad) { return pad.GetDeviceMID(mid); },
        [&](const DriverEntries& d) { return CallDriver(d.GetDeviceMID, hHandle, mid); });
  });
}

// ---- Canadian debit (no slide-show calls) ----

int32_t CanadianDebitOperation(HWND hHandle, int32_t operation, int32_t language, const std::string& value1,
                               const std::string& value2) noexcept {
  return Guarded("PINDevice_CanadianDebitOperation", [&] {
    Trace("PINDevice_CanadianDebitOperation", hHandle);
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // Language is the only argument checked here; operation and the two values go to the device as
    // given.
    if (!ValidLanguage(language)) return static_cast<int32_t>(kFunctionFailed);
    return CanadianDebitRoute(
        hHandle, type, false,
        [&](TPINPad& pad) { return pad.CanadianDebitOperation(operation, language, value1, value2); },
        [&](const DriverEntries& d) {
          return CallDriver(d.CanadianDebitOperation, hHandle, operation, language, value1, value2);
        });
  });
}

int32_t PromptCanadianDebitPIN(HWND hHandle, const std::string& track2, const std::string& amount, int32_t language,
                               int32_t transactionType, int32_t tipSupport, std::string* pinBlock,
                               std::string* macBlock, std::string* bankAccountType, std::string* serialNo,
                               int32_t* tipAmount) noexcept {
  return Guarded("PINDevice_PromptCanadianDebitPIN", [&] {
    Trace("PINDevice_PromptCanadianDebitPIN", hHandle);
    // All outputs are reset before the device is prepared, so a failed initialisation or a wrong
    // language leaves no PIN or MAC data from an earlier transaction.
    for (std::string* field : {pinBlock, macBlock, bankAccountType, serialNo}) WipeText(*field);
    *tipAmount = 0;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    if (!ValidLanguage(language)) return static_cast<int32_t>(kFunctionFailed);
    return CanadianDebitRoute(
        hHandle, type, false,
        [&](TPINPad& pad) {
          return pad.PromptCanadianDebitPIN(track2, amount, language, transactionType, tipSupport, pinBlock, macBlock,
                                            bankAccountType, serialNo, tipAmount);
        },
        [&](const DriverEntries& d) {
          return CallDriver(d.PromptCanadianDebitPIN, hHandle, track2, amount, language, transactionType, tipSupport,
                            pinBlock, macBlock, bankAccountType, serialNo, tipAmount);
        });
  });
}

int32_t GetCanadianDebitResponseValidation(HWND hHandle, int32_t language, const std::string& macBlock,
                                           const std::string& msgKey, const std::string& pinKey,
                                           const std::string& macKey, const std::string& isoResponseCode,
                                           const std::string& bankResponseCode, const std::string& balance,
                                           const std::string& mid, const std::string& tranDate,
                                           const std::string& tranTime, int32_t transactionType,
                                           const std::string& approvalCode, const std::string& posSequenceNo,
                                           std::string* macResult) noexcept {
  return Guarded("PINDevice_GetCanadianDebitResponeValidation", [&] {
    Trace("PINDevice_GetCanadianDebitResponeValidation", hHandle);
    // An empty macResult after a failure means that no validation took place; the result code
    // gives the reason.
    macResult->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    if (!ValidLanguage(language)) return static_cast<int32_t>(kFunctionFailed);
    return CanadianDebitRoute(
        hHandle, type, false,
        [&](TPINPad& pad) {
          return pad.GetCanadianDebitResponseValidation(language, macBlock, msgKey, pinKey, macKey, isoResponseCode,
                                                        bankResponseCode, balance, mid, tranDate, tranTime,
                                                        transactionType, approvalCode, posSequenceNo, macResult);
        },
        [&](const DriverEntries& d) {
          return CallDriver(d.GetCanadianDebitResponseValidation, hHandle, language, macBlock, msgKey, pinKey, macKey,
                            isoResponseCode, bankResponseCode, balance, mid, tranDate, tranTime, transactionType,
                            approvalCode, posSequenceNo, macResult);
        });
  });
}

int32_t GetCanadianDebitMACData(HWND hHandle, const std::string& mid, int32_t transactionType,
                                const std::string& amount, const std::string& accountType,
                                const std::string& posSequenceNo, const std::string& track2,
                                std::string* macData) noexcept {
  return Guarded("PINDevice_GetCanadianDebitMACData", [&] {
    Trace("PINDevice_GetCanadianDebitMACData", hHandle);
    macData->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // This request carries no language, so there is no language check before routing. The device
    // object and the driver entry receive the same values in the same order.
    return CanadianDebitRoute(
        hHandle, type, false,
        [&](TPINPad& pad) {
          return pad.GetCanadianDebitMACData(mid, transactionType, amount, accountType, posSequenceNo, track2, macData);
        },
        [&](const DriverEntries& d) {
          return CallDriver(d.GetCanadianDebitMACData, hHandle, mid, transactionType, amount, accountType,
                            posSequenceNo, track2, macData);
        });
  });
}

int32_t GetCanadianDebitSerialNo(HWND hHandle, std::string* serialNo) noexcept {
  return Guarded("PINDevice_GetCanadianDebitSerialNo", [&] {
    Trace("PINDevice_GetCanadianDebitSerialNo", hHandle);
    serialNo->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // Like GetDeviceMID, this makes a missing object for a status-window type, where the other
    // Canadian debit operations expect one to be there.
    return CanadianDebitRoute(
        hHandle, type, true, [&](TPINPad& pad) { return pad.GetCanadianDebitSerialNo(serialNo); },
        [&](const DriverEntries& d) { return CallDriver(d.GetCanadianDebitSerialNo, hHandle, serialNo); });
  });
}

}  // namespace pinpad::dispatch
