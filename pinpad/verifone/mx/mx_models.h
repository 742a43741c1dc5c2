#pragma once
// The five VeriFone Mx 8xx models as constant data: device type, display name (also the registry
// sub-key and the picture folder), the pad's form names and button events, and the screen
// metrics. The Mx 830 and Mx 850 share the "850_" forms; the Mx 870 mixes its own names with two
// of them; only the Mx 860 sends a preparation command before a signature capture.
#include <cstdint>
#include <span>
#include <string_view>

#include "pinpad/verifone/mx/mx_protocol.h"

namespace pinpad::mx {

struct Model {
  int32_t DeviceType;
  std::string_view DeviceName;
  std::string_view FormYesNo;
  std::string_view FormBlank;
  std::string_view FormSwipe;
  std::string_view FormSignature;
  std::string_view FormIdle;
  std::string_view FormTransaction;
  std::string_view FormTip;
  std::string_view EventYes;
  std::string_view EventDebit;
  std::string_view EventCredit;
  Screen screen;
  bool PrepareSignature;  // sends kPrepareSignatureCommand between showing the form and the capture
};

// In device-type order: 13 Mx 850, 14 Mx 870, 15 Mx 830, 16 Mx 880, 17 Mx 860.
std::span<const Model> Models();
// The model of a device type; nullptr for a type that is not an Mx pad.
const Model* FindModel(int32_t deviceType);

// What every Mx model reports to the capability query, in the query's order.
struct Capabilities {
  bool DebitPIN, CardSwipe, Signature, PromptDebitCredit, PromptYesNo, DisplayText, ShowLogo,
      CanadianDebit, PromptTip, Future1, PromptManualCardData;
};
inline constexpr Capabilities kCapabilities{true, true,  true, true,  true, true,
                                            true, false, true, false, false};

}  // namespace pinpad::mx
