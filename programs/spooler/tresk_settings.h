#pragma once
// Tresk's own settings: Server and CatalogShare from the workstation settings file, and the
// store number, saved per user or taken from the fourth character of Directory.
#include <string>

#include "common/settings.h"

namespace tresk {

inline constexpr char kProgramTitle[] = "Tresk";
// Where the chosen store number is kept: GetSetting/SaveSetting application, section, key.
inline constexpr const char* kSettingsApp = common::kSpoolerSettingsApp;
inline constexpr const char* kSettingsSection = common::kSpoolerSettingsSection;
inline constexpr const char* kStoreKey = common::kSpoolerStoreKey;

struct TreskSettings {
  std::string server;
  std::string catalogShare;
  std::string storeNumber;
  std::string storeFolder;  // "\\" + server + "\" + share + "\tresk" + store number + "\"
};

// Reads the settings file (a missing file shows "DudError" and leaves every value empty, the
// store folder too) and the saved store number.
TreskSettings ReadTreskSettings();

// Saves the store number unless it is empty (an empty number would wipe the saved one).
// Shows the registry's error when the save fails.
void SaveStoreNumber(const std::string& storeNumber);

}  // namespace tresk
