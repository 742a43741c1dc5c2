#pragma once
// Files and folders named by Windows paths.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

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
  std::string name;     // as on disk
  uint32_t attributes;  // FileAttr bits
  uint64_t size;
};

// Directory search: the last component of `pattern` may hold "*" (any run of characters) and
// "?" (one character), matched without regard to case; a pattern ending in ".*" also matches
// names without an extension, so "*.*" matches every name. A pattern ending in "\" lists the
// folder itself, as "*" does. The folder's "." and ".." entries take part like any other
// directory. Entries with the hidden, system or directory attribute are returned only when `mask`
// holds that bit; plain and read-only files always are, as Windows' own search returns them
// (the read-only bit of the mask changes nothing). Hidden: the name begins with "."; read-only:
// a file without write permission for this user (folders never are); system: never set. A
// dangling link is no entry; a missing folder gives nothing. Results are in a stable order
// (".", "..", then by name without regard to case).
std::vector<FoundEntry> findFiles(std::string_view pattern, uint32_t mask);

bool fileExists(std::string_view winPath);  // a file (not a folder)
bool folderExists(std::string_view winPath);
// Creates the folder with missing parents; true when it exists afterwards.
bool createFolder(std::string_view winPath);

// Files are written whole: into a hidden temporary file in the target's folder, flushed, then
// renamed over the target, so a reader never sees half a file.
//
// Copies a file, keeping its permission bits (so read-only stays read-only). With
// `failIfExists` an existing target is left alone and the copy fails.
bool copyFile(std::string_view from, std::string_view to, bool failIfExists);
// Renames a file or folder; fails when `to` exists. A file on another host filesystem is copied
// and the source deleted (when the source cannot be deleted, the copy is removed again).
bool moveFile(std::string_view from, std::string_view to);
// Renames a file, folder or link (never following it) within one host filesystem, replacing a
// file of the target's name in one step.
bool moveFileReplacing(std::string_view from, std::string_view to);
// Deletes a file (not a folder).
bool deleteFile(std::string_view winPath);

// Reading a file's content. A read opens without blocking (a FIFO never hangs the reader),
// takes only a regular file (a folder, FIFO, socket or device is refused after the open, before
// any byte is read) and stops at the caller's size limit: a larger file is refused, unread.
inline constexpr uint64_t kDefaultReadLimit = 64ull << 20;
struct ReadLimits {
  uint64_t maxBytes = kDefaultReadLimit;
  bool followFinalLink = true;  // false: a symbolic link as the last component is refused
};
enum class ReadStatus {
  kOk,
  kMissing,       // no such file (or no usable path)
  kAccessDenied,  // no permission to open it
  kNotRegular,    // a folder, FIFO, device, socket, or a final link when links are refused
  kTooLarge,      // more than maxBytes
  kFailed,        // another error of the open or the read
};
struct ReadResult {
  ReadStatus status = ReadStatus::kFailed;
  std::string bytes;  // the whole content when status is kOk
  bool ok() const { return status == ReadStatus::kOk; }
};
// The host-path form, for callers that hold host paths (the registry's hive files).
ReadResult readHostFile(const std::filesystem::path& hostPath, const ReadLimits& limits);
ReadResult readFile(std::string_view winPath, const ReadLimits& limits);
// Why a read of `winPath` failed, as words to follow its path in a message: "is missing", "is a
// folder, not a file" (what stands there), "is larger than 16 MB", "cannot be opened: permission
// denied", "could not be read".
std::string readFailureText(std::string_view winPath, ReadStatus status, const ReadLimits& limits);

// ANSI (Windows-1252) text files. Lines end in CR LF or LF; a last line without an ending
// counts. The text comes back as UTF-8. Empty optional when the file cannot be read (see
// readFile for what is refused).
std::optional<std::vector<std::string>> readTextLines(std::string_view winPath,
                                                      const ReadLimits& limits = {});
// The lines of bytes already read, as readTextLines splits and converts them.
std::vector<std::string> splitTextLines(std::string_view bytes);
// Writes UTF-8 lines as Windows-1252 (a character outside it becomes "?"), each ended by CR LF.
bool writeTextLines(std::string_view winPath, const std::vector<std::string>& lines);
// Raw bytes. Replacing a file keeps its permission bits.
std::optional<std::string> readFileBytes(std::string_view winPath, const ReadLimits& limits = {});
bool writeFileBytes(std::string_view winPath, std::string_view bytes);
// Appends bytes to a file, creating it when missing (a log). False when not all were written.
bool appendFileBytes(std::string_view winPath, std::string_view bytes);

// What is at a path, judged without following a final symbolic link and without opening it.
enum class EntryKind { kMissing, kRegular, kFolder, kLink, kOther /* FIFO, device, socket */ };
struct EntryInfo {
  EntryKind kind = EntryKind::kMissing;
  uint64_t size = 0;  // of a regular file
  // Last change of the content, and of the entry itself (a rename changes it), in nanoseconds
  // of the file system's clock.
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
};
EntryInfo entryInfo(std::string_view winPath);
// What an entry is, in words for a reason or a message: "a file", "a folder", "a symbolic link",
// "a FIFO, device or socket", "missing".
const char* entryKindText(EntryKind kind);

// An entry whose name on disk a Windows path cannot carry ("\" separates, "*" and "?" match, a
// blank at either end is dropped) is reached by its folder and its exact name, which is never
// parsed. The name must be one host name: not empty, ".", ".." and without "/".
EntryInfo entryInfoIn(std::string_view folder, std::string_view name);
// The names of a folder's entries as they are on disk, in no order, without "." and "..": every
// kind of entry, a link whatever it points to (a dangling one too), nothing followed. Empty
// when the folder is missing.
std::vector<std::string> entryNamesIn(std::string_view folder);
// Moves the entry `name` of `fromFolder` to `toFolder` as `toName` (each an exact name as above).
// With `replace` an entry of that name there is replaced in one rename within one host
// filesystem; without it the move fails when the name is taken and crosses host filesystems
// by copy and delete, as moveFile does.
bool moveEntryIn(std::string_view fromFolder, std::string_view name, std::string_view toFolder,
                 std::string_view toName, bool replace);

// What tells a file's content apart without reading it: the file itself (device and inode) and
// its size and times of change. A file replaced, rewritten or touched has another stamp, so a
// verdict on its bytes may be kept while the stamp stays.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
  // Whether the file was last changed more than a second ago. Only then may a verdict kept by
  // its stamp be trusted: file times move in the kernel's clock ticks, so a file changed again
  // within the tick of a check could keep size and times.
  bool settled() const;
};
// The stamp of a host file, links followed (for /proc/<pid>/exe: the file the process runs);
// nothing when it cannot be read.
std::optional<FileStamp> fileStamp(const std::filesystem::path& hostPath);
// The same for a path given as text: no path object is made (every exchange stamps a few files).
std::optional<FileStamp> fileStamp(const char* hostPath);

// An exclusive advisory lock on a regular file, held while the object lives. Child processes
// do not inherit it, so it ends with the process that took it, however that process ends.
class FileLock {
 public:
  // Takes the lock without waiting: opens the file without blocking and without following a
  // final link; an unheld lock when the file is missing, no regular file, or locked elsewhere.
  static FileLock tryLock(std::string_view winPath);
  bool held() const { return fd_.valid(); }
  void release() { fd_.reset(); }  // closing the only descriptor ends the lock

 private:
  UniqueFd fd_;
};

}  // namespace platform
