/*
 * Supplies the steps exports share: admitting one thread at a time, finding the configured device
 * type, opening the device when needed and choosing between generic entries, family entries and
 * the device object. The stored device name decides the type, which Prepare hands back for use
 * with FamilyOf and the slide-show helpers. Prepare and DeviceObject both work on the state in
 * Library(). RefusedWhileBusy gives the result for an export that is not admitted.
 */
#include "pinpad/core/exports/export_template.h"

#include <mutex>
#include <type_traits>
#include <thread>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/card/card_store.h"
#include "pinpad/core/device/device_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/exports/export_dispatch.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/slide_show.h"

namespace pinpad::dispatch::detail {

// Swallows what logging throws, since an exception leaving a noexcept function would end the
// process.
void Trace(std::string_view line) noexcept {
  try {
    WriteDebugLog(line);
  } catch (...) {
  }
}

void TraceFailure(std::string_view exportName, const char* what) noexcept {
  try {
    WriteDebugLog(std::string(exportName) + " Exception: " + what);
  } catch (...) {
  }
}

namespace {

struct TurnState {
  std::mutex mutex;
  std::thread::id holder;
  int depth = 0;
};

// Never destroyed (nothing in it needs a destructor), so it serves every export, the unload's
// among them; and nothing of it is left on the heap when a host unloads the library.
static_assert(std::is_trivially_destructible_v<TurnState>);

TurnState& Turn() {
  static TurnState state;
  return state;
}

}  // namespace

// Does not wait for a busy holder: held_ just stays false. The holding thread may enter again, so
// a nested export raises the depth to 2 and is not refused.
ExportTurn::ExportTurn() noexcept {
  TurnState& turn = Turn();
  std::lock_guard lock(turn.mutex);
  const std::thread::id me = std::this_thread::get_id();
  held_ = turn.depth == 0 || turn.holder == me;
  if (!held_) return;
  turn.holder = me;
  ++turn.depth;
}

ExportTurn::~ExportTurn() {
  if (!held_) return;
  TurnState& turn = Turn();
  std::lock_guard lock(turn.mutex);
  if (--turn.depth == 0) turn.holder = std::thread::id();
}

int32_t RefusedWhileBusy(std::string_view exportName) {
  if (exportName == "PINDevice_Init" || exportName == "PINDevice_Reset")
    return kDeviceInitializationError;
  if (exportName.starts_with("PINDevice_Prompt")) return kFunctionCanceled;
  return kFunctionFailed;
}

int32_t ReadConfiguredType() {
  std::string name;
  ReadConfiguredDeviceName(name);
  return DeviceTypeFromDisplayName(name);
}

// An unknown type falls back to the no-device row, so the table must contain that row.
const DeviceTypeRow& RowOf(int32_t type) {
  const DeviceTypeRow* row = DeviceTypeRowOf(type);
  return row ? *row : *DeviceTypeRowOf(kNoDeviceConfigured);
}

// `*type` is set before Init runs, so the caller has it even when opening fails.
int32_t Prepare(HWND hHandle, int32_t* type) {
  *type = ReadConfiguredType();
  FollowConfiguredType(hHandle, *type);
  if (Library().DeviceInitialized) return kSuccess;
  return Init(hHandle);
}

const DriverEntries& Generic() { return DriverEntriesOf(kGenericDrivers); }

const DriverEntries* FamilyOf(int32_t type) {
  return RowOf(type).path == ExportPath::Family ? DriverEntriesFor(type) : nullptr;
}

TPINPad* DeviceObject() { return Library().CurrentPINPad.get(); }

TPINPad* MadeDeviceObject(int32_t type) {
  CreateDeviceObject(type);
  return DeviceObject();
}

void StopSlideShowFor(int32_t type) { StopSlideShow(type, false); }
void StartSlideShowFor(int32_t type, int32_t delay) { StartSlideShow(type, delay, kFromSettings); }

// Skips UTF-8 continuation bytes: "é" is C3 A9, and only C3 is counted, giving 1.
size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Empty text passes, so a caller needing at least one digit must check the length too.
bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ValidLanguage(int32_t language) { return language == 1 || language == 2; }

// An empty optional means that no record matched.
std::optional<SecureText> StoredCardNumber(std::string_view masked) {
  auto record = TheSensitiveCCStore().FindByMaskedCC(masked, "", false);
  if (!record) return std::nullopt;
  return record->CardNumber;
}

}  // namespace pinpad::dispatch::detail
