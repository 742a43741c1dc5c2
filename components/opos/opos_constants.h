#pragma once
// The numbers of the OPOS-style controls: result codes, track selections, EFT completion codes,
// binary conversion, error locus and response, the event DISPIDs, and where a logical device's
// service is registered.
#include <cstdint>
#include <string>
#include <string_view>

namespace opos {

// Result codes of every method (and of ResultCode after a property put).
inline constexpr int32_t OPOS_SUCCESS = 0;
inline constexpr int32_t OPOS_E_CLOSED = 101;
inline constexpr int32_t OPOS_E_CLAIMED = 102;
inline constexpr int32_t OPOS_E_NOTCLAIMED = 103;
inline constexpr int32_t OPOS_E_NOSERVICE = 104;
inline constexpr int32_t OPOS_E_DISABLED = 105;
inline constexpr int32_t OPOS_E_ILLEGAL = 106;
inline constexpr int32_t OPOS_E_NOHARDWARE = 107;
inline constexpr int32_t OPOS_E_OFFLINE = 108;
inline constexpr int32_t OPOS_E_NOEXIST = 109;
inline constexpr int32_t OPOS_E_EXISTS = 110;
inline constexpr int32_t OPOS_E_FAILURE = 111;
inline constexpr int32_t OPOS_E_TIMEOUT = 112;
inline constexpr int32_t OPOS_E_BUSY = 113;
inline constexpr int32_t OPOS_E_EXTENDED = 114;

// Card reader: TracksToRead.
inline constexpr int32_t MSR_TR_1 = 1;
inline constexpr int32_t MSR_TR_2 = 2;
inline constexpr int32_t MSR_TR_1_2 = 3;

// PIN pad: EndEFTTransaction's completion code.
inline constexpr int32_t PPAD_EFT_NORMAL = 1;
inline constexpr int32_t PPAD_EFT_ABNORMAL = 2;

// Form control: BinaryConversion of PointArray.
inline constexpr int32_t OPOS_BC_NONE = 0;
inline constexpr int32_t OPOS_BC_NIBBLE = 1;

// ErrorEvent: where the error happened, and the answers a handler may give.
inline constexpr int32_t OPOS_EL_INPUT = 2;
inline constexpr int32_t OPOS_ER_RETRY = 11;
inline constexpr int32_t OPOS_ER_CLEAR = 12;

// Event DISPIDs of every control's event interface: DataEvent(Status) and
// ErrorEvent(ResultCode, ResultCodeExtended, ErrorLocus, ByRef ErrorResponse).
inline constexpr int32_t DISPID_DataEvent = 1;
inline constexpr int32_t DISPID_ErrorEvent = 3;

// The device classes under which services are registered.
inline constexpr std::string_view kDeviceClassMSR = "MSR";
inline constexpr std::string_view kDeviceClassPINPad = "PINPad";
inline constexpr std::string_view kDeviceClassSignatureCapture = "SignatureCapture";

// HKEY_LOCAL_MACHINE key of a logical device's service: its default value is the ProgID of the
// service object; its other values are the service's own settings.
inline std::string ServiceKey(std::string_view deviceClass, std::string_view deviceName) {
  return "SOFTWARE\\OLEforRetail\\ServiceOPOS\\" + std::string(deviceClass) + "\\" +
         std::string(deviceName);
}

}  // namespace opos
