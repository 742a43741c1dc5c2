#pragma once
// The device-type table: one constant row per assigned device type, with everything the export
// dispatch treats differently by type. The dispatch reads these rows and has no branch of its
// own on a type, so adding a family or a device type adds rows.
#include <cstdint>
#include <span>
#include <string_view>

#include "pinpad/core/base/device_types.h"

namespace pinpad {

// How the exports reach a device type.
enum class ExportPath {
  None,              // 0: no device configured
  SecondGeneration,  // the device object's operations directly
  StatusWindow,      // the generic driver entries, each in the generic status window
  Family,            // the family's driver entries
};

// The capabilities of PINDevice_GetConfiguredDeviceCapsEx2 that a family type reports from
// fixed values, without its pad.
enum FixedCapability : uint16_t {
  kCapDebitPIN = 1 << 0,
  kCapCardSwipe = 1 << 1,
  kCapSignature = 1 << 2,
  kCapPromptDebitCredit = 1 << 3,
  kCapPromptYesNo = 1 << 4,
  kCapDisplayText = 1 << 5,
  kCapShowLogo = 1 << 6,
  kCapCanadianDebit = 1 << 7,
};

struct DeviceTypeRow {
  DeviceType type;
  std::string_view displayName;  // the "Pin Pad" setting's value, compared exactly
  ExportPath path;
  // The driver table that serves the type (status-window types: "Generic"; family types: the
  // family's table, as the family registers it); empty for the others.
  std::string_view drivers = {};
  // Family types only: the driver answers the capability query (else `fixedCaps` do).
  bool capsFromDriver = false;
  uint16_t fixedCaps = 0;  // FixedCapability bits
  // Family types only: the Canadian-debit exports, their capability query and the MID go to the
  // family's driver (else they answer 1).
  bool canadianDebit = false;
  // Family types only: what the exports answer without a call.
  bool yesNoOnPC = false;               // PromptYesNo asks the question in a message box on the PC
  bool noPIN = false;                   // the PIN prompts answer 1
  bool noSignature = false;             // PromptSignature answers 1
  bool noDisplay = false;               // DisplayText answers 1
  bool noLogo = false;                  // ShowLogo answers 1
  bool noCombined = false;              // PromptAll answers 1
  bool combinedSkipsSignature = false;  // PromptAll ends a credit card without a signature
};

// Every assigned type in ascending order, type 0 first.
std::span<const DeviceTypeRow> DeviceTypeRows();
// The row of a type; nullptr for a code not assigned.
const DeviceTypeRow* DeviceTypeRowOf(int32_t type);
// The export path of a type; None for a code not assigned.
ExportPath ExportPathOf(int32_t type);

}  // namespace pinpad
