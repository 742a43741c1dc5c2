#pragma once
// The workstation settings file KelCatalog.ini and the path routines every program carries.
#include <string>
#include <string_view>

namespace common {

// The temporary folder as the platform reports it, with its trailing backslash; empty when the
// platform reports none.
std::string GetTmpPath();

// The path with every component in its on-disk (long) form, plus, for a path ending in "\",
// the folder's first entry "."; a component the search cannot find leaves an empty name.
std::string LongFileName(std::string_view shortName);

// Where KelCatalog.ini is looked for: the long form of the temporary folder + "KelCatalog.ini".
std::string SettingsFilePath();

// One value of section "Zennel", read with a 100-character buffer and an empty default (so at
// most 99 characters).
std::string ReadZennelValue(const std::string& settingsPath, const char* key);

// The "DudError" text for a missing settings file.
std::string MissingSettingsText(const std::string& settingsPath);
// For a person at a terminal: "<program>: <winPath>: looked in host folder ...; prefix ..." on
// standard error, where a file that was not found was looked for on this host.
void ReportHostLookup(const std::string& winPath);
// True when the settings file exists; otherwise says on standard error where it was looked for
// (ReportHostLookup), shows the system-modal "DudError" message and returns false.
bool FindSettingsFile(const std::string& settingsPath);

// The link share "\\" + server + "\KELLINK\" + directory.
std::string LinkRoot(std::string_view server, std::string_view directory);

// Where the spooler keeps the store it serves (per user): application, section, key.
inline constexpr char kSpoolerSettingsApp[] = "Tresk";
inline constexpr char kSpoolerSettingsSection[] = "Tresk\\Settings";
inline constexpr char kSpoolerStoreKey[] = "Directory";

// The spooler's log file on this workstation: the temporary folder's "Tresk.log". The print
// program adds to it what it could not write into the store.
std::string SpoolerLogPath();

// The store the spooler serves, the one rule the spooler and the print program share: the
// store number the spooler saved, or, without one (or with one that names no single folder),
// the fourth character of Directory ("2" of "KEL2"; empty when Directory is shorter).
std::string ServedStoreNumber(std::string_view directory);

// The reference reader: Server, the store digit (last character of Directory; empty when
// Directory is empty), CatalogShare and the link root; and the served store with its folder
// on the catalog share ("\\" + Server + "\" + CatalogShare + "\tresk" + store + "\"; empty
// when the settings file is missing).
struct WorkstationSettings {
  std::string server;
  std::string storeDigit;
  std::string catalogShare;
  std::string linkRoot;
  std::string storeNumber;
  std::string storeFolder;
  // The message texts of what went wrong while reading (the missing file's "DudError" text).
  std::string problem;
};
WorkstationSettings ReadSettings();

// The link-root form shared by the signature programs and the printer assignment editor:
// Server and Directory only; empty when the settings file is missing.
std::string ReadLinkRootSettings();

}  // namespace common
