/*
 * Keeps the device-type rows in one constant array and answers lookups from it by a linear scan on
 * the type code. DeviceTypeRowOf does the search, and ExportPathOf builds on it, turning a missing
 * row into None. The span and the row pointers handed out refer to that static array, so they stay
 * valid for the whole run and callers free nothing.
 */
#include "pinpad/core/base/device_type_table.h"

#include <iterator>

namespace pinpad {
namespace {

using P = ExportPath;

// Bits 0 to 6, which add up to 127. kCapCanadianDebit, bit 7, stays out, so a row that reports it
// has to name it itself, as type 5 does.
constexpr uint16_t kFullPad = kCapDebitPIN | kCapCardSwipe | kCapSignature | kCapPromptDebitCredit |
                              kCapPromptYesNo | kCapDisplayText | kCapShowLogo;

// Keep the rows in ascending order of type: DeviceTypeRows promises it, and AllDeviceTypes copies
// the order as it stands. Designated initializers must follow the member order of DeviceTypeRow,
// and a member left out takes its default, so an unnamed flag is false and unnamed fixedCaps are
// 0.
constexpr DeviceTypeRow kRows[] = {
    {.type = kNoDeviceConfigured, .displayName = "No Device Configured", .path = P::None},
    {.type = kVeriFonePINPad1000,
     .displayName = "VeriFone PINPad 1000",
     .path = P::SecondGeneration},
    {.type = kWelchAllynHHP3100,
     .displayName = "WelchAllyn HHP 3100",
     .path = P::Family,
     .drivers = "HHP3100",
     .fixedCaps = kFullPad},
    {.type = kWelchAllynHHP1500,
     .displayName = "WelchAllyn HHP 1500",
     .path = P::Family,
     .drivers = "HHP1500",
     .fixedCaps = kCapSignature,
     .noPIN = true,
     .noDisplay = true,
     .noLogo = true,
     .combinedSkipsSignature = true},
    {.type = kHHPTT8810,
     .displayName = "HHP TT8810",
     .path = P::Family,
     .drivers = "HHP8810",
     .fixedCaps = kFullPad},
    {.type = kVeriFoneSC5000,
     .displayName = "VeriFone SC 5000 (Canadian Debit)",
     .path = P::Family,
     .drivers = "SC5000",
     .fixedCaps = kCapDebitPIN | kCapCardSwipe | kCapCanadianDebit,
     .canadianDebit = true,
     .yesNoOnPC = true,
     .noPIN = true,
     .noSignature = true,
     .noDisplay = true,
     .noLogo = true,
     .noCombined = true},
    {.type = kHHPTT8500,
     .displayName = "HHP TT8500",
     .path = P::Family,
     .drivers = "HHP8500",
     .fixedCaps = kFullPad},
    {.type = kHHPTT8501,
     .displayName = "HHP TT8501",
     .path = P::Family,
     .drivers = "HHP8501",
     .fixedCaps = kFullPad},
    {.type = kIngenico6780,
     .displayName = "Ingenico 6780",
     .path = P::Family,
     .drivers = "OPOS",
     .capsFromDriver = true},
    {.type = kIngenico6550,
     .displayName = "Ingenico 6550",
     .path = P::Family,
     .drivers = "OPOS",
     .capsFromDriver = true},
    {.type = kIngenico3070,
     .displayName = "Ingenico 3070",
     .path = P::Family,
     .drivers = "OPOS",
     .capsFromDriver = true,
     .yesNoOnPC = true,
     .noSignature = true,
     .noDisplay = true},
    {.type = kVeriFoneVx810,
     .displayName = "VeriFone Vx 810 (Canadian Debit)",
     .path = P::StatusWindow,
     .drivers = "Generic"},
    {.type = kVeriFoneMx850,
     .displayName = "VeriFone Mx 850",
     .path = P::StatusWindow,
     .drivers = "Generic"},
    {.type = kVeriFoneMx870,
     .displayName = "VeriFone Mx 870",
     .path = P::StatusWindow,
     .drivers = "Generic"},
    {.type = kVeriFoneMx830,
     .displayName = "VeriFone Mx 830",
     .path = P::StatusWindow,
     .drivers = "Generic"},
    {.type = kVeriFoneMx880,
     .displayName = "VeriFone Mx 880",
     .path = P::StatusWindow,
     .drivers = "Generic"},
    {.type = kVeriFoneMx860,
     .displayName = "VeriFone Mx 860",
     .path = P::StatusWindow,
     .drivers = "Generic"},
    {.type = kMagTekIPADSC, .displayName = "MagTek IPAD SC", .path = P::SecondGeneration},
    {.type = kVeriFoneVx820,
     .displayName = "VeriFone Vx 820 (Canadian Debit)",
     .path = P::SecondGeneration},
    {.type = kMagTekDynaProSC, .displayName = "MagTek DynaPro SC", .path = P::SecondGeneration},
    {.type = kIngenicoISC250, .displayName = "Ingenico iSC250", .path = P::SecondGeneration},
    {.type = kIngenicoIPP320, .displayName = "Ingenico iPP320 (US)", .path = P::SecondGeneration},
};

}  // namespace

std::span<const DeviceTypeRow> DeviceTypeRows() { return kRows; }

const DeviceTypeRow* DeviceTypeRowOf(int32_t type) {
  // The match is on the type, not the position, because the codes have gaps: type 13 sits at index
  // 12. The loop variable must stay a reference, since its address is returned.
  for (const DeviceTypeRow& row : kRows)
    if (row.type == type) return &row;
  return nullptr;
}

ExportPath ExportPathOf(int32_t type) {
  const DeviceTypeRow* row = DeviceTypeRowOf(type);
  // None stands both for type 0 and for a code without a row; a caller that must tell them apart
  // checks DeviceTypeRowOf for nullptr.
  return row ? row->path : ExportPath::None;
}

}  // namespace pinpad
