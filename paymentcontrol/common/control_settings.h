#pragma once
// Settings of the payment control that the installation may change: where downloads come from,
// whom the local server program must be signed by, the trust store its signatures are checked
// against, and how long an exchange or a download may take. Each has a built-in default (set
// when the library is built); a value of the same name under HKLM
// "SOFTWARE\Corvane\Veltrix32\Settings" replaces it.
#include <cstdint>
#include <string>
#include <string_view>

namespace paymentcontrol {

inline constexpr const char* kControlSettingsKey = "SOFTWARE\\Corvane\\Veltrix32\\Settings";

enum class ControlSetting {
  ServerInstallerBase,  // "ServerInstallerBase": address the version folder is appended to
  DotNetInstallerBase,  // "DotNetInstallerBase"
  UpdaterBase,          // "UpdaterBase"
  TrustStore,           // "TrustStore": PEM file of the trusted root certificates (a host path)
  ExpectedSigner,       // "ExpectedSigner": the pinned signer of the server programs
  ExchangeTimeLimit,    // "ExchangeTimeLimitSeconds": one exchange with the local server
  DownloadTimeLimit,    // "DownloadTimeLimitSeconds": one download, from start to end
  SupportTelephone,     // "SupportTelephone"
  GiftPrimaryHost,      // "GiftPrimaryHost": production gift server
  GiftSecondaryHost,    // "GiftSecondaryHost": production gift server in fail-over
  GiftTestHost,         // "GiftTestHost": gift server of test mode
  GatewayProcessor,     // "GatewayProcessor": the processor name that allows test mode
};

// The value name under kControlSettingsKey.
std::string_view ControlSettingName(ControlSetting setting);
// The built-in default. The trust store's is a file installed with the control: kTrustStoreFile
// in the folder of the library that holds this code (never the system's TLS bundle).
std::string ControlSettingDefault(ControlSetting setting);
// The value in the hive when it is there as a text, else the default.
std::string ControlSettingValue(ControlSetting setting);
// While one lives on a thread, that thread's reads of the settings look at the hive file once,
// at the first read: an exchange reads several within moments. A change of the hive is seen by
// the first read after the outermost one ends. Nests.
class ControlSettingsReadOnce {
 public:
  ControlSettingsReadOnce();
  ~ControlSettingsReadOnce();
  ControlSettingsReadOnce(const ControlSettingsReadOnce&) = delete;
  ControlSettingsReadOnce& operator=(const ControlSettingsReadOnce&) = delete;
};
// A time limit setting in milliseconds: its whole seconds, 1 to 86400; the default for a value
// that is not such a number.
uint32_t ControlSettingLimitMs(ControlSetting setting);

// The control's own trust store, installed beside libVeltrix32.so.
inline constexpr const char* kTrustStoreFile = "Veltrix32-roots.pem";

// A download address the control may use: https, or http only to a loopback host
// (127.0.0.0/8, ::1, "localhost"). Anything else is refused before a connection is made.
bool IsAllowedDownloadAddress(std::string_view url);

}  // namespace paymentcontrol
