#pragma once
// Registration of the control for an outside updater: for each location the local server
// reports, the file Veltrix32.xml (the control's name, version and install folder) in
// <common application data>\Corvane\Updater\<location id>\.
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace paymentcontrol {

// Supplies the control's version and install folder, and the registration document.
class TAssembly {
 public:
  // Reads the control's version text (process-wide) from the version record of the module this
  // code is linked into; empty when it has none or it cannot be read.
  TAssembly();
  // A new document: <Assembly> with <name>, <currentVersion> and <location>.
  std::unique_ptr<pugi::xml_document> serializeObject() const;
  // The control's install folder with its final "\": the folder of the control's registered
  // type library, else the system drive's root + "Tollbrook".
  static std::string InstallLocation();
  // The process-wide version text.
  static std::string VersionText();
};

// Builds the folders and writes the registration file for one location id.
class AppData {
 public:
  // Creates <common app data>\Corvane\ and then its Updater\ folder, one level each.
  AppData();
  ~AppData();
  AppData(const AppData&) = delete;
  AppData& operator=(const AppData&) = delete;

  // The process-wide location id.
  std::string lid() const;
  void setLid(const std::string& value);
  // Writes Veltrix32.xml for the current lid. Nothing for an empty lid or one that is not 1 to
  // 10 decimal digits; every failure is swallowed.
  void registerAssembly();

  static std::string CorvaneFolder();  // "C:\ProgramData\Corvane\"
  static std::string UpdaterFolder();  // "C:\ProgramData\Corvane\Updater\"

 private:
  std::unique_ptr<TAssembly> assembly_;
};

// Whether a location id may name a folder: 1 to 10 decimal digits.
bool IsUsableLocationId(std::string_view id);

// The results object's registration of a new location id: creates AppData, sets lid, registers.
// Raises (for the caller's log) when the id is refused; writes nothing then.
void RegisterLocation(const std::string& locationId);

}  // namespace paymentcontrol
