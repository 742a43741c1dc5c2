#pragma once
// The hives' files in REGEDIT4 text, the form regedit exports: read into a hive in memory and
// written back from one, with what the reader could not make sense of kept in its place.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/registry_hive.h"

namespace platform::hive {

// A hive file is read only up to this size; a larger one is refused as damaged, and so a write
// that would make one is refused too.
inline constexpr size_t kMaxHiveBytes = platform::kDefaultReadLimit;

// Reads a hive file. False when it is not a REGEDIT4 file or its keys nest deeper than
// kMaxKeyDepth. "[-key]" and "name"=- remove, as in a file for import. Comments and lines that
// cannot be read are kept in their place (see Value::raw and Key::afterSection): a damaged
// section header keeps the lines under it up to the next header it can read.
bool parseHive(std::string_view text, Hive hive, Key& root);

// The hive as REGEDIT4 text; nothing when the text would be larger than kMaxHiveBytes.
std::optional<std::string> serializeHive(Hive hive, const Key& root);

}  // namespace platform::hive
