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
  const std::string directory = common::ReadZennelValue(path, "Directory");
  s.catalogShare = common::ReadZennelValue(path, "CatalogShare");
  // The saved store number, else the fourth character of Directory: the rule the print program
  // uses too, so it finds each request in the store it was claimed in.
  s.storeNumber = common::ServedStoreNumber(directory);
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
