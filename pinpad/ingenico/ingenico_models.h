#pragma once
// The Ingenico 6780, 6550 and 3070 as constant data: what each model can do, its text screen, and
// the values its OPOS services are given. `TIngenicoInfo` is the model record every part of the
// family (and the capability query) asks.
#include <cstdint>
#include <string>
#include <string_view>

#include "pinpad/core/base/device_caps.h"

namespace pinpad {

struct IngenicoModel {
  int32_t type = 0;  // the DeviceType; 0 for the record of an unknown model
  bool debitPIN = false;
  bool cardSwipe = false;
  bool signature = false;
  bool promptDebitCredit = false;
  bool promptYesNo = false;
  bool displayText = false;
  bool showLogo = false;
  int32_t textColumns = 0;
  int32_t textRows = 0;
  int32_t fontTypeface = 0;     // the form control's FontTypeface for text
  int32_t promptLineWidth = 0;  // where the yes/no question wraps
  bool everyForm = false;       // every form index is supported
  uint32_t forms = 0;           // else the supported form indexes, bit n for index n
  bool textColors = false;      // false: the text is always given pad colour code 1
  // The line-display service's "DeviceModel" and "DisplayMode" when the pad opens.
  std::string_view lineDisplayModel;
  std::string_view lineDisplayMode;
};

// The three models; any other type reads as the "Unknown" record, which can do nothing.
const IngenicoModel& IngenicoModelOf(int32_t type);

class TIngenicoInfo {
 public:
  explicit TIngenicoInfo(int32_t model) : model_(IngenicoModelOf(model)), number_(model) {}

  int32_t Model() const { return number_; }
  // The device's display name; "Unknown" for another model.
  std::string DisplayName() const;
  bool DebitPIN() const { return model_.debitPIN; }
  bool CardSwipe() const { return model_.cardSwipe; }
  bool Signature() const { return model_.signature; }
  bool PromptDebitCredit() const { return model_.promptDebitCredit; }
  bool PromptYesNo() const { return model_.promptYesNo; }
  bool DisplayText() const { return model_.displayText; }
  bool ShowLogo() const { return model_.showLogo; }
  int32_t TextColumns() const { return model_.textColumns; }
  int32_t TextRows() const { return model_.textRows; }
  int32_t FontTypeface() const { return model_.fontTypeface; }
  int32_t PromptLineWidth() const { return model_.promptLineWidth; }
  bool IsFormSupported(int32_t index) const;
  // The data folder + "\Keystrel\" + the display name: the form files, logo and slides.
  std::string GetFormFolder() const;
  const IngenicoModel& Row() const { return model_; }

 private:
  const IngenicoModel& model_;
  int32_t number_;
};

// The capability query's answer from the record: the type, the name and the eleven flags (the
// four further ones stay false). Always true.
bool IngenicoGetDeviceCapsEx2(const TIngenicoInfo& info, DeviceCaps& caps);

}  // namespace pinpad
