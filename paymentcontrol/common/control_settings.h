#pragma once
// Settings of the payment control that the installation may change: where downloads come from,
// whom the local server program must be signed by, and the trust store its signatures are checked
// against. Each has a built-in default (set when the library is built); a value of the same name
// under HKLM "SOFTWARE\Corvane\Veltrix32\Settings" replaces it.
#include <string>
#include <string_view>

namespace paymentcontrol {

inline constexpr const char* kControlSettingsKey = "SOFTWARE\\Corvane\\Veltrix32\\Settings";

enum class ControlSetting {
  ServerInstallerBase,  // "ServerInstallerBase": address the version folder is appended to
  DotNetInstallerBase,  // "DotNetInstallerBase"
  UpdaterBase,          // "UpdaterBase"
  TrustStore,           // "TrustStore": PEM file of the trusted root certificates
  ExpectedSigner,       // "ExpectedSigner": display name of the signer of the server programs
  SupportTelephone,     // "SupportTelephone"
  GiftPrimaryHost,      // "GiftPrimaryHost": production gift server
  GiftSecondaryHost,    // "GiftSecondaryHost": production gift server in fail-over
  GiftTestHost,         // "GiftTestHost": gift server of test mode
  GatewayProcessor,     // "GatewayProcessor": the processor name that allows test mode
};

// The value name under kControlSettingsKey.
std::string_view ControlSettingName(ControlSetting setting);
// The built-in default.
std::string_view ControlSettingDefault(ControlSetting setting);
// The value in the hive when it is there as a text, else the default.
std::string ControlSettingValue(ControlSetting setting);

// A download address the control may use: https, or http only to a loopback host
// (127.0.0.0/8, ::1, "localhost"). Anything else is refused before a connection is made.
bool IsAllowedDownloadAddress(std::string_view url);

}  // namespace paymentcontrol
