#include "programs/spooler/tresk_settings.h"

#include "common/settings.h"
#include "common/store_folder.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/ui_services.h"

namespace tresk {

TreskSettings ReadTreskSettings() {
  TreskSettings s;
  const std::string path = common::SettingsFilePath();
  if (!common::FindSettingsFile(path)) return s;
  s.server = common::ReadZennelValue(path, "Server");
  // Only the fourth character of Directory (the store digit of "KEL1") is used, as the default
  // store number; a shorter value gives none.
  const std::string directory = common::ReadZennelValue(path, "Directory");
  const std::string defaultStore = directory.size() >= 4 ? directory.substr(3, 1) : "";
  s.catalogShare = common::ReadZennelValue(path, "CatalogShare");

  s.storeNumber = platform::GetSetting(kSettingsApp, kSettingsSection, kStoreKey);
  if (s.storeNumber.empty() || !common::IsStoreNumber(s.storeNumber)) s.storeNumber = defaultStore;
  s.storeFolder = common::StoreFolder(s.server, s.catalogShare, s.storeNumber);
  return s;
}

void SaveStoreNumber(const std::string& storeNumber) {
  if (storeNumber.empty()) return;
  try {
    platform::SaveSetting(kSettingsApp, kSettingsSection, kStoreKey, storeNumber);
  } catch (const platform::Error& e) {
    platform::ui().messageBox("Error: " + std::to_string(e.number()) + " - " + e.description(),
                              kProgramTitle, platform::kMbOk);
  }
}

}  // namespace tresk
