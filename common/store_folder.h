#pragma once
// The store folder on the catalog share, "\\" + server + "\" + share + "\tresk" + store number
// + "\", with its sub-folders "in\", "temp\", "out\" and "reject\". Request paths are always
// built as store folder + sub-folder + name, so a name can never turn into another folder.
#include <string>
#include <string_view>

namespace common {

inline constexpr std::string_view kStoreIn = "in\\";
inline constexpr std::string_view kStoreTemp = "temp\\";
inline constexpr std::string_view kStoreOut = "out\\";
inline constexpr std::string_view kStoreReject = "reject\\";

// "\\" + server + "\" + catalogShare + "\tresk" + storeNumber, without a trailing backslash
// (the form a directory search of the store takes).
std::string StoreFolderWithoutSlash(std::string_view server, std::string_view catalogShare,
                                    std::string_view storeNumber);
// The same with its trailing backslash.
std::string StoreFolder(std::string_view server, std::string_view catalogShare,
                        std::string_view storeNumber);

// A store number names one folder: no folder separators and no wildcards.
bool IsStoreNumber(std::string_view storeNumber);

// One path component without wildcards: not empty, no "\", "/", ":", "*" or "?", not "." or
// "..", no blank at either end (Windows drops those, so "INV_1.TXT " would name another file).
// Request names, invoice numbers and shop references must be such names before they become part of
// a path.
bool IsPlainFileName(std::string_view name);

// storeFolder + subFolder + name.
std::string StorePath(std::string_view storeFolder, std::string_view subFolder,
                      std::string_view name);

// The name of a request's error log: the request's ".txt" (any letter case) replaced by
// ".log", or ".log" appended when the name has no such ending, so the log never takes the
// request's own name.
std::string RejectLogName(std::string_view requestName);
// The name with its ".txt" ending (in any letter case) replaced by `ending`, or with `ending`
// appended when it has none, so the result never names the file itself.
std::string ReplaceTextEnding(std::string_view name, std::string_view ending);
// storeFolder + "reject\" + RejectLogName(requestName).
std::string RejectLogPath(std::string_view storeFolder, std::string_view requestName);

}  // namespace common
