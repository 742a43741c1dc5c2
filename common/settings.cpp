/*
 * Locates the workstation settings file, reads values from it, and derives the link root, the
 * served store and its folder. The path comes from the temporary folder, put into long form by one
 * directory search per component, and the file must be found before a value is read. Both readers
 * follow this order and look everything up again on each call. When the file is missing, the user
 * gets a message and the values stay empty.
 */
#include "common/settings.h"

#include <iostream>
#include <vector>

#include "common/store_folder.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/ui_services.h"

namespace common {

std::string GetTmpPath() {
  std::vector<char> buffer(260, '\0');
  if (GetTempPathA(260, buffer.data()) == 0) return {};
  return std::string(buffer.data());
}

std::string LongFileName(std::string_view shortName) {
  const uint32_t mask = platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem;
  std::string result;
  size_t from = 1;
  // The drive is copied as written, so "c:" keeps its case, and the scan starts after "c:\".
  // Without a drive it starts at 1, so a leading backslash does not end an empty first component.
  if (shortName.size() >= 2 && shortName[1] == ':') {
    result = std::string(shortName.substr(0, 2));
    from = 3;
  }
  // Each pass looks up the path up to the next backslash (the whole path on the last pass) and
  // appends the name the search found; for a path ending in "" the last pass lists the folder
  // itself and finds ".".
  while (true) {
    // For "C:\Temp\" the first pass finds the backslash at 7 and searches "C:\Temp"; the next
    // starts at 8, finds none and searches the whole path.
    size_t next = from <= shortName.size() ? shortName.find('\\', from) : std::string_view::npos;
    std::string_view prefix =
        next == std::string_view::npos ? shortName : shortName.substr(0, next);
    auto found = platform::findFiles(prefix, mask);
    result += "\\";
    if (!found.empty()) result += found.front().name;
    if (next == std::string_view::npos) break;
    from = next + 1;
  }
  return result;
}

std::string SettingsFilePath() {
  std::string longTemp = LongFileName(GetTmpPath());
  // Drops the "." that the trailing backslash produced, leaving "...\Temp\". This relies on the
  // temporary path ending in a backslash; otherwise the folder name would lose its last letter.
  if (!longTemp.empty()) longTemp.pop_back();
  return longTemp + "KelCatalog.ini";
}

std::string ReadZennelValue(const std::string& settingsPath, const char* key) {
  std::vector<char> buffer(100, '\0');
  uint32_t n =
      GetPrivateProfileStringA("Zennel", key, "", buffer.data(), 100, settingsPath.c_str());
  // The returned count leaves out the terminating zero, so the text has exactly the length read.
  return std::string(buffer.data(), n);
}

std::string MissingSettingsText(const std::string& settingsPath) {
  return "You are missing file: " + settingsPath + "    Are you running Brightmoor Workstation?";
}

void ReportHostLookup(const std::string& winPath) {
  std::cerr << platform::programName() << ": " << winPath << ": "
            << platform::hostLookupText(winPath) << std::endl;
}

bool FindSettingsFile(const std::string& settingsPath) {
  const uint32_t mask = platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem;
  if (!platform::findFiles(settingsPath, mask).empty()) return true;
  ReportHostLookup(settingsPath);
  platform::ui().messageBox(MissingSettingsText(settingsPath), "DudError",
                            platform::kMbOk | platform::kMbSystemModal);
  return false;
}

std::string SpoolerLogPath() { return GetTmpPath() + "Tresk.log"; }

std::string ServedStoreNumber(std::string_view directory) {
  std::string saved;
  // A failed read counts as no saved store, and the fallback on Directory applies.
  try {
    saved = platform::GetSetting(kSpoolerSettingsApp, kSpoolerSettingsSection, kSpoolerStoreKey);
  } catch (const std::exception&) {
  }
  if (!saved.empty() && IsStoreNumber(saved)) return saved;
  // "KEL2" gives "2". For a longer name this differs from the store digit in ReadSettings, which
  // is the last character: "KEL12" gives "1" here and "2" there.
  return directory.size() >= 4 ? std::string(directory.substr(3, 1)) : std::string();
}

std::string LinkRoot(std::string_view server, std::string_view directory) {
  return "\\\\" + std::string(server) + "\\KELLINK\\" + std::string(directory);
}

WorkstationSettings ReadSettings() {
  WorkstationSettings s;
  std::string path = SettingsFilePath();
  if (!FindSettingsFile(path)) {
    // The message has already been shown; its text is kept so that a caller can tell this result
    // from a file with empty values.
    s.problem = MissingSettingsText(path);
    return s;
  }
  s.server = ReadZennelValue(path, "Server");
  std::string directory = ReadZennelValue(path, "Directory");
  s.catalogShare = ReadZennelValue(path, "CatalogShare");
  // On an empty text, size() - 1 would wrap around and substr would throw.
  if (!directory.empty()) s.storeDigit = directory.substr(directory.size() - 1);
  s.linkRoot = LinkRoot(s.server, directory);
  s.storeNumber = ServedStoreNumber(directory);
  s.storeFolder = StoreFolder(s.server, s.catalogShare, s.storeNumber);
  return s;
}

std::string ReadLinkRootSettings() {
  std::string path = SettingsFilePath();
  // Empty means a missing file only: a file without either value still gives "\\\KELLINK\".
  if (!FindSettingsFile(path)) return {};
  std::string server = ReadZennelValue(path, "Server");
  std::string directory = ReadZennelValue(path, "Directory");
  return LinkRoot(server, directory);
}

}  // namespace common
