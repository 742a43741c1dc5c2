/*
 * Writes a small XML description of the library (name, version, install folder) into a folder
 * named after a numeric location id, below the common application data. RegisterLocation drives
 * it: building AppData creates the upper folders and a TAssembly, whose constructor reads the
 * version; then the id is stored and registerAssembly writes the file. Id and version are
 * process-wide, so separate objects share the latest values. The id must be set before
 * registerAssembly, which reads it back from there.
 */
#include "paymentcontrol/objects/assembly_registration.h"

#include <sstream>
#include <stdexcept>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/common/version_info.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/version_resource.h"

namespace paymentcontrol {
namespace {

// Process-wide, as the control keeps them for every object of the library.
std::string& ProcessLocationId() {
  static std::string lid;
  return lid;
}
std::string& ProcessVersionText() {
  static std::string version;
  return version;
}

constexpr const char* kTypeLibKey =
    "SOFTWARE\\Classes\\TypeLib\\{33DDE9A4-E91D-419D-9497-3D4CE75B35DC}\\2.1\\0\\win32\\";

// Trailing backslashes go because callers add their own separator.
std::string CommonAppData() {
  std::string folder = platform::commonAppDataFolder();
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Creates one folder when its parent is there; never a chain.
void CreateOneLevel(const std::string& folder) {
  if (platform::folderExists(folder)) return;
  std::string parent = folder;
  while (!parent.empty() && parent.back() == '\\') parent.pop_back();
  auto cut = parent.find_last_of('\\');
  // The cut keeps the parent's backslash, so a folder directly under a drive is checked against
  // "C:\" and not "C:".
  if (cut == std::string::npos || !platform::folderExists(parent.substr(0, cut + 1))) return;
  platform::createFolder(folder);
}

}  // namespace

// The id becomes a folder name, so allowing digits only also keeps out separators and dots.
bool IsUsableLocationId(std::string_view id) {
  if (id.empty() || id.size() > 10) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  return true;
}

TAssembly::TAssembly() {
  // Cleared first, so that a failed read does not leave the version an earlier object found.
  ProcessVersionText().clear();
  const std::string module =
      platform::modulePathOf(reinterpret_cast<const void*>(&RegisterLocation));
  if (module.empty()) return;
  try {
    TVerInfo info(module);
    if (info.HasVerInfo()) ProcessVersionText() = info.getVersion();
  } catch (const std::exception&) {
    // Unreadable version data leaves the version empty.
  }
}

std::string TAssembly::VersionText() { return ProcessVersionText(); }

std::string TAssembly::InstallLocation() {
  std::string location = SystemDriveRoot() + "Tollbrook";
  HKEY key = nullptr;
  // Opening the key only tests that it exists; the value is then read by path. Without the key the
  // default folder stands.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTypeLibKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    std::string path = platform::regReadString(HKEY_LOCAL_MACHINE, kTypeLibKey, "").value_or("");
    RegCloseKey(key);
    // The registered file is a host path when the library lies outside the prefix.
    if (!path.empty() && path[0] == '/') {
      if (auto windows = platform::hostToWindowsPath(path)) path = *windows;
    }
    // A path still starting with "/" could not be converted and is cut at its last "/"; others are
    // cut at the last backslash, so "C:\Apps\x.dll" gives "C:\Apps\". With no separator the
    // location is empty.
    auto cut = path.find_last_of(path.rfind('/', 0) == 0 ? "/" : "\\");
    location = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  }
  return location;
}

std::unique_ptr<pugi::xml_document> TAssembly::serializeObject() const {
  auto doc = std::make_unique<pugi::xml_document>();
  auto declaration = doc->append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  auto assembly = doc->append_child("Assembly");
  assembly.append_child("name").text().set("Veltrix32");
  assembly.append_child("currentVersion").text().set(ProcessVersionText().c_str());
  assembly.append_child("location").text().set(InstallLocation().c_str());
  return doc;
}

std::string AppData::CorvaneFolder() { return CommonAppData() + "\\Corvane\\"; }
std::string AppData::UpdaterFolder() { return CorvaneFolder() + "Updater\\"; }

AppData::AppData() {
  // The outer folder comes first, since CreateOneLevel does nothing when the parent is absent.
  CreateOneLevel(CorvaneFolder());
  CreateOneLevel(UpdaterFolder());
  assembly_ = std::make_unique<TAssembly>();
}

AppData::~AppData() = default;

std::string AppData::lid() const { return ProcessLocationId(); }
void AppData::setLid(const std::string& value) { ProcessLocationId() = value; }

void AppData::registerAssembly() {
  const std::string id = lid();
  // An unusable id is skipped silently here; RegisterLocation does the reporting.
  if (id.empty() || !assembly_ || !IsUsableLocationId(id)) return;
  try {
    auto doc = assembly_->serializeObject();
    const std::string folder = UpdaterFolder() + id + "\\";
    CreateOneLevel(folder);
    std::ostringstream text;
    doc->save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    platform::writeFileBytes(folder + "Veltrix32.xml", text.str());
  } catch (...) {
    // The file is a courtesy to an outside updater; nothing is reported.
  }
}

void RegisterLocation(const std::string& locationId) {
  AppData data;
  data.setLid(locationId);
  data.registerAssembly();
  // Checked after the attempt, which wrote nothing for such an id. An empty id means no
  // registration and is no error.
  if (!locationId.empty() && !IsUsableLocationId(locationId)) {
    // Cut to 40 characters to bound the length of the message.
    std::string shown = locationId.substr(0, 40);
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        c = '?';  // one log line, whatever it holds
    throw std::invalid_argument(
        "Location id refused for the updater registration (not 1 to 10 digits): \"" + shown + "\"");
  }
}

}  // namespace paymentcontrol
