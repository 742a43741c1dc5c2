#pragma once
// Files and folders named by Windows paths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Attribute bits, as the directory search and VB's Dir use them.
enum FileAttr : uint32_t {
  kAttrNormal = 0x00,
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrDirectory = 0x10,
};

struct FoundEntry {
  std::string name;      // as on disk
  uint32_t attributes;   // FileAttr bits
  uint64_t size;
};

// Directory search: the last component of `pattern` may hold "*" and "?" (matched without
// regard to case). Entries with the hidden, system, read-only or directory attribute are
// returned only when `mask` holds that bit; plain files always are. A pattern ending in "\"
// lists the folder itself, starting with "." and "..". Results are in a stable order
// (".", "..", then by name without regard to case).
std::vector<FoundEntry> findFiles(std::string_view pattern, uint32_t mask);

bool fileExists(std::string_view winPath);    // a file (not a folder)
bool folderExists(std::string_view winPath);
bool createFolder(std::string_view winPath);  // with missing parents
bool copyFile(std::string_view from, std::string_view to, bool failIfExists);
bool moveFile(std::string_view from, std::string_view to);  // fails when `to` exists
bool deleteFile(std::string_view winPath);

// ANSI (Windows-1252) text files. Lines end in CR LF or LF; the text comes back as UTF-8.
// Empty optional when the file cannot be read.
std::optional<std::vector<std::string>> readTextLines(std::string_view winPath);
// Writes UTF-8 lines as Windows-1252, each ended by CR LF.
bool writeTextLines(std::string_view winPath, const std::vector<std::string>& lines);
// Raw bytes.
std::optional<std::string> readFileBytes(std::string_view winPath);
bool writeFileBytes(std::string_view winPath, std::string_view bytes);

}  // namespace platform
