#include "common/store_folder.h"

namespace common {

std::string StoreFolderWithoutSlash(std::string_view server, std::string_view catalogShare,
                                    std::string_view storeNumber) {
  return "\\\\" + std::string(server) + "\\" + std::string(catalogShare) + "\\tresk" +
         std::string(storeNumber);
}

std::string StoreFolder(std::string_view server, std::string_view catalogShare,
                        std::string_view storeNumber) {
  return StoreFolderWithoutSlash(server, catalogShare, storeNumber) + "\\";
}

bool IsStoreNumber(std::string_view storeNumber) {
  return storeNumber.find_first_of("\\/*?") == std::string_view::npos;
}

bool IsRequestName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/") == std::string_view::npos;
}

std::string StorePath(std::string_view storeFolder, std::string_view subFolder,
                      std::string_view name) {
  return std::string(storeFolder) + std::string(subFolder) + std::string(name);
}

std::string RejectLogName(std::string_view requestName) {
  std::string name(requestName);
  if (name.size() >= 4) {
    std::string_view ext = std::string_view(name).substr(name.size() - 4);
    bool isTxt = ext[0] == '.' && (ext[1] | 0x20) == 't' && (ext[2] | 0x20) == 'x' &&
                 (ext[3] | 0x20) == 't';
    if (isTxt) name.resize(name.size() - 4);
  }
  return name + ".log";
}

std::string RejectLogPath(std::string_view storeFolder, std::string_view requestName) {
  return StorePath(storeFolder, kStoreReject, RejectLogName(requestName));
}

}  // namespace common
