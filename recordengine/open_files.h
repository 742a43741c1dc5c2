#pragma once
// Physical files of the business system, opened once by path and kept in the open-file table:
// byte and 512-byte block transfers at an offset, closing, and the engine clock. Files are shared
// with other workstations; every write takes a POSIX byte-range lock over the bytes it changes.
//
// Reads go through a block cache per open file that keeps what it read between operations while
// the file's stamps (size, modification and change time, inode) stay as they were; see
// ReadScope and recordengine/README.md for the exact guarantee.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <variant>

#include "common/keyed_collection.h"
#include "recordengine/field_codec.h"

namespace recordengine {

// What a file's stamps were when its cached pages were read.
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = -1;
  int64_t modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// An open file descriptor with its file number (1 to 255) and the pages read from it. Closed
// when the file is closed or the last object using it goes.
struct CachedPage;

class FileHandle {
 public:
  FileHandle(int fd, int16_t number, bool writable);
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int fd() const { return fd_; }
  int16_t number() const { return number_; }
  bool writable() const { return writable_; }
  bool isOpen() const { return fd_ >= 0; }
  void close();

  // `count` bytes at `offset` (zeros past the end of the file): on a file whose pages are kept,
  // from pages read since the file was last checked unchanged, or read now; on another, from
  // the file itself.
  void read(char* out, size_t count, int64_t offset, std::string_view source);
  // From the file itself, whatever is kept.
  void readDirect(char* out, size_t count, int64_t offset, std::string_view source);
  // Forgets every page (after a write through this handle).
  void dropPages();
  // Forgets one page (the least recently used of all, when the pages reach their limit).
  void dropPage(CachedPage* page);
  // True when pages may be kept from one operation to the next: a local file system, which
  // stamps every write. On network file systems the pages serve one operation only and the
  // kernel's client cache does the rest.
  bool keepsPagesBetweenOperations() const { return keepBetween_; }

 private:
  void check();
  const char* page(int64_t index, std::string_view source);

  int fd_;
  int16_t number_;
  bool writable_;
  bool keepBetween_ = false;
  FileStamp stamp_;
  uint32_t stampSeenAt_ = 0;  // tick when the current stamp was first seen
  bool settled_ = false;      // no later write can leave the stamp as it is: pages may be kept
  uint64_t checkedInScope_ = 0;
  // Pages by their index in the file (up to the file's size, at most kMaxCachedPages), and the
  // most recently read or used one of this file (the head of the file's own list).
  std::vector<CachedPage*> pages_;
  CachedPage* newest_ = nullptr;
};

// While the outermost scope lives (one engine operation), each open file's stamps are checked
// once, before its first read; pages read afterwards serve the rest of the operation. Without a
// scope every read checks. A file whose stamps changed loses its pages. Pages read while a write
// could still leave the stamps as they are (fine stamps the coarse clock has not yet passed;
// coarse stamps younger than the settle time, 2 s by default, counted from when the engine first
// saw them) are dropped at the next check.
class ReadScope {
 public:
  ReadScope();
  ~ReadScope();
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;
};

inline constexpr size_t kCachePageSize = 4096;
// Pages past the first 4 GiB of a file are read each time.
inline constexpr int64_t kMaxCachedPages = int64_t{1} << 20;
// The pages all open files may keep together unless set otherwise; a page read past it takes the
// place of the page used least recently, whichever file that was.
inline constexpr size_t kCacheLimitBytes = 64u << 20;
void SetBlockCacheLimitBytes(size_t bytes);
size_t BlockCacheLimitBytes();
void SetBlockCacheSettleMilliseconds(int milliseconds);

// Counters for tests and the benchmark: pages read from files, stamp checks, and the bytes the
// pages kept now take.
struct BlockCacheStatistics {
  uint64_t pageReads = 0;
  uint64_t checks = 0;
  uint64_t bytesKept = 0;
};
BlockCacheStatistics& BlockCacheStats();

class cOpenFile {
 public:
  int16_t vbFileNumber = 0;
  std::string Path;
  int32_t Position = 0;

  std::shared_ptr<FileHandle> handle;
};

// The open-file table, keyed by path (without regard to case). Its end closes every file it holds.
class cOpenFiles : public common::KeyedTable<cOpenFile> {
 public:
  ~cOpenFiles();
  std::shared_ptr<cOpenFile> Add(std::shared_ptr<FileHandle> handle, const std::string& Path,
                                 int32_t Position, const std::string& sKey);
};

// A file argument: an open file, or a path that is opened first.
using OpenFileArg = std::variant<std::shared_ptr<cOpenFile>, std::string>;

// Opens the file once and keeps it in the table. A name without a backslash is a file in the link
// root and the full path is left in `fileName`. Nothing (no error) for a missing file, a hidden
// one, one that is no regular file, a path with wildcards, or when no file number is free.
std::shared_ptr<cOpenFile> OpenFile(std::string& fileName);
// `bytesToRead` bytes at byte `position`; bytes past the end of the file read as zeros. Error 91
// for a file that is not open, 63 for a negative position, 5 for a negative or oversized count.
std::string ReadFile(const OpenFileArg& file, int32_t bytesToRead, int64_t position, int16_t& orb);
// Writes `data` at `position` (the file's own Position when negative) under a byte-range lock.
void WriteFile(const OpenFileArg& file, std::string_view data, int64_t position, int16_t& orb);
std::string BlockReadFile(const OpenFileArg& file, int32_t blockNumber, int16_t& orb);
void BlockWriteFile(const OpenFileArg& file, int32_t blockNumber, std::string_view record,
                    int16_t& orb);
void CloseFile(const OpenFileArg& file);
// The engine clock: the workstation's local date and time.
EngineDate Now();

// How long a write waits for another process's lock before it fails with error 70.
void SetLockWaitMilliseconds(int milliseconds);

// Inside the engine: reads into `out` (zeros past the end) through the block cache; ReadFresh
// reads the file itself (under a lock, where the bytes must be the file's as they are now);
// writes without taking a lock and drops the file's pages.
void ReadAt(const cOpenFile& file, char* out, size_t count, int64_t offset,
            std::string_view source);
void ReadFresh(const cOpenFile& file, char* out, size_t count, int64_t offset,
               std::string_view source);
void WriteAt(const cOpenFile& file, std::string_view data, int64_t offset, std::string_view source);
// The size of the file in bytes.
int64_t FileSize(const cOpenFile& file, std::string_view source);

// A write lock over bytes [offset, offset + length) of a file, held while the object lives.
class RangeLock {
 public:
  RangeLock(const cOpenFile& file, int64_t offset, int64_t length, std::string_view source);
  ~RangeLock();
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;

 private:
  int fd_;
  int64_t offset_;
  int64_t length_;
};

// An open file over a descriptor the caller made (fuzz targets and tests read from memory).
std::shared_ptr<cOpenFile> AdoptOpenFile(int fd, const std::string& path);

}  // namespace recordengine
