#pragma once
// Physical files of the business system, opened once by path and kept in the open-file table:
// byte and 512-byte block transfers at an offset, closing, and the engine clock. Files are shared
// with other workstations; every write takes a POSIX byte-range lock over the bytes it changes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "common/keyed_collection.h"
#include "platform/unique_fd.h"
#include "recordengine/field_codec.h"

namespace recordengine {

// An open file descriptor with its file number (1 to 255). Closed when the file is closed or the
// last object using it goes.
class FileHandle {
 public:
  FileHandle(int fd, int16_t number, bool writable);
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int fd() const { return fd_.get(); }
  int16_t number() const { return number_; }
  bool writable() const { return writable_; }
  bool isOpen() const { return fd_.valid(); }
  void close();

 private:
  platform::UniqueFd fd_;
  int16_t number_;
  bool writable_;
};

class cOpenFile {
 public:
  int16_t vbFileNumber = 0;
  std::string Path;
  int32_t Position = 0;

  std::shared_ptr<FileHandle> handle;
};

// The open-file table, keyed by path (without regard to case). Its end closes every file it holds.
class cOpenFiles {
 public:
  ~cOpenFiles();
  std::shared_ptr<cOpenFile> Add(std::shared_ptr<FileHandle> handle, const std::string& Path,
                                 int32_t Position, const std::string& sKey);
  const std::shared_ptr<cOpenFile>& Item(std::string_view key) const { return items_.Item(key); }
  const std::shared_ptr<cOpenFile>& Item(long position) const { return items_.Item(position); }
  bool Contains(std::string_view key) const { return items_.Contains(key); }
  long Count() const { return items_.Count(); }
  void Remove(std::string_view key) { items_.Remove(key); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  common::KeyedCollection<cOpenFile> items_;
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

// Inside the engine: reads into `out` (zeros past the end), writes without taking a lock.
void ReadAt(const cOpenFile& file, char* out, size_t count, int64_t offset,
            std::string_view source);
void WriteAt(const cOpenFile& file, std::string_view data, int64_t offset, std::string_view source);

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

// The whole content of a regular file (opened without blocking), at most `limit` bytes; nothing
// when it is missing, no regular file or larger. Paths with wildcards give nothing.
std::optional<std::string> ReadWholeFile(std::string_view winPath, size_t limit);

// An open file over a descriptor the caller made (fuzz targets and tests read from memory).
std::shared_ptr<cOpenFile> AdoptOpenFile(int fd, const std::string& path);

}  // namespace recordengine
