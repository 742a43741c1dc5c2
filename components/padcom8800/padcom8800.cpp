/*
 * Turns a connection type into a file name, tries that name in each candidate folder, opens the
 * first file that exists and copies its entry points into a table. The constructor does all of
 * this in one pass, so the outcome is settled when it returns: either loaded_ is set beside a full
 * table_, or failure_ tells which step stopped. path_ is set on both outcomes.
 */
#include "components/padcom8800/padcom8800.h"

#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shared_library.h"

namespace padcom {
namespace {

// Whether a candidate names an existing file, and the host file it names.
std::optional<std::filesystem::path> ExistingFile(const std::string& path) {
  auto host = platform::libraryHostPath(path);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec)) return std::nullopt;
  return host;
}

// Keeps the last separator, so a file name can be appended directly: "C:\Apps\Srv.dll" gives
// "C:\Apps\". A path without a separator gives an empty string, which SearchPaths leaves out.
std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string NotFoundText(const std::string& path, const std::string& why) {
  std::string text = "Required file not found - " + path + ".\n\n";
  if (!why.empty()) text += why;
  return text;
}

}  // namespace

std::optional<std::string> PadComFileName(int32_t connectionType) {
  switch (connectionType) {
    case 0: return "PadCom8810Serial.dll";
    case 1: return "PadCom8810USB.dll";
    case 2: return "PadCom8810ENet.dll";
    default: return std::nullopt;
  }
}

std::string PadCom8800::GetOwnServerFolder(const CLSID& ownClass) {
  const std::string key = "CLSID\\" + platform::com::formatGuid(ownClass) + "\\InprocServer32";
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return {};
  std::string server;
  char value[1024];
  DWORD size = sizeof value;
  DWORD type = 0;
  // A value longer than the buffer makes the query fail, and a type other than REG_SZ is ignored;
  // both end as an empty folder. The stored string may lack its terminating zero, hence strnlen
  // bounded by the returned size.
  if (RegQueryValueExA(handle, "", nullptr, &type, reinterpret_cast<uint8_t*>(value), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ && size > 0)
    server.assign(value, strnlen(value, size));
  RegCloseKey(handle);
  return server.empty() ? std::string() : FolderOf(server);
}

std::vector<std::string> PadCom8800::SearchPaths(const std::string& fileName,
                                                 const CLSID& ownClass) {
  std::vector<std::string> paths;
  for (const std::string& folder : {platform::programFolder(), GetOwnServerFolder(ownClass)})
    if (!folder.empty()) paths.push_back(folder + fileName);
  return paths;
}

PadCom8800::PadCom8800(int32_t connectionType, const CLSID& ownClass) {
  LoadPadComLibrary(connectionType, ownClass);
}

PadCom8800::~PadCom8800() { platform::closeSharedLibrary(handle_); }

bool PadCom8800::LoadPadComLibrary(int32_t connectionType, const CLSID& ownClass) {
  if (handle_) return true;
  const std::string fileName = PadComFileName(connectionType).value_or("");
  // The first candidate that names a file; the bare name when none does.
  std::string chosen = fileName;
  std::optional<std::filesystem::path> host;
  for (const std::string& candidate : SearchPaths(fileName, ownClass)) {
    // Without a file name each candidate would be just a folder, so an unknown connection type
    // skips the search and ends as NotFound.
    if (fileName.empty()) break;
    if ((host = ExistingFile(candidate))) {
      chosen = candidate;
      break;
    }
  }
  path_ = chosen;
  if (!host) {
    failure_ = LoadFailure{LoadFailure::Kind::NotFound,
                           NotFoundText(chosen, platform::systemErrorText(ERROR_FILE_NOT_FOUND))};
    return false;
  }
  std::string why;
  handle_ = platform::openSharedLibrary(host->string(), &why);
  if (!handle_) {
    failure_ = LoadFailure{LoadFailure::Kind::NotLoadable, "LoadLibrary error.\n\n" + why};
    return false;
  }
  // Every slot is bound, or none is: a library that lacks one counts as not there.
  std::string missing;
  // Filled locally and copied to table_ only once complete, so a partly bound table is never
  // visible through Table().
  Pad8800Table table{};
  for (const Pad8800Slot& slot : kPad8800Slots) {
    void* entry = platform::sharedLibraryEntry(handle_, slot.name, &missing);
    // The entry's address is copied as bytes to the slot's offset, which lets one loop fill
    // function pointers of different signatures.
    std::memcpy(reinterpret_cast<char*>(&table) + slot.offset, &entry, sizeof entry);
  }
  if (!missing.empty()) {
    // The library is closed before the failure is recorded, and the handle cleared so that the
    // destructor does not close it a second time.
    platform::closeSharedLibrary(handle_);
    handle_ = nullptr;
    failure_ = LoadFailure{LoadFailure::Kind::NotFound,
                           NotFoundText(chosen, platform::systemErrorText(ERROR_PROC_NOT_FOUND) +
                                                    " (" + missing + ")")};
    return false;
  }
  table_ = table;
  loaded_ = true;
  return true;
}

}  // namespace padcom
