#include "pinpad/core/device_types.h"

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

}  // namespace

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
