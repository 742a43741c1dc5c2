// The exports that open, close and describe the device: configuration and texts, EditSetup,
// Init, Close, Reset and the capability queries; and the device following the configuration.
#include "pinpad/core/base/trace.h"
#include "pinpad/core/device/device_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/exports/export_dispatch.h"
#include "pinpad/core/exports/export_template.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/setup_dialog.h"
#include "pinpad/core/windows/slide_show.h"

namespace pinpad::dispatch {
namespace detail {
namespace {

// Forgets what was open: no object, not initialised, no type.
void ForgetDevice() {
  LibraryState& lib = Library();
  lib.CurrentPINPad.reset();
  lib.DeviceInitialized = false;
  lib.DeviceHeld = false;
  lib.ActiveDeviceType = kNoDeviceConfigured;
}

// A family driver is about to open or reset the device of `type`: whatever it gives, what it
// holds belongs to that type until the close.
void MarkFamilyHeld(int32_t type) {
  LibraryState& lib = Library();
  lib.DeviceHeld = true;
  lib.ActiveDeviceType = type;
}

// The second-generation helpers of the generic driver, with the type this library opened.
int32_t InitSecondGeneration(int32_t type) {
  if (!MadeDeviceObject(type)) return kDeviceInitializationError;
  return Keystrel2Init();  // the object stays when the initialisation fails
}

int32_t CloseSecondGeneration() {
  const int32_t result = Keystrel2Close();  // object and flag stay as they were on failure
  if (result == kSuccess) ForgetDevice();
  return result;
}

int32_t InitOnPath(HWND hHandle, int32_t type) {
  switch (RowOf(type).path) {
    case ExportPath::SecondGeneration: return InitSecondGeneration(type);
    case ExportPath::StatusWindow: {
      if (!MadeDeviceObject(type)) return kDeviceInitializationError;
      int32_t result = UnderWindowRule(
          hHandle, [&] { return CallDriver(Generic().Init, hHandle); },
          ApplicationWindowScope::kCallerWindowOrNone);
      if (result != kSuccess)
        Library().CurrentPINPad.reset();  // the next initialisation starts afresh
      return result;
    }
    case ExportPath::Family:
      MarkFamilyHeld(type);
      return UnderWindowRule(hHandle, [&] { return CallDriver(FamilyOf(type)->Init, hHandle); });
    case ExportPath::None: break;
  }
  return kNoDeviceConfiguredResult;
}

int32_t CloseOnPath(HWND hHandle, int32_t type) {
  LibraryState& lib = Library();
  switch (RowOf(type).path) {
    case ExportPath::SecondGeneration: return CloseSecondGeneration();
    case ExportPath::StatusWindow: {
      // The device's close runs in the generic status window; the object goes whatever it gave.
      int32_t result = kSuccess;
      try {
        if (lib.CurrentPINPad)
          result = WithoutApplicationWindow(hHandle,
                                            [&] { return CallDriver(Generic().Close, hHandle); });
      } catch (...) {
        ForgetDevice();
        throw;
      }
      ForgetDevice();
      return result;
    }
    case ExportPath::Family: {
      if (!lib.DeviceInitialized) {
        // After a Reset or a failed initialisation nothing counts as open, but the driver may
        // still hold the port, its pad library or its server object: its close lets them go.
        // The host opened nothing, so the close answers 0 whatever the driver gave.
        if (lib.DeviceHeld)
          UnderWindowRule(hHandle, [&] { return CallDriver(FamilyOf(type)->Close, hHandle); });
        ForgetDevice();
        return kSuccess;
      }
      int32_t result =
          UnderWindowRule(hHandle, [&] { return CallDriver(FamilyOf(type)->Close, hHandle); });
      if (result == kSuccess) ForgetDevice();
      return result;
    }
    case ExportPath::None: break;
  }
  return lib.DeviceInitialized ? kNoDeviceConfiguredResult : kSuccess;
}

int32_t InitCore(HWND hHandle) {
  LibraryState& lib = Library();
  int32_t type = ReadConfiguredType();
  FollowConfiguredType(hHandle, type);
  if (lib.DeviceInitialized) return kSuccess;
  StopSlideShowFor(type);
  int32_t result = InitOnPath(hHandle, type);
  if (result == kSuccess) {
    lib.DeviceInitialized = true;
    lib.ActiveDeviceType = type;
  }
  StartSlideShowFor(type, kFromSettings);
  return result;
}

// The capabilities a family type reports from its row's fixed values.
void FixedCapabilities(const DeviceTypeRow& row, DeviceCaps& caps) {
  caps.DeviceType = row.type;
  caps.DeviceName = std::string(row.displayName);
  caps.DebitPIN = row.fixedCaps & kCapDebitPIN;
  caps.CardSwipe = row.fixedCaps & kCapCardSwipe;
  caps.Signature = row.fixedCaps & kCapSignature;
  caps.PromptDebitCredit = row.fixedCaps & kCapPromptDebitCredit;
  caps.PromptYesNo = row.fixedCaps & kCapPromptYesNo;
  caps.DisplayText = row.fixedCaps & kCapDisplayText;
  caps.ShowLogo = row.fixedCaps & kCapShowLogo;
  caps.CanadianDebit = row.fixedCaps & kCapCanadianDebit;
}

}  // namespace

// The device open belongs to the type it was opened for. When the configuration names another
// type now, that device is closed on its own path and forgotten, so the new type starts from
// nothing (and the next step initialises it).
void FollowConfiguredType(HWND hHandle, int32_t configured) {
  LibraryState& lib = Library();
  if (!DeviceLives()) {
    lib.ActiveDeviceType = kNoDeviceConfigured;
    return;
  }
  if (lib.ActiveDeviceType == kNoDeviceConfigured) {
    // Opened by a driver outside the exports: it is taken to be the configured one.
    lib.ActiveDeviceType = configured;
    return;
  }
  if (lib.ActiveDeviceType == configured) return;
  int32_t old = lib.ActiveDeviceType;
  WriteDebugLog("Configured device changed from " + std::to_string(old) + " to " +
                std::to_string(configured) + ": closing the open device");
  try {
    StopSlideShowFor(old);
    CloseOnPath(hHandle, old);
  } catch (const std::exception& e) {
    TraceFailure("Closing the device of the earlier configuration", e.what());
  } catch (...) {
    TraceFailure("Closing the device of the earlier configuration", "unknown failure");
  }
  ForgetDevice();
}

}  // namespace detail

using namespace detail;

// ---- Configuration and texts ----

int32_t GetConfiguredDevice() noexcept {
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
  RunExport("PINDevice_EditSetup", hHandle, [&]() -> int32_t {
    StopSlideShow(ReadConfiguredType(), true);
    Library().ApplicationWindow = WindowRuleApplies(hHandle) ? hHandle : 0;
    Close(hHandle);
    ShowSetupDialog();
    StartSlideShow(ReadConfiguredType(), kFromSettings, kFromSettings);
    return kSuccess;
  });
}

int32_t Init(HWND hHandle) noexcept {
  return RunExport("PINDevice_Init", hHandle, [&]() -> int32_t { return InitCore(hHandle); });
}

int32_t Close(HWND hHandle) noexcept {
  return RunExport("PINDevice_Close", hHandle, [&]() -> int32_t {
    const LibraryState& lib = Library();
    int32_t configured = ReadConfiguredType();
    // The device open is closed on the path of the type it was opened for.
    int32_t type = DeviceLives() && lib.ActiveDeviceType != kNoDeviceConfigured
                       ? lib.ActiveDeviceType
                       : configured;
    StopSlideShowFor(type);
    return CloseOnPath(hHandle, type);
  });
}

int32_t Reset(HWND hHandle) noexcept {
  return RunExport("PINDevice_Reset", hHandle, [&]() -> int32_t {
    LibraryState& lib = Library();
    int32_t type = ReadConfiguredType();
    FollowConfiguredType(hHandle, type);
    StopSlideShow(type, true);
    int32_t result;
    if (IsGenericType(type)) {
      if (!lib.DeviceInitialized) return Init(hHandle);
      result = Close(hHandle);
      if (result == kSuccess) result = Init(hHandle);
    } else if (const DriverEntries* family = FamilyOf(type)) {
      MarkFamilyHeld(type);
      result = UnderWindowRule(hHandle, [&] { return CallDriver(family->Reset, hHandle); });
    } else {
      result = kNoDeviceConfiguredResult;
    }
    StartSlideShowFor(type, kFromSettings);
    if (result == kSuccess) lib.DeviceInitialized = false;  // the next export initialises again
    return result;
  });
}

// ---- Capability queries ----

int32_t GetConfiguredDeviceCapsEx2(DeviceCaps& caps) noexcept {
  return RunExport("PINDevice_GetConfiguredDeviceCapsEx2", std::nullopt, [&]() -> int32_t {
    caps = DeviceCaps{};
    int32_t type = ReadConfiguredType();
    FollowConfiguredType(0, type);
    const DeviceTypeRow& row = RowOf(type);
    switch (row.path) {
      case ExportPath::SecondGeneration:
      case ExportPath::StatusWindow: {
        TPINPad* pad = MadeDeviceObject(type);
        if (!pad) return kDeviceInitializationError;
        int32_t result;
        if (row.path == ExportPath::SecondGeneration)
          result = pad->GetConfiguredDeviceCapsEx2(
              &caps.DeviceType, &caps.DeviceName, &caps.DebitPIN, &caps.CardSwipe, &caps.Signature,
              &caps.PromptDebitCredit, &caps.PromptYesNo, &caps.DisplayText, &caps.ShowLogo,
              &caps.CanadianDebit, &caps.PromptTip, &caps.Future1, &caps.PromptManualCardData);
        else
          result = WithoutApplicationWindow(
              0, [&] { return CallDriver(Generic().GetConfiguredDeviceCaps, caps); });
        caps.Future2 = caps.Future3 = caps.Future4 = caps.Future5 = false;
        return result;
      }
      case ExportPath::Family:
        if (row.capsFromDriver) return CallDriver(FamilyOf(type)->GetConfiguredDeviceCaps, caps);
        FixedCapabilities(row, caps);  // without the pad
        return kSuccess;
      case ExportPath::None: break;
    }
    caps.DeviceName = std::string(DeviceDisplayName(kNoDeviceConfigured));
    return kNoDeviceConfiguredResult;
  });
}

int32_t GetCanadianDebitDeviceCaps(CanadianDebitCaps& caps) noexcept {
  return RunExport("PINDevice_GetCanadianDebitDeviceCaps", std::nullopt, [&]() -> int32_t {
    caps = CanadianDebitCaps{};
    ReadConfiguredDeviceName(caps.DeviceName);
    int32_t type = DeviceTypeFromDisplayName(caps.DeviceName);
    FollowConfiguredType(0, type);
    const DeviceTypeRow& row = RowOf(type);
    switch (row.path) {
      case ExportPath::SecondGeneration: {
        TPINPad* pad = MadeDeviceObject(type);
        if (!pad) return kDeviceInitializationError;
        return pad->GetCanadianDebitDeviceCaps(
            &caps.DeviceType, &caps.DeviceName, &caps.CanadianDebitPIN, &caps.Swipe,
            &caps.ResponseValidation, &caps.InitIdlePrompt, &caps.DisplayResponse,
            &caps.AdvisePrinterDown, &caps.MACData, &caps.GetMID, &caps.Future2, &caps.Future3,
            &caps.Future4, &caps.Future5);
      }
      case ExportPath::StatusWindow:
        if (!MadeDeviceObject(type)) return kDeviceInitializationError;
        return WithoutApplicationWindow(
            0, [&] { return CallDriver(Generic().GetCanadianDebitDeviceCaps, caps); });
      case ExportPath::Family:
        if (row.canadianDebit) return CallDriver(FamilyOf(type)->GetCanadianDebitDeviceCaps, caps);
        return kFunctionNotSupported;
      case ExportPath::None: break;
    }
    return kNoDeviceConfiguredResult;
  });
}

}  // namespace pinpad::dispatch
