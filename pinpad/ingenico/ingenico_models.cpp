/*
 * Answers what a pad model can do from one constant row per model. A TIngenicoInfo looks its row
 * up once, when constructed, and later questions read that row, so they can be asked in whatever
 * order. An unlisted type gets an all-default row instead of an error.
 */
#include "pinpad/ingenico/ingenico_models.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/utilities.h"

namespace pinpad {
namespace {

constexpr uint32_t FormBit(int32_t index) { return 1u << index; }

constexpr IngenicoModel kModels[] = {
    {.type = kIngenico6780,
     .debitPIN = true,
     .cardSwipe = true,
     .signature = true,
     .promptDebitCredit = true,
     .promptYesNo = true,
     .displayText = true,
     .showLogo = true,
     .textColumns = 40,
     .textRows = 14,
     .fontTypeface = 1,
     .promptLineWidth = 39,
     .everyForm = true,
     .textColors = true,
     .lineDisplayModel = "6780",
     .lineDisplayMode = "14x40"},
    {.type = kIngenico6550,
     .debitPIN = true,
     .cardSwipe = true,
     .signature = true,
     .promptDebitCredit = true,
     .promptYesNo = true,
     .displayText = true,
     .showLogo = true,
     .textColumns = 40,
     .textRows = 20,
     .fontTypeface = 2,
     .promptLineWidth = 29,
     .everyForm = true,
     .lineDisplayModel = "6550",
     .lineDisplayMode = "10x30"},
    {.type = kIngenico3070,
     .debitPIN = true,
     .cardSwipe = true,
     .showLogo = true,
     .textColumns = 22,
     .textRows = 7,
     .fontTypeface = 2,
     .forms = FormBit(1) | FormBit(4),
     .lineDisplayModel = "6510",
     .lineDisplayMode = "4x16"},
};

// Needs static lifetime: IngenicoModelOf returns a reference to it, which TIngenicoInfo keeps.
constexpr IngenicoModel kUnknown{};

}  // namespace

const IngenicoModel& IngenicoModelOf(int32_t type) {
  for (const IngenicoModel& m : kModels)
    if (m.type == type) return m;
  return kUnknown;
}

std::string TIngenicoInfo::DisplayName() const {
  // The library's display names, which also name the settings keys and form folders.
  return model_.type ? std::string(DeviceDisplayName(model_.type)) : "Unknown";
}

bool TIngenicoInfo::IsFormSupported(int32_t index) const {
  if (model_.everyForm) return true;
  // The range test comes first because a shift by a negative count, or by 32 or more, is
  // undefined. For the 3070 `forms` is 2 + 16 = 18, so index 4 gives 18 & 16 = 16 (supported) and
  // index 2 gives 18 & 4 = 0.
  return index >= 0 && index < 32 && (model_.forms & FormBit(index)) != 0;
}

std::string TIngenicoInfo::GetFormFolder() const {
  return GetDataFolder() + "\\Keystrel\\" + DisplayName();
}

bool IngenicoGetDeviceCapsEx2(const TIngenicoInfo& info, DeviceCaps& caps) {
  // The number asked for, not the row's type: 11 is reported as 11, with the name "Unknown".
  caps.DeviceType = info.Model();
  caps.DeviceName = info.DisplayName();
  caps.DebitPIN = info.DebitPIN();
  caps.CardSwipe = info.CardSwipe();
  caps.Signature = info.Signature();
  caps.PromptDebitCredit = info.PromptDebitCredit();
  caps.PromptYesNo = info.PromptYesNo();
  caps.DisplayText = info.DisplayText();
  caps.ShowLogo = info.ShowLogo();
  // `caps` may arrive with old values, so these are cleared explicitly; a flag not assigned here,
  // such as Future2, keeps the caller's value.
  caps.CanadianDebit = caps.PromptTip = caps.Future1 = caps.PromptManualCardData = false;
  return true;
}

}  // namespace pinpad
