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

// One model: a row of the table, written with its members' names. A new model is one row.
struct Model {
  int32_t DeviceType = 0;
  std::string_view DeviceName = {};
  // The pad's forms.
  std::string_view FormYesNo = {};        // a question with Yes and No
  std::string_view FormBlank = {};        // free text
  std::string_view FormSwipe = {};        // the card reader's form
  std::string_view FormSignature = {};    // signature capture
  std::string_view FormIdle = {};         // the idle screen
  std::string_view FormTransaction = {};  // Debit and Credit
  std::string_view FormTip = {};          // tip entry
  // The exact events of the Yes, Debit and Credit buttons.
  std::string_view EventYes = {};
  std::string_view EventDebit = {};
  std::string_view EventCredit = {};
  Screen screen = {};
  // The size of the pictures the pad shows full screen (logo and slides), in pixels.
  int PictureWidth = 320;
  int PictureHeight = 240;
  // Sends kPrepareSignatureCommand between showing the signature form and the capture.
  bool PrepareSignature = false;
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
