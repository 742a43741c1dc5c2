/*
 * Answers questions about result codes and device types from constant tables and code ranges, with
 * no state of its own. Result texts and form files are found by position, display names by a
 * linear search in either direction. A new device type has to be entered in the name table, in
 * kAllTypes and in the group test it belongs to, since nothing ties these together.
 */
#include "pinpad/core/device_types.h"

#include <array>
#include <utility>

namespace keystrel {
namespace {

// The position is the result code, so the order must follow TranResult. With fewer texts than 20
// the rest would be null pointers, which std::string cannot be built from.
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

constexpr std::pair<int32_t, const char*> kDeviceDisplayNames[] = {
    {0, "No Device Configured"},
    {1, "VeriFone PINPad 1000"},
    {2, "WelchAllyn HHP 3100"},
    {3, "WelchAllyn HHP 1500"},
    {4, "HHP TT8810"},
    {5, "VeriFone SC 5000 (Canadian Debit)"},
    {6, "HHP TT8500"},
    {7, "HHP TT8501"},
    {8, "Ingenico 6780"},
    {9, "Ingenico 6550"},
    {10, "Ingenico 3070"},
    {11, "VeriFone Vx 810 (Canadian Debit)"},
    {13, "VeriFone Mx 850"},
    {14, "VeriFone Mx 870"},
    {15, "VeriFone Mx 830"},
    {16, "VeriFone Mx 880"},
    {17, "VeriFone Mx 860"},
    {18, "MagTek IPAD SC"},
    {19, "VeriFone Vx 820 (Canadian Debit)"},
    {23, "MagTek DynaPro SC"},
    {24, "Ingenico iSC250"},
    {25, "Ingenico iPP320 (US)"},
};

// Holds the same codes as the name table, with the same gaps at 12 and 20 to 22.
constexpr int32_t kAllTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 23, 24, 25};

constexpr const char* kIngenicoFormFiles[] = {
    "Logo.icg",     "YesNo.icg",    "DebOrCrd.icg", "Swipe.icg",    "Sign.icg",     "SlideSh1.icg",
    "SlideSh2.icg", "SlideSh3.icg", "SlideSh4.icg", "SlideSh5.icg", "PIN.icg",
};

}  // namespace

std::string TranResultText(int32_t code) {
  // Codes outside the table, negative ones included, fall through: 20 gives "Unknown error code:
  // 20".
  if (code >= 0 && code < static_cast<int32_t>(kResultTexts.size())) return kResultTexts[code];
  return "Unknown error code:  " + std::to_string(code);
}

std::optional<std::string> DeviceDisplayName(int32_t type) {
  for (const auto& [code, name] : kDeviceDisplayNames)
    if (code == type) return std::string(name);
  return std::nullopt;
}

// A result of 0 is ambiguous: both an unknown name and "No Device Configured" give it.
int32_t DeviceTypeFromName(std::string_view name) {
  for (const auto& [code, display] : kDeviceDisplayNames)
    if (name == display) return code;
  return dtNone;
}

const int32_t* AllDeviceTypes(size_t* count) {
  *count = std::size(kAllTypes);
  // The array is static, so the pointer stays valid and the caller must not free it.
  return kAllTypes;
}

bool IsSecondGenerationType(int32_t t) { return t == 1 || t == 18 || t == 19 || t == 23 || t == 24 || t == 25; }
bool IsStatusWindowType(int32_t t) { return t == 11 || (t >= 13 && t <= 17); }
// Type 0 is in neither this group nor the family group, and the two do not overlap.
bool IsGenericType(int32_t t) { return IsSecondGenerationType(t) || IsStatusWindowType(t); }
bool IsFamilyType(int32_t t) { return t >= 2 && t <= 10; }

std::string IngenicoFormFile(int number) {
  // Form numbers start at 1: 1 gives "Logo.icg", 11 gives "PIN.icg", while 0 and 12 give an empty
  // string.
  if (number < 1 || number > static_cast<int>(std::size(kIngenicoFormFiles))) return {};
  return kIngenicoFormFiles[number - 1];
}

}  // namespace keystrel
