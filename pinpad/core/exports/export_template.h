#pragma once
// What the three dispatch files (lifecycle, prompts, Canadian debit) share: the export template
// and the steps and paths it is made of. Internal to the dispatch.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "pinpad/core/base/device_type_table.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/device/window_rule.h"
#include "pinpad/core/drivers/driver_table.h"
#include "platform/window_handles.h"

namespace pinpad::dispatch::detail {

using platform::HWND;

inline constexpr int32_t kFromSettings = -1;  // slide-show times: take them from the registry

// A trace line; a failure to trace never fails an export.
void Trace(std::string_view line) noexcept;
void TraceFailure(std::string_view exportName, const char* what) noexcept;

// One export at a time for the whole library. The thread inside an export holds the turn, and
// the exports it calls itself (Reset's Init, a prompt's initialisation) nest in it. An export from
// another thread meanwhile does not get it: the device, its windows and the application object's
// event loop belong to the running call, which must end as it would have alone.
class ExportTurn {
 public:
  ExportTurn() noexcept;  // takes the turn when it is free or this thread's already
  ~ExportTurn();
  ExportTurn(const ExportTurn&) = delete;
  ExportTurn& operator=(const ExportTurn&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_;
};

// What an export refused for want of the turn answers: a prompt 3, Init and Reset 7, any other 4.
int32_t RefusedWhileBusy(std::string_view exportName);

// The template every export runs in: the turn, the trace line (the export's name, and the caller's
// window when it has one), then the body; an exception inside is traced with the name and gives
// 4, and skips whatever the body had left (the slide-show restart among it). The body returns the
// export's result. Without the turn the export answers at once and does nothing.
template <class Body>
int32_t RunExport(std::string_view name, std::optional<HWND> hHandle, Body&& body) noexcept {
  try {
    ExportTurn turn;
    if (!turn.Held()) {
      Trace(std::string(name) + " refused: another thread's call runs");
      return RefusedWhileBusy(name);
    }
    Trace(hHandle ? std::string(name) + " " + std::to_string(*hHandle) : std::string(name));
    return body();
  } catch (const std::exception& e) {
    TraceFailure(name, e.what());
  } catch (...) {
    TraceFailure(name, "unknown failure");
  }
  return kFunctionFailed;
}

// The configured device type (0 when none or unknown).
int32_t ReadConfiguredType();
// The row of a type; the row of type 0 for a code not assigned.
const DeviceTypeRow& RowOf(int32_t type);
// Steps 2 and 3 of the template: the configured type in `type`; 0 when the device is ready,
// else the initialisation's result.
int32_t Prepare(HWND hHandle, int32_t* type);
// The device open follows the configured type (lifecycle.cpp).
void FollowConfiguredType(HWND hHandle, int32_t configured);

// The generic path's driver table, and the family table of a family type (else nullptr).
const DriverEntries& Generic();
const DriverEntries* FamilyOf(int32_t type);

TPINPad* DeviceObject();
// The device object of a generic type, made when it is missing; nullptr when there is none.
TPINPad* MadeDeviceObject(int32_t type);

using WindowVariant = ApplicationWindowScope::Variant;

// A generic or family driver call under the window rule. A generic call takes the variant its
// GENERIC_ function applies inside, so that nested they leave the same application window.
template <class Call>
int32_t UnderWindowRule(HWND hHandle, Call&& call,
                        WindowVariant variant = ApplicationWindowScope::kCallerWindow) {
  ApplicationWindowScope scope(hHandle, variant);
  return call();
}

// A generic driver call that runs with no application window.
template <class Call>
int32_t WithoutApplicationWindow(HWND hHandle, Call&& call) {
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kNoWindow);
  return call();
}

// A status-window operation: the generic entry under the window rule, given a device object
// (made first when the operation makes it).
template <class Call>
int32_t StatusWindowCall(HWND hHandle, int32_t type, bool makesObject, Call&& call,
                         WindowVariant variant = ApplicationWindowScope::kCallerWindow) {
  TPINPad* pad = makesObject ? MadeDeviceObject(type) : DeviceObject();
  if (!pad) return kDeviceInitializationError;
  return UnderWindowRule(hHandle, call, variant);
}

// A second-generation operation on the device object.
template <class Call>
int32_t DeviceCall(Call&& call) {
  TPINPad* pad = DeviceObject();
  if (!pad) return kDeviceInitializationError;
  return call(*pad);
}

// The three paths of an operation by the type's row: the device object for a second-generation
// type, the generic entry in the status window for a status-window type, the given family table
// under the window rule; `otherwise` when none serves the type. `driverOp` takes the table;
// `genericVariant` is the window variant of the GENERIC_ function the generic entry calls.
template <class DeviceOp, class DriverOp>
int32_t Route(HWND hHandle, int32_t type, bool makesObject, DeviceOp&& deviceOp,
              DriverOp&& driverOp, const DriverEntries* family, int32_t otherwise,
              WindowVariant genericVariant = ApplicationWindowScope::kCallerWindow) {
  switch (RowOf(type).path) {
    case ExportPath::SecondGeneration: return DeviceCall(deviceOp);
    case ExportPath::StatusWindow:
      return StatusWindowCall(
          hHandle, type, makesObject, [&] { return driverOp(Generic()); }, genericVariant);
    case ExportPath::Family:
      if (family) return UnderWindowRule(hHandle, [&] { return driverOp(*family); });
      return otherwise;
    case ExportPath::None: break;
  }
  return otherwise;
}

// The slide show of a type stopped (without the logo), and started again with these times.
void StopSlideShowFor(int32_t type);
void StartSlideShowFor(int32_t type, int32_t delay);

// Steps 5 to 7: the slide show stopped, the operation, the slide show started again with the
// delay given (the settings' by default). A failure skips the restart.
template <class Call>
int32_t WithSlideShowStopped(int32_t type, Call&& call, int32_t delay = kFromSettings) {
  StopSlideShowFor(type);
  const int32_t result = call();
  StartSlideShowFor(type, delay);
  return result;
}

size_t CharacterCount(std::string_view utf8);
bool AllDigits(std::string_view text);
bool ValidLanguage(int32_t language);

// A masked card number turned back into the stored one; nothing when the store has none.
std::optional<SecureText> StoredCardNumber(std::string_view masked);

}  // namespace pinpad::dispatch::detail
