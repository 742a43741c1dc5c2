/*
 * Translates device and result codes into texts, names and path checks. Device questions are
 * answered from the rows of the device-type table, while result texts and form files come from
 * local arrays read by position. Unknown input gets a fallback value instead of an error.
 */
#include "pinpad/core/base/device_types.h"

#include <array>
#include <iterator>
#include <vector>

#include "pinpad/core/base/device_type_table.h"

namespace pinpad {
namespace {

// The position is the TranResult code, so the order must match that enum: 16 gives "Time Out
// Occurred". With fewer than 20 texts the remaining entries would be null pointers, from which no
// std::string may be built.
constexpr std::array<const char*, 20> kResultTexts = {
    "Success",
    "Function not supported by device",
    "Communication error",
    "Function Canceled",
    "Function Failed",
    "No device configured",
    "Device not configured",
    "Device initialization error",
    "Invalid Card Type",
    "Invalid Credit Card Number",
    "Invalid Purchase Amount",
    "Invalid Track 2",
    "Function Declined",
    "Error Reading Chip",
    "Candidate List Empty",
    "No Card Present",
    "Time Out Occurred",
    "Function Canceled by PC",
    "MAC Failure",
    "Card Blocked",
};

constexpr const char* kIngenicoFormFiles[] = {
    "Logo.icg",     "YesNo.icg",    "DebOrCrd.icg", "Swipe.icg",    "Sign.icg", "SlideSh1.icg",
    "SlideSh2.icg", "SlideSh3.icg", "SlideSh4.icg", "SlideSh5.icg", "PIN.icg",
};

}  // namespace

std::string TranResultText(int32_t code) {
  if (code >= 0 && code < static_cast<int32_t>(kResultTexts.size())) return kResultTexts[code];
  return "Unknown error code:  " + std::to_string(code);
}

const DeviceType* AllDeviceTypes(size_t* count) {
  // Built on the first call and kept, so the returned pointer stays valid; count must not be null.
  static const std::vector<DeviceType> types = [] {
    std::vector<DeviceType> all;
    for (const DeviceTypeRow& row : DeviceTypeRows()) all.push_back(row.type);
    return all;
  }();
  *count = types.size();
  return types.data();
}

bool IsSecondGenerationType(int32_t t) { return ExportPathOf(t) == ExportPath::SecondGeneration; }
bool IsStatusWindowType(int32_t t) { return ExportPathOf(t) == ExportPath::StatusWindow; }
bool IsGenericType(int32_t t) { return IsSecondGenerationType(t) || IsStatusWindowType(t); }
bool IsFamilyType(int32_t t) { return ExportPathOf(t) == ExportPath::Family; }

std::string IngenicoFormFile(int number) {
  // Form numbers start at 1: 1 reads index 0, "Logo.icg", and 11 reads index 10, "PIN.icg".
  if (number < 1 || number > static_cast<int>(std::size(kIngenicoFormFiles))) return {};
  return kIngenicoFormFiles[number - 1];
}

std::string_view DeviceDisplayName(int32_t type) {
  const DeviceTypeRow* row = DeviceTypeRowOf(type);
  return row ? row->displayName : std::string_view();
}

DeviceType DeviceTypeFromDisplayName(std::string_view name) {
  for (const DeviceTypeRow& row : DeviceTypeRows())
    if (row.displayName == name) return row.type;
  // An unknown name gives the same 0 as "No Device Configured" itself.
  return kNoDeviceConfigured;
}

}  // namespace pinpad
