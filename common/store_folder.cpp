/*
 * Joins the parts of a store's network paths and checks the names that go into them. The joining
 * functions take their parts as they are, so the checks have to come first.
 */
#include "common/store_folder.h"

#include "platform/text.h"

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
  // An empty number passes and gives the folder "tresk".
  return storeNumber.find_first_of("\\/*?") == std::string_view::npos;
}

bool IsPlainFileName(std::string_view name) {
  // The empty test comes first because front and back need at least one character.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:*?") == std::string_view::npos && name.front() != ' ' &&
         name.back() != ' ';
}

std::string StorePath(std::string_view storeFolder, std::string_view subFolder,
                      std::string_view name) {
  return std::string(storeFolder) + std::string(subFolder) + std::string(name);
}

std::string ReplaceTextEnding(std::string_view name, std::string_view ending) {
  constexpr std::string_view kText = ".txt";
  // The length test keeps the subtraction from wrapping below zero for names shorter than four
  // characters.
  if (name.size() >= kText.size() &&
      platform::equalsNoCase(name.substr(name.size() - kText.size()), kText))
    name.remove_suffix(kText.size());
  // One ending goes at most: "A.txt.TXT" becomes "A.txt" and then "A.txt.log".
  return std::string(name) + std::string(ending);
}

std::string RejectLogName(std::string_view requestName) {
  return ReplaceTextEnding(requestName, ".log");
}

std::string RejectLogPath(std::string_view storeFolder, std::string_view requestName) {
  return StorePath(storeFolder, kStoreReject, RejectLogName(requestName));
}

}  // namespace common
