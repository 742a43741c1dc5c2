#pragma once
// The driver entry points that the export dispatch calls: tables by name, one per driver family
// (the device-type table's rows name them), and one for the generic path (the status-window
// devices, whose operations run in the generic status window). Each driver fills its family's table
// and registers it; an entry left empty answers 1 ("Function not supported by device").
//
// Every entry takes the caller's window handle first (the capability queries take none) and
// the export's remaining arguments in the export's order; texts are UTF-8, outputs go to the
// caller's strings and variables; the result is a TranResult. The contract of the family
// functions: clear their text outputs, answer 5 when no device is configured and 6 for another
// type, run their own initialisation when DeviceInitialized is false (7 when it fails), and
// set DeviceInitialized on a successful initialisation and clear it at their close.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/base/device_caps.h"
#include "platform/window_handles.h"

namespace pinpad {

// The generic path's table: the status-window types' rows name it.
inline constexpr std::string_view kGenericDrivers = "Generic";

struct DriverEntries {
  using HWND = platform::HWND;

  std::function<int32_t(HWND)> Init;
  std::function<int32_t(HWND)> Close;
  std::function<int32_t(HWND)> Reset;
  // Fills the capabilities without the caller's window (generic: GENERIC_GetConfiguredDeviceCaps;
  // OPOS: the Ingenico model record).
  std::function<int32_t(DeviceCaps&)> GetConfiguredDeviceCaps;
  std::function<int32_t(CanadianDebitCaps&)> GetCanadianDebitDeviceCaps;
  // The family functions receive an empty prompt text.
  std::function<int32_t(HWND, const std::string& prompt, CardOutputs&)> CardSwipe;
  std::function<int32_t(HWND, uint8_t promptOption, CardOutputs&)> PromptManualCardData;
  std::function<int32_t(HWND, int32_t* cardType)> PromptDebitOrCredit;
  std::function<int32_t(HWND, const std::string& text, bool* yesNo)> PromptYesNo;
  std::function<int32_t(HWND, const std::string& title, const std::string& ccNum,
                        const std::string& amount, std::string* pinBlock, std::string* pinKey)>
      PromptDebitPIN;
  std::function<int32_t(HWND, const std::string& title, std::string* fileName,
                        bool displayCapturedSignature)>
      PromptSignature;
  std::function<int32_t(HWND, const std::string& text)> DisplayText;
  std::function<int32_t(HWND)> ShowLogo;
  std::function<int32_t(HWND, int32_t* tipAmount)> PromptTip;
  std::function<int32_t(HWND, int32_t language, const std::string& amount, int32_t* tipAmount)>
      PromptTipEx;
  std::function<int32_t(HWND, uint16_t promptNumber, std::string* value)> PromptFleet;
  std::function<int32_t(HWND, std::string* mid)> GetDeviceMID;
  std::function<int32_t(HWND, int32_t operation, int32_t language, const std::string& value1,
                        const std::string& value2)>
      CanadianDebitOperation;
  std::function<int32_t(HWND, const std::string& track2, const std::string& amount,
                        int32_t language, int32_t transactionType, int32_t tipSupport,
                        std::string* pinBlock, std::string* macBlock, std::string* bankAccountType,
                        std::string* serialNo, int32_t* tipAmount)>
      PromptCanadianDebitPIN;
  std::function<int32_t(
      HWND, int32_t language, const std::string& macBlock, const std::string& msgKey,
      const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
      const std::string& bankResponseCode, const std::string& balance, const std::string& mid,
      const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
      const std::string& approvalCode, const std::string& posSequenceNo, std::string* macResult)>
      GetCanadianDebitResponseValidation;
  std::function<int32_t(HWND, const std::string& mid, int32_t transactionType,
                        const std::string& amount, const std::string& accountType,
                        const std::string& posSequenceNo, const std::string& track2,
                        std::string* macData)>
      GetCanadianDebitMACData;
  std::function<int32_t(HWND, std::string* serialNo)> GetCanadianDebitSerialNo;
  // Generic table only: the yes/no question of a second-generation device that cannot ask it
  // itself, shown on the PC in the generic status window (the device's yes/no layout, no
  // posted request); yesNo becomes true for Yes. The result is the window's result field.
  std::function<int32_t(const std::string& text, bool* yesNo)> AskYesNoOnPC;
};

// Replaces the table of that name (an empty table makes every entry answer 1 again). A family
// registers its tables under the names its device types' rows give (device_type_table.h).
void RegisterDriverEntries(std::string_view name, DriverEntries entries);
// The table of that name; an empty one (every entry answers 1) until it is registered.
const DriverEntries& DriverEntriesOf(std::string_view name);
// The table that serves a device type by its row; nullptr for a type no table serves.
const DriverEntries* DriverEntriesFor(int32_t type);

// Calls an entry; 1 ("Function not supported by device") when it is empty.
template <class Fn, class... Args>
int32_t CallDriver(const std::function<Fn>& entry, Args&&... args) {
  if (!entry) return 1;
  return entry(std::forward<Args>(args)...);
}

}  // namespace pinpad
