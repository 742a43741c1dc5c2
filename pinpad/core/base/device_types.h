#pragma once
// The configured device's code with its display name, and the result codes of the device
// operations.
#include <cstdint>
#include <string>
#include <string_view>

namespace pinpad {

// 12, 20, 21 and 22 are not assigned.
enum DeviceType : int32_t {
  kNoDeviceConfigured = 0,
  kVeriFonePINPad1000 = 1,
  kWelchAllynHHP3100 = 2,
  kWelchAllynHHP1500 = 3,
  kHHPTT8810 = 4,
  kVeriFoneSC5000 = 5,
  kHHPTT8500 = 6,
  kHHPTT8501 = 7,
  kIngenico6780 = 8,
  kIngenico6550 = 9,
  kIngenico3070 = 10,
  kVeriFoneVx810 = 11,
  kVeriFoneMx850 = 13,
  kVeriFoneMx870 = 14,
  kVeriFoneMx830 = 15,
  kVeriFoneMx880 = 16,
  kVeriFoneMx860 = 17,
  kMagTekIPADSC = 18,
  kVeriFoneVx820 = 19,
  kMagTekDynaProSC = 23,
  kIngenicoISC250 = 24,
  kIngenicoIPP320 = 25,
};

// The display name of a device code ("VeriFone Mx 830"); empty for a code not assigned.
std::string_view DeviceDisplayName(int32_t type);
// The code of a display name, compared exactly, with case; 0 for a name not in the table.
DeviceType DeviceTypeFromDisplayName(std::string_view name);
// Every assigned code in ascending order.
const DeviceType* AllDeviceTypes(size_t* count);

// The three export paths of a device type.
bool IsSecondGenerationType(int32_t type);  // 1, 18, 19, 23, 24, 25: the second-generation server
bool IsStatusWindowType(int32_t type);      // 11, 13 to 17: the generic status window
bool IsGenericType(int32_t type);           // the union of the two: served by a device object
bool IsFamilyType(int32_t type);            // 2 to 10: the family driver functions

// The Ingenico form files by form number (1 to 11); empty for any other number.
std::string IngenicoFormFile(int number);

enum TranResult : int32_t {
  kSuccess = 0,
  kFunctionNotSupported = 1,
  kCommunicationError = 2,
  kFunctionCanceled = 3,
  kFunctionFailed = 4,
  kNoDeviceConfiguredResult = 5,
  kDeviceNotConfigured = 6,
  kDeviceInitializationError = 7,
  kInvalidCardType = 8,
  kInvalidCreditCardNumber = 9,
  kInvalidPurchaseAmount = 10,
  kInvalidTrack2 = 11,
  kFunctionDeclined = 12,
  kErrorReadingChip = 13,
  kCandidateListEmpty = 14,
  kNoCardPresent = 15,
  kTimeOutOccurred = 16,
  kFunctionCanceledByPC = 17,
  kMACFailure = 18,
  kCardBlocked = 19,
};

// The fixed text of a result code; "Unknown error code:  " + the code for any other.
std::string TranResultText(int32_t code);

}  // namespace pinpad
