#include "pinpad/core/base/device_types.h"

#include <array>
#include <iterator>

namespace pinpad {
namespace {

struct DeviceName {
  DeviceType type;
  std::string_view name;
};

constexpr DeviceName kDeviceDisplayNames[] = {
    {kNoDeviceConfigured, "No Device Configured"},
    {kVeriFonePINPad1000, "VeriFone PINPad 1000"},
    {kWelchAllynHHP3100, "WelchAllyn HHP 3100"},
    {kWelchAllynHHP1500, "WelchAllyn HHP 1500"},
    {kHHPTT8810, "HHP TT8810"},
    {kVeriFoneSC5000, "VeriFone SC 5000 (Canadian Debit)"},
    {kHHPTT8500, "HHP TT8500"},
    {kHHPTT8501, "HHP TT8501"},
    {kIngenico6780, "Ingenico 6780"},
    {kIngenico6550, "Ingenico 6550"},
    {kIngenico3070, "Ingenico 3070"},
    {kVeriFoneVx810, "VeriFone Vx 810 (Canadian Debit)"},
    {kVeriFoneMx850, "VeriFone Mx 850"},
    {kVeriFoneMx870, "VeriFone Mx 870"},
    {kVeriFoneMx830, "VeriFone Mx 830"},
    {kVeriFoneMx880, "VeriFone Mx 880"},
    {kVeriFoneMx860, "VeriFone Mx 860"},
    {kMagTekIPADSC, "MagTek IPAD SC"},
    {kVeriFoneVx820, "VeriFone Vx 820 (Canadian Debit)"},
    {kMagTekDynaProSC, "MagTek DynaPro SC"},
    {kIngenicoISC250, "Ingenico iSC250"},
    {kIngenicoIPP320, "Ingenico iPP320 (US)"},
};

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
    "Logo.icg",     "YesNo.icg",    "DebOrCrd.icg", "Swipe.icg",    "Sign.icg",     "SlideSh1.icg",
    "SlideSh2.icg", "SlideSh3.icg", "SlideSh4.icg", "SlideSh5.icg", "PIN.icg",
};

constexpr DeviceType kAllTypes[] = {
    kNoDeviceConfigured, kVeriFonePINPad1000, kWelchAllynHHP3100, kWelchAllynHHP1500, kHHPTT8810,
    kVeriFoneSC5000,     kHHPTT8500,          kHHPTT8501,         kIngenico6780,      kIngenico6550,
    kIngenico3070,       kVeriFoneVx810,      kVeriFoneMx850,     kVeriFoneMx870,     kVeriFoneMx830,
    kVeriFoneMx880,      kVeriFoneMx860,      kMagTekIPADSC,      kVeriFoneVx820,     kMagTekDynaProSC,
    kIngenicoISC250,     kIngenicoIPP320,
};

}  // namespace

std::string TranResultText(int32_t code) {
  if (code >= 0 && code < static_cast<int32_t>(kResultTexts.size())) return kResultTexts[code];
  return "Unknown error code:  " + std::to_string(code);
}

const DeviceType* AllDeviceTypes(size_t* count) {
  *count = std::size(kAllTypes);
  return kAllTypes;
}

bool IsSecondGenerationType(int32_t t) { return t == 1 || t == 18 || t == 19 || t == 23 || t == 24 || t == 25; }
bool IsStatusWindowType(int32_t t) { return t == 11 || (t >= 13 && t <= 17); }
bool IsGenericType(int32_t t) { return IsSecondGenerationType(t) || IsStatusWindowType(t); }
bool IsFamilyType(int32_t t) { return t >= 2 && t <= 10; }

std::string IngenicoFormFile(int number) {
  if (number < 1 || number > static_cast<int>(std::size(kIngenicoFormFiles))) return {};
  return kIngenicoFormFiles[number - 1];
}

std::string_view DeviceDisplayName(int32_t type) {
  for (const auto& d : kDeviceDisplayNames)
    if (d.type == type) return d.name;
  return {};
}

DeviceType DeviceTypeFromDisplayName(std::string_view name) {
  for (const auto& d : kDeviceDisplayNames)
    if (d.name == name) return d.type;
  return kNoDeviceConfigured;
}

}  // namespace pinpad
