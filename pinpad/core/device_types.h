#pragma once
// The device library's shared vocabulary: result codes with their texts, the device types with
// their display names, and the three paths an export takes for a type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keystrel {

// Result code of every device operation.
enum TranResult : int32_t {
  trSuccess = 0,
  trNotSupported = 1,
  trCommError = 2,
  trCanceled = 3,
  trFailed = 4,
  trNoDevice = 5,
  trDeviceNotConfigured = 6,
  trInitError = 7,
  trInvalidCardType = 8,
  trInvalidCardNumber = 9,
  trInvalidAmount = 10,
  trInvalidTrack2 = 11,
  trDeclined = 12,
  trChipError = 13,
  trCandidateListEmpty = 14,
  trNoCardPresent = 15,
  trTimeOut = 16,
  trCanceledByPC = 17,
  trMACFailure = 18,
  trCardBlocked = 19,
};

// The fixed text of a result code; "Unknown error code:  " + the code for any other.
std::string TranResultText(int32_t code);

// Code of the configured device.
enum DeviceType : int32_t {
  dtNone = 0,
  dtPINPad1000 = 1,
  dtHHP3100 = 2,
  dtHHP1500 = 3,
  dtTT8810 = 4,
  dtSC5000 = 5,
  dtTT8500 = 6,
  dtTT8501 = 7,
  dtIngenico6780 = 8,
  dtIngenico6550 = 9,
  dtIngenico3070 = 10,
  dtVx810 = 11,
  dtMx850 = 13,
  dtMx870 = 14,
  dtMx830 = 15,
  dtMx880 = 16,
  dtMx860 = 17,
  dtIPADSC = 18,
  dtVx820 = 19,
  dtDynaProSC = 23,
  dtISC250 = 24,
  dtIPP320 = 25,
};

// The display name of a device type (the registry's configured name and the device's sub-key);
// nothing for an unassigned code.
std::optional<std::string> DeviceDisplayName(int32_t type);
// The type whose display name is exactly `name` (with case); 0 when there is none.
int32_t DeviceTypeFromName(std::string_view name);
// Every assigned type in code order, for tables and lists.
const int32_t* AllDeviceTypes(size_t* count);

// The three export paths.
bool IsSecondGenerationType(int32_t type);  // 1, 18, 19, 23, 24, 25: the second-generation server
bool IsStatusWindowType(int32_t type);      // 11, 13 to 17: the generic status window
bool IsGenericType(int32_t type);           // the union of the two: served by a device object
bool IsFamilyType(int32_t type);            // 2 to 10: the family driver functions

// The Ingenico form files by form number (1 to 11); empty for any other number.
std::string IngenicoFormFile(int number);

}  // namespace keystrel
