#pragma once
// Logical files: LINKSFILE maps ":" + data-set folder + ":" + logical name to a resolution file,
// a directory of 32-byte entries giving each logical file's type, start block, record length and
// last record inside the data container beside it. Records are read and written by number;
// record zero of a record file ("L") holds its header with the free list and the counts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/keyed_collection.h"
#include "recordengine/open_files.h"

namespace recordengine {

struct cLink {
  std::string LinkFile;
  std::string ResolutionFile;
};

inline constexpr size_t kLinkEntrySize = 160;
inline constexpr size_t kDirectoryEntrySize = 32;

// A LINKSFILE image's entries in the order stored, except those without a link name. A final
// entry cut short of its 160 bytes is taken with what is there.
std::vector<cLink> ParseLinksFile(std::string_view bytes);

// The link table, keyed by link name (without regard to case).
class cLinks : public common::KeyedTable<cLink> {
 public:
  // Loads LINKSFILE from the link share; fails (error 53) when it is missing or unreadable. The
  // first of two entries with the same name stays.
  cLinks();
  // A table from entries (the first of two names stays).
  explicit cLinks(const std::vector<cLink>& links);

  std::shared_ptr<cLink> Add(const std::string& LinkFile, const std::string& ResolutionFile,
                             const std::string& sKey);
};

// One directory entry of a resolution file.
struct DirectoryEntry {
  std::string FileType;  // one character
  int32_t Flags = 0;
  int32_t Position = 0;  // start block
  int32_t RecordLength = 0;
  int32_t LastRecord = 0;
};
// The first entry whose name (bytes 1 to 10, trailing NUL, tab, LF, CR and blanks removed) equals
// `bareName` exactly.
std::optional<DirectoryEntry> FindDirectoryEntry(std::string_view resolutionBytes,
                                                 std::string_view bareName);

class cLogicalFile {
 public:
  std::string FileName;
  std::string FileType;
  std::shared_ptr<cOpenFile> OpenFile;
  int32_t Position = 0;
  int32_t Flags = 0;
  int32_t RecordLength = 0;
  int32_t LastRecord = 0;

  // From the header of a record file; 0 for another type or a file that is not open.
  int32_t ActiveCount(int16_t& orb) const;
  int32_t HighUsedRecord(int16_t& orb) const;

  // Byte offset of the logical file's start and of record / block n.
  int64_t StartOffset() const { return static_cast<int64_t>(Position) * 512; }
  int64_t RecordOffset(int64_t n) const { return n * RecordLength + StartOffset(); }
  int64_t BlockOffset(int64_t b) const { return (static_cast<int64_t>(Position) + b) * 512; }
};

class cLogicalFiles : public common::KeyedTable<cLogicalFile> {
 public:
  std::shared_ptr<cLogicalFile> Add(const std::string& FileName, const std::string& FileType,
                                    std::shared_ptr<cOpenFile> OpenFile, int32_t Position,
                                    int32_t Flags, int32_t RecordLength, int32_t LastRecord,
                                    const std::string& sKey);
};

// A logical file argument: an opened one, or a logical name (opened with LogicalOpen; error -10
// "File not Found" when that gives nothing).
using LogicalFileArg = std::variant<std::shared_ptr<cLogicalFile>, std::string>;
std::shared_ptr<cLogicalFile> ResolveLogicalFile(const LogicalFileArg& file);

// The logical file of a name ("PARTL" in the current data set, or ":7:PARTL"); nothing when no
// link, no directory entry or no table has it. A path built from LINKSFILE never leaves the link
// share.
std::shared_ptr<cLogicalFile> LogicalOpen(const std::string& fileName);
// A whole physical file as a logical file; a LastRecord of 0 is computed from the file's length.
std::shared_ptr<cLogicalFile> PhysLogicalOpen(std::string& fileName, const std::string& fileType,
                                              int32_t recordLength, int32_t& lastRecord);

std::string LreadFile(const LogicalFileArg& file, int32_t recordNumber, int16_t& orb);
void LwriteFile(const LogicalFileArg& file, int32_t recordNumber, std::string_view data,
                int16_t& orb);
// Deletes a record into the free list, under locks over the header and the record.
void DelRec(const LogicalFileArg& file, int32_t recordNumber, int16_t& orb);
void GetRec(const LogicalFileArg& file, int32_t recordNumber, int16_t& orb);

int32_t PhysicalLock(const std::string& fileName, int32_t position, int32_t lockLength);
int32_t LogicalLock(const LogicalFileArg& file, int32_t recordNumber);
int32_t ReleaseLock(int32_t lockNumber);

}  // namespace recordengine
