#pragma once
// Device settings in the registry, read again at each use.
//
// HKEY_CURRENT_USER "SOFTWARE\Keystrel" holds "Pin Pad" (the configured device's display name)
// and "Card Swipe Delay"; below it one key per device, named by its display name, holds the
// device's connection values as texts. The Ingenico readers fall back on the OPOS service keys
// under HKEY_LOCAL_MACHINE "SOFTWARE\OLEforRetail\ServiceOPOS\" and write what they found back
// into the device key.
//
// Readers open their key read-only and create it when missing, so reading a device's settings
// leaves its key in place. KeystrelError, with the system's text, is raised when the key cannot
// be opened or made, or a write is refused; a "COM Port" or OPOS port that the strict
// conversion refuses raises KeystrelError too, and nothing is written back then.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pinpad/core/base/device_types.h"

namespace pinpad {

inline constexpr std::string_view kSettingsBaseKey = "SOFTWARE\\Keystrel";
inline constexpr std::string_view kCardSwipeDelayValue = "Card Swipe Delay";
inline constexpr std::string_view kProductKey = "SOFTWARE\\Paylane";
inline constexpr std::string_view kOposPinPadKey =
    "SOFTWARE\\OLEforRetail\\ServiceOPOS\\PINPad\\Ing6XXX";
inline constexpr std::string_view kOposLineDisplayKey =
    "SOFTWARE\\OLEforRetail\\ServiceOPOS\\LineDisplay\\Ing6XXX";
inline constexpr std::string_view kOposSignatureCaptureKey =
    "SOFTWARE\\OLEforRetail\\ServiceOPOS\\SignatureCapture\\Ing6XXX";

// "SOFTWARE\Keystrel\" + the display name.
std::string DeviceSettingsKey(std::string_view displayName);

// "Pin Pad"; an empty or missing value reads "No Device Configured". Always true.
bool ReadConfiguredDeviceName(std::string& displayName);
void WriteConfiguredDeviceName(std::string_view displayName);

// "IgnoreLibraryHandleParameter" under HKEY_LOCAL_MACHINE "SOFTWARE\Paylane", read-only and
// never created; a missing or unreadable key or value reads as false.
bool ReadIgnoreLibraryHandleParameter();

// "Card Swipe Delay" in milliseconds: stores "3000" when the value is missing; a stored whole
// number from 500 to 10000 is used, anything else gives 3000 (and is left as stored).
int32_t ReadCardSwipeDelay();

// The OPOS PIN-pad and line-display service values of an Ingenico 6780, 6550 or 3070
// (DeviceType 8, 9, 10); KeystrelError for any other type.
void WriteIngenicoServiceKeys(int32_t type);

// The port of an OPOS "Port" text: the number after the first "COM" ("COM4", "\\.\COM12");
// 1 for "0" or a text without "COM" followed by something; KeystrelError when what follows
// "COM" is not a whole number.
int32_t OposPortNumber(std::string_view port);

// The layout of one device key: its display name and its values in the order the writer takes
// them and the reader gives them back. The first value is always "COM Port".
struct DeviceSettingsLayout {
  DeviceType type;
  std::string_view displayName;
  std::vector<std::string_view> values;
};
// Every device with settings routines (the HHP 1500 and "No Device Configured" have none).
const std::vector<DeviceSettingsLayout>& DeviceSettingsLayouts();
const DeviceSettingsLayout* FindDeviceSettingsLayout(std::string_view displayName);

// What a device reader gives: the port as a number and the other values as texts, in layout
// order (texts[0] is the second value).
struct DeviceSettings {
  int32_t comPort = 1;
  std::vector<std::string> texts;
};
// The generic writer and reader behind the per-device routines; KeystrelError for a display
// name without a layout or a wrong number of values.
void WriteDeviceSettings(std::string_view displayName, const std::vector<std::string>& values);
DeviceSettings ReadDeviceSettings(std::string_view displayName);

// Per-device routines. Writers store the texts as given; readers give "COM Port" as a number
// (1 for an empty text or one that is not a whole number, but see the Ingenico 3070) and the
// other values as stored, and return true.
void WritePINPad1000Settings(std::string_view comPort, std::string_view defaultMessage);
bool ReadPINPad1000Settings(int32_t& comPort, std::string& defaultMessage);
void WriteSC5000Settings(std::string_view comPort, std::string_view mid);
bool ReadSC5000Settings(int32_t& comPort, std::string& mid);
void WriteVX810Settings(std::string_view comPort, std::string_view mid);
bool ReadVX810Settings(int32_t& comPort, std::string& mid);
void WriteVX820Settings(std::string_view comPort, std::string_view mid);
bool ReadVX820Settings(int32_t& comPort, std::string& mid);
void WriteMX830Settings(std::string_view comPort);
bool ReadMX830Settings(int32_t& comPort);
void WriteMX850Settings(std::string_view comPort);
bool ReadMX850Settings(int32_t& comPort);
void WriteMX860Settings(std::string_view comPort);
bool ReadMX860Settings(int32_t& comPort);
void WriteMX870Settings(std::string_view comPort);
bool ReadMX870Settings(int32_t& comPort);
void WriteMX880Settings(std::string_view comPort);
bool ReadMX880Settings(int32_t& comPort);
void WriteMagTekIPADSettings(std::string_view comPort);
bool ReadMagTekIPADSettings(int32_t& comPort);
void WriteMagTekDynaProSettings(std::string_view comPort);
bool ReadMagTekDynaProSettings(int32_t& comPort);
void WriteIngenicoISC250Settings(std::string_view comPort, std::string_view defaultMessage);
bool ReadIngenicoISC250Settings(int32_t& comPort, std::string& defaultMessage);
void WriteIngenicoIPP320Settings(std::string_view comPort, std::string_view defaultMessage);
bool ReadIngenicoIPP320Settings(int32_t& comPort, std::string& defaultMessage);
void WriteHHP3100Settings(std::string_view comPort);
bool ReadHHP3100Settings(int32_t& comPort);
void WriteTT8810Settings(std::string_view comPort, std::string_view comType);
bool ReadTT8810Settings(int32_t& comPort, std::string& comType);
void WriteTT8500Settings(std::string_view comPort, std::string_view comType);
bool ReadTT8500Settings(int32_t& comPort, std::string& comType);
void WriteTT8501Settings(std::string_view comPort, std::string_view comType);
bool ReadTT8501Settings(int32_t& comPort, std::string& comType);
// The Ingenico readers: an empty "COM Port" (3070) or "COM Type" (6550, 6780) is filled from
// the OPOS signature-capture service key and written back. The 3070 reads a stored "COM Port"
// with the strict conversion.
void WriteIngenico3070Settings(std::string_view comPort);
bool ReadIngenico3070Settings(int32_t& comPort);
void WriteIngenico6550Settings(std::string_view comPort, std::string_view comType);
bool ReadIngenico6550Settings(int32_t& comPort, std::string& comType);
void WriteIngenico6780Settings(std::string_view comPort, std::string_view comType,
                               std::string_view ipAddress, std::string_view ipPort);
bool ReadIngenico6780Settings(int32_t& comPort, std::string& comType, std::string& ipAddress,
                              std::string& ipPort);

// "UseSlideShowForm" + slot in the device key of an Ingenico 6780 (8) or 6550 (9); other types
// read false without touching the registry.
bool ReadUseSlideShowForm(int32_t type, int slot);
void WriteUseSlideShowForm(int32_t type, int slot, bool value);

// The idle slide show's values in a device's key: "SlideShow Start" and "SlideShow Pause" in
// seconds (0 or missing read as 5) and "SlideShow Enabled" (missing reads false). The reader
// opens the key read-only, creating it when missing, and gives false (values untouched) when
// it can be neither opened nor created; the writer raises KeystrelError then.
struct SlideShowSettings {
  int32_t startDelay = 5;
  int32_t pause = 5;
  bool enabled = false;
};
bool ReadSlideShowSettings(std::string_view displayName, SlideShowSettings& settings);
void WriteSlideShowSettings(std::string_view displayName, const SlideShowSettings& settings);
// "SlideCount" of an Mx device: 0 when missing or when the key cannot be opened; a count that
// cannot be written is skipped (false).
int32_t ReadSlideCount(std::string_view displayName);
bool WriteSlideCount(std::string_view displayName, int32_t count);

}  // namespace pinpad
