/*
 * Opens, reads, writes, locks and closes the engine's files, either on this machine or through a
 * DRB transport when the remote switch is on and the caller's orb is not zero. Local reads go
 * through a page cache that all handles share under one byte limit; before pages are used again,
 * the file's stamps are compared to see whether anyone has written to it. Writes take a lock on
 * their byte range, drop the file's pages and go straight to the kernel. Open files are shared
 * through the module's table by path, and each one holds a file number from a pool of 255. The
 * cache lists and the number pool are process-wide and have no lock of their own.
 */
#include "recordengine/open_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "recordengine/drb_frames.h"
#include "recordengine/engine_error.h"
#include "recordengine/engine_module.h"

namespace recordengine {

namespace {

// The most that one ReadFile call may ask for; a larger count raises error 5 before the buffer is
// allocated.
constexpr int32_t kMaxTransfer = 16 * 1024 * 1024;

std::bitset<256>& usedNumbers() {
  static std::bitset<256> used;
  return used;
}

// Hands out the lowest free number from 1 to 255 and marks it as taken, or returns 0 when all are
// in use. Whoever takes a number must see that it is given back: FileHandle::close does so for an
// open file, and OpenFile does it itself when the open fails.
int16_t takeFileNumber() {
  for (int16_t n = 1; n <= 255; ++n)
    if (!usedNumbers().test(static_cast<size_t>(n))) {
      usedNumbers().set(static_cast<size_t>(n));
      return n;
    }
  return 0;
}

int& lockWaitMs() {
  static int ms = 5000;
  return ms;
}

// The engine runs on its host's thread; a scope is that thread's current operation.
struct ScopeState {
  int depth = 0;
  uint64_t serial = 0;
};
ScopeState& scopeState() {
  static thread_local ScopeState state;
  return state;
}

size_t& cacheLimit() {
  static size_t bytes = kCacheLimitBytes;
  return bytes;
}

int& settleMs() {
  static int ms = 2000;
  return ms;
}

// File systems that stamp every write with a new modification and change time (or size) in the
// engine's own kernel: local disks and memory. Network file systems may answer from an attribute
// cache or stamp a writer's changes late (SMB keeps the write time of an open handle), so their
// pages are not kept between operations.
bool stampsEveryWrite(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case 0x2FC12FC1:  // zfs
      return true;
    default: return false;
  }
}

// A write stamps the file with the kernel's coarse clock (one tick), or on a file system with
// coarse stamps with that clock cut to its unit (a second or two): a write in the same unit as the
// last one leaves the stamps as they were, and pages kept across it would hide it. True once no
// later write can carry these stamps again. Fine stamps (with nanoseconds) are safe as soon as
// the coarse clock has passed them, so pages are kept at once on a file not written this tick.
// Stamps without nanoseconds are taken for coarse: they are safe once they have stood for the
// settle time (2 s unless set), counted from `seenAt` on the monotonic tick.
bool stampsCannotRepeat(const FileStamp& stamp, uint32_t seenAt) {
  if (stamp.modifiedNsec != 0 || stamp.changedNsec != 0) {
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return false;
    // The comparison is strict: a stamp equal to the clock means that the tick is still running
    // and another write could get the same stamp.
    const auto after = [&](int64_t sec, int64_t nsec) {
      return now.tv_sec > sec || (now.tv_sec == sec && now.tv_nsec > nsec);
    };
    return after(stamp.modifiedSec, stamp.modifiedNsec) &&
           after(stamp.changedSec, stamp.changedNsec);
  }
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000700
  // is 0x800, or 2048 ms.
  return platform::tickCount() - seenAt >= static_cast<uint32_t>(settleMs());
}

// The change time is kept beside the modification time because setting a file's modification time
// back still moves its change time.
FileStamp stampOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev),
          static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),
          st.st_mtim.tv_sec,
          st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec,
          st.st_ctim.tv_nsec};
}

bool hasWildcards(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

// Opens a regular file read-write (read-only when writing is refused), without blocking.
int openRegular(std::string_view winPath, bool& writable) {
  auto host = platform::toHostPath(winPath);
  if (!host) return -1;
  writable = true;
  // O_NONBLOCK keeps the open from hanging on something like a pipe, which the fstat check below
  // then turns away.
  int fd = ::open(host->c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writable = false;
    fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long ioErrorNumber(int err) {
  switch (err) {
    case EBADF: return 52;  // Bad file name or number
    case ENOSPC:
    case EDQUOT: return 61;  // Disk full
    case EACCES:
    case EPERM:
    case EROFS: return 75;  // Path/File access error
    default: return 57;     // Device I/O error
  }
}

// Turns either form of the argument into an open file, opening it by name if need be. OpenFile
// rewrites the name it is given, so it gets a copy; the result is null when the file cannot be
// opened.
std::shared_ptr<cOpenFile> resolve(const OpenFileArg& file) {
  if (auto f = std::get_if<std::shared_ptr<cOpenFile>>(&file)) return *f;
  std::string path = std::get<std::string>(file);
  return OpenFile(path);
}

void checkOpen(const std::shared_ptr<cOpenFile>& f, std::string_view source) {
  if (!f) raiseRuntime(91, source);
  if (!f->handle || !f->handle->isOpen()) raiseRuntime(52, source);
}

// Without a transport the reply is empty, and the callers then raise an error as they would for
// any reply that carries no good status.
std::string exchange(const std::string& request, size_t replyLength) {
  DrbTransport* t = CurrentDrbTransport();
  return t ? t->exchange(request, replyLength) : std::string();
}

// A negative position means the file's current Position. The reply is two status bytes followed by
// the data, hence the extra 2 in the expected length. Position moves on only after success: 100
// bytes read at 512 leave it at 612.
std::string remoteRead(cOpenFile& f, int32_t count, int64_t position) {
  if (count > kDrbMaxTransfer) raiseRuntime(5, "WSRead");
  if (position >= 0) f.Position = static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
  const int32_t at = f.Position;
  std::string reply =
      exchange(DrbRequest(DrbOp::Read, DrbServerPath(f.Path, DrbOp::Read), at, {}, count),
               static_cast<size_t>(count) + 2);
  auto status = DrbStatus(reply, static_cast<size_t>(count) + 2);
  if (!status || *status != 0)
    raise(-1, "WSRead",
          "Error trying to read " + StrForm(count) + " Characters from Position " + StrForm(at) +
              " in File: " + f.Path + " and could not read full record");
  f.Position = at + count;
  return reply.substr(2);
}

// Writes at the file's current Position, which WriteFile has set beforehand. On failure the user
// sees a message box before error 81 is raised, and Position stays where the write began.
void remoteWrite(cOpenFile& f, std::string_view data) {
  const int32_t at = f.Position;
  const int32_t count = static_cast<int32_t>(data.size());
  if (count > kDrbMaxTransfer) raiseRuntime(5, "iWriteFile");
  std::string reply =
      exchange(DrbRequest(DrbOp::Write, DrbServerPath(f.Path, DrbOp::Write), at, data, count),
               kDrbStatusReplySize);
  auto status = DrbStatus(reply, kDrbStatusReplySize);
  if (!status || *status != 0) {
    platform::ui().messageBox("Error trying to write " + StrForm(count) +
                                  " Characters at Position " + StrForm(at) + " in File: " + f.Path +
                                  " and could not write the full record",
                              "", platform::kMbOk | platform::kMbIconError);
    raise(81, "iWriteFile",
          "Couldn't Write to File: " + f.Path + "@" + StrForm(at) + " " + StrForm(count) + "bytes");
  }
  f.Position = at + count;
}

}  // namespace

// A kept page: on the list of every kept page, from the most recently used to the least, and on
// its file's own list (so a write drops the file's pages without a look at any other).
struct CachedPage {
  FileHandle* owner = nullptr;
  int64_t index = 0;
  CachedPage* newer = nullptr;  // every file's pages
  CachedPage* older = nullptr;
  CachedPage* nextOfFile = nullptr;  // this file's pages
  CachedPage* prevOfFile = nullptr;
  char bytes[kCachePageSize];
};

namespace {

// The ends of the list of every kept page.
struct RecencyList {
  CachedPage* newest = nullptr;
  CachedPage* oldest = nullptr;
};
// Never destroyed: handles held by the module's tables go after every other static.
RecencyList& recency() {
  static auto* list = new RecencyList;
  return *list;
}

// The page must be on the list. A page without a newer or older neighbour is an end of the list,
// so the list's own pointer is changed in place of the neighbour's.
void unlinkRecent(CachedPage* p) {
  RecencyList& list = recency();
  (p->newer ? p->newer->older : list.newest) = p->older;
  (p->older ? p->older->newer : list.oldest) = p->newer;
  p->newer = p->older = nullptr;
}

// The page must not be on the list already, so a page that is only being moved goes through
// unlinkRecent first. On an empty list it becomes both ends.
void pushNewest(CachedPage* p) {
  RecencyList& list = recency();
  p->older = list.newest;
  p->newer = nullptr;
  (list.newest ? list.newest->newer : list.oldest) = p;
  list.newest = p;
}

// Drops least recently used pages until `bytes` more fit within the limit.
void makeRoom(size_t bytes) {
  while (recency().oldest && BlockCacheStats().bytesKept + bytes > cacheLimit())
    recency().oldest->owner->dropPage(recency().oldest);
}

}  // namespace

// Takes over the descriptor and the file number; close() gives both back. The file system is
// judged once here, as it cannot change while the descriptor is open.
FileHandle::FileHandle(int fd, int16_t number, bool writable)
    : fd_(fd),
      number_(number),
      writable_(writable),
      keepBetween_(fd >= 0 && stampsEveryWrite(fd)) {}
FileHandle::~FileHandle() { close(); }

// May be called more than once, and the destructor calls it again. Clearing the number matters: a
// second call would otherwise free a number that another file has taken since.
void FileHandle::close() {
  dropPages();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (number_ > 0) usedNumbers().reset(static_cast<size_t>(number_));
  number_ = 0;
}

void FileHandle::dropPages() {
  while (newest_) dropPage(newest_);
}

// Takes the page off both lists and out of the index table before freeing it, so the three stay in
// step with the count of bytes kept. Pointers that page() returned for it are dead afterwards.
void FileHandle::dropPage(CachedPage* page) {
  unlinkRecent(page);
  (page->prevOfFile ? page->prevOfFile->nextOfFile : newest_) = page->nextOfFile;
  if (page->nextOfFile) page->nextOfFile->prevOfFile = page->prevOfFile;
  pages_[static_cast<size_t>(page->index)] = nullptr;
  BlockCacheStats().bytesKept -= kCachePageSize;
  delete page;
}

// Decides whether the pages kept for this file may still be used. Inside a ReadScope the first
// read settles it for the whole scope; outside one, every read asks again. On a file system whose
// stamps are not relied on there is nothing to compare, as read() keeps no pages for it.
void FileHandle::check() {
  ScopeState& scope = scopeState();
  if (scope.depth > 0) {
    if (checkedInScope_ == scope.serial) return;
    checkedInScope_ = scope.serial;
  }
  ++BlockCacheStats().checks;
  if (!keepBetween_) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    dropPages();
    stamp_ = {};
    settled_ = false;
    return;
  }
  // The stamps are taken before any page is read. A write that lands between the two gives the
  // file new stamps, so the next check drops the pages.
  const FileStamp now = stampOf(st);
  if (now != stamp_) {
    dropPages();
    stamp_ = now;
    stampSeenAt_ = platform::tickCount();
    settled_ = stampsCannotRepeat(stamp_, stampSeenAt_);
  } else if (!settled_) {
    // Pages read while the stamps could still be repeated may miss a write: read again.
    dropPages();
    // Take a file written in the current tick: the first check finds it unsettled, so the pages
    // read after it serve only until the next check. If the tick has passed by then, that check
    // drops them once more and marks the file as settled, and pages read from there on are kept.
    settled_ = stampsCannotRepeat(stamp_, stampSeenAt_);
  }
}

// Reads from the kernel without using or filling the page cache. Bytes past the end of the file
// come back as zeros and are no error: 10 bytes at offset 100 of a 105-byte file are 5 bytes of
// data and 5 zeros.
void FileHandle::readDirect(char* out, size_t count, int64_t offset, std::string_view source) {
  if (fd_ < 0) raiseRuntime(52, source);
  if (offset < 0) raiseRuntime(63, source);
  size_t done = 0;
  while (done < count) {
    ssize_t r = ::pread(fd_, out + done, count - done,
                        static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      raiseRuntime(ioErrorNumber(errno), source);
    }
    // Zero means the end of the file; a short read that is not zero goes round again for the rest.
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  std::memset(out + done, 0, count - done);
}

// Returns the bytes of one page, from the cache or freshly read. The index must be below
// kMaxCachedPages, which read() sees to. The pointer holds only until the next call that can drop
// pages, so the caller copies out at once.
const char* FileHandle::page(int64_t index, std::string_view source) {
  const auto slot = static_cast<size_t>(index);
  if (slot < pages_.size() && pages_[slot]) {
    CachedPage* hit = pages_[slot];
    if (recency().newest != hit) {
      unlinkRecent(hit);
      pushNewest(hit);
    }
    return hit->bytes;
  }
  auto fresh = std::make_unique<CachedPage>();
  // The page is filled before it is linked anywhere, so a read error frees it and leaves the lists
  // and counts untouched.
  readDirect(fresh->bytes, kCachePageSize, index * static_cast<int64_t>(kCachePageSize), source);
  ++BlockCacheStats().pageReads;
  makeRoom(kCachePageSize);
  if (slot >= pages_.size()) {
    const int64_t inFile = (stamp_.size + static_cast<int64_t>(kCachePageSize) - 1) /
                           static_cast<int64_t>(kCachePageSize);
    // The table is sized for the whole file at once so that it need not grow page by page: a file
    // of two and a half pages gets 3 slots. It covers at least the wanted index, even if the file
    // is shorter. Growing it before the release below means that a failed allocation still frees
    // the page.
    pages_.resize(static_cast<size_t>(std::clamp<int64_t>(inFile, index + 1, kMaxCachedPages)),
                  nullptr);
  }
  CachedPage* p = fresh.release();
  p->owner = this;
  p->index = index;
  // This file's list is read only now because makeRoom may have dropped the page that was its
  // newest.
  p->nextOfFile = newest_;
  if (newest_) newest_->prevOfFile = p;
  newest_ = p;
  pushNewest(p);
  BlockCacheStats().bytesKept += kCachePageSize;
  pages_[slot] = p;
  return p->bytes;
}

// Fills all of the buffer or raises an error. The range is cut at page boundaries: 20 bytes that
// begin 10 before the end of a page take two rounds, 10 from each page.
void FileHandle::read(char* out, size_t count, int64_t offset, std::string_view source) {
  if (fd_ < 0) raiseRuntime(52, source);
  if (offset < 0) raiseRuntime(63, source);
  check();
  // Network file systems, and a file whose stamps could not be read: the kernel's own caching.
  if (!keepBetween_ || stamp_.size < 0 || cacheLimit() < kCachePageSize)
    return readDirect(out, count, offset, source);
  for (size_t done = 0; done < count;) {
    const int64_t at = offset + static_cast<int64_t>(done);
    if (at >= stamp_.size) {  // past the end as the file stood when checked
      std::memset(out + done, 0, count - done);
      return;
    }
    const int64_t index = at / static_cast<int64_t>(kCachePageSize);
    const size_t within = static_cast<size_t>(at % static_cast<int64_t>(kCachePageSize));
    const size_t n = std::min(count - done, kCachePageSize - within);
    // Pages this far into a file have no slot in the table, so they are read directly and not
    // kept.
    if (index >= kMaxCachedPages)
      readDirect(out + done, n, at, source);
    else
      std::memcpy(out + done, page(index, source) + within, n);
    done += n;
  }
}

// Only the outermost scope starts a new serial; a nested one shares the check already made. A
// caller that needs to notice changes must therefore not hold one scope open across its whole
// work.
ReadScope::ReadScope() {
  ScopeState& scope = scopeState();
  if (scope.depth++ == 0) ++scope.serial;
}
ReadScope::~ReadScope() { --scopeState().depth; }

// A lower limit takes effect at once: pages are dropped, oldest first, until the rest fit. Below
// one page, read() stops keeping pages altogether.
void SetBlockCacheLimitBytes(size_t bytes) {
  cacheLimit() = bytes;
  makeRoom(0);
}
size_t BlockCacheLimitBytes() { return cacheLimit(); }

void SetBlockCacheSettleMilliseconds(int milliseconds) { settleMs() = milliseconds; }

BlockCacheStatistics& BlockCacheStats() {
  static BlockCacheStatistics stats;
  return stats;
}

// Closes the handles even if someone else still shares them; a later read or write through such a
// file raises error 52.
cOpenFiles::~cOpenFiles() {
  for (const auto& f : *this)
    if (f->handle) f->handle->close();
}

std::shared_ptr<cOpenFile> cOpenFiles::Add(std::shared_ptr<FileHandle> handle,
                                           const std::string& Path, int32_t Position,
                                           const std::string& sKey) {
  auto f = std::make_shared<cOpenFile>();
  // The number is read before the handle is moved from below. A null handle is allowed and gives
  // number 0.
  f->vbFileNumber = handle ? handle->number() : 0;
  f->Path = Path;
  f->Position = Position;
  f->handle = std::move(handle);
  AddUnder(f, sKey);
  return f;
}

// Changes the caller's name in place: a name without a backslash is put under the KELLINK
// directory. A file already in the table is returned as it is, without a look at the disk.
// Failures give null and not an error, so callers must test the result.
std::shared_ptr<cOpenFile> OpenFile(std::string& fileName) {
  EngineModule& m = Module();
  if (fileName.find('\\') == std::string::npos) fileName = m.system->KELLINK() + "\\" + fileName;
  if (m.openFiles && m.openFiles->Contains(fileName)) return m.openFiles->Item(fileName);
  if (fileName.empty() || hasWildcards(fileName) || fileName.find('\0') != std::string::npos)
    return nullptr;
  if (platform::findFiles(fileName, platform::kAttrNormal).empty()) return nullptr;
  int16_t number = takeFileNumber();
  if (number == 0) return nullptr;
  bool writable = false;
  int fd = openRegular(fileName, writable);
  if (fd < 0) {
    usedNumbers().reset(static_cast<size_t>(number));
    return nullptr;
  }
  auto handle = std::make_shared<FileHandle>(fd, number, writable);
  auto file = std::make_shared<cOpenFile>();
  file->vbFileNumber = number;
  file->Path = fileName;
  file->handle = handle;
  // The table makes its own cOpenFile, so the object returned here and the one that later calls
  // find have separate Positions. They share one handle, and closing it closes both.
  if (m.openFiles) m.openFiles->Add(handle, fileName, 0, fileName);
  return file;
}

// The new handle owns the descriptor from here on and closes it when its last holder lets go. The
// file is not entered in the module's table, so OpenFile does not find it by its path.
std::shared_ptr<cOpenFile> AdoptOpenFile(int fd, const std::string& path) {
  int16_t number = takeFileNumber();
  auto file = std::make_shared<cOpenFile>();
  file->vbFileNumber = number;
  file->Path = path;
  file->handle = std::make_shared<FileHandle>(fd, number, true);
  return file;
}

void ReadAt(const cOpenFile& file, char* out, size_t count, int64_t offset,
            std::string_view source) {
  if (!file.handle) raiseRuntime(52, source);
  file.handle->read(out, count, offset, source);
}

// Unlike ReadAt, this goes past the page cache, so it sees the bytes as the kernel has them now,
// even inside a ReadScope that has already made its check.
void ReadFresh(const cOpenFile& file, char* out, size_t count, int64_t offset,
               std::string_view source) {
  if (!file.handle) raiseRuntime(52, source);
  file.handle->readDirect(out, count, offset, source);
}

// Takes no lock itself; WriteFile holds a RangeLock around it. Writing past the end makes the file
// longer.
void WriteAt(const cOpenFile& file, std::string_view data, int64_t offset,
             std::string_view source) {
  if (!file.handle || !file.handle->isOpen()) raiseRuntime(52, source);
  if (!file.handle->writable()) raiseRuntime(75, source);
  if (offset < 0) raiseRuntime(63, source);
  // Dropped before the first byte is written, so that a write that fails halfway leaves no
  // outdated page behind.
  file.handle->dropPages();
  size_t done = 0;
  while (done < data.size()) {
    ssize_t r = ::pwrite(file.handle->fd(), data.data() + done, data.size() - done,
                         static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      raiseRuntime(ioErrorNumber(errno), source);
    }
    done += static_cast<size_t>(r);
  }
}

// Asks the kernel each time and does not use the size remembered by the page cache, which may be
// as old as the last check.
int64_t FileSize(const cOpenFile& file, std::string_view source) {
  if (!file.handle || !file.handle->isOpen()) raiseRuntime(52, source);
  struct stat st {};
  if (::fstat(file.handle->fd(), &st) != 0) raiseRuntime(ioErrorNumber(errno), source);
  return static_cast<int64_t>(st.st_size);
}

void SetLockWaitMilliseconds(int milliseconds) { lockWaitMs() = milliseconds; }

// Holds a lock on a byte range until the object goes. Such locks belong to the process: they keep
// out other processes, but not a second RangeLock in this one, and releasing one of two
// overlapping locks frees the shared bytes. The file must stay open for as long as the object
// lives.
RangeLock::RangeLock(const cOpenFile& file, int64_t offset, int64_t length, std::string_view source)
    : fd_(-1), offset_(offset), length_(length) {
  if (!file.handle || !file.handle->isOpen()) raiseRuntime(52, source);
  // To fcntl a length of 0 means everything up to the end of the file, so an empty range must not
  // reach it.
  if (length <= 0) return;
  struct flock fl {};
  // A write lock needs a descriptor open for writing; a read-only file can have just a read lock.
  fl.l_type = file.handle->writable() ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  const uint32_t start = platform::tickCount();
  for (;;) {
    if (::fcntl(file.handle->fd(), F_SETLK, &fl) == 0) break;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
      // The caller goes on without a lock; fd_ is still -1, so the destructor has nothing to
      // release.
      if (errno == ENOLCK || errno == EINVAL) return;  // a file system without locks
      raiseRuntime(ioErrorNumber(errno), source);
    }
    // Tested after an attempt, so even a wait of 0 ms tries once before raising error 70.
    if (platform::tickCount() - start >= static_cast<uint32_t>(lockWaitMs()))
      raiseRuntime(70, source);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fd_ = file.handle->fd();
}

RangeLock::~RangeLock() {
  if (fd_ < 0) return;
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset_);
  fl.l_len = static_cast<off_t>(length_);
  ::fcntl(fd_, F_SETLK, &fl);
}

// With the remote switch off, orb is forced to 0 and the read is local. A local read needs a
// position of 0 or more and leaves the file's Position alone; a remote one takes a negative
// position as the current one.
std::string ReadFile(const OpenFileArg& file, int32_t bytesToRead, int64_t position, int16_t& orb) {
  if (!Module().remoteSwitch) orb = 0;
  auto f = resolve(file);
  checkOpen(f, "ReadFile");
  if (position < 0 && orb == 0) raiseRuntime(63, "ReadFile");
  if (bytesToRead < 0 || bytesToRead > kMaxTransfer) raiseRuntime(5, "ReadFile");
  if (orb != 0) return remoteRead(*f, bytesToRead, position);
  ReadScope scope;
  std::string out(static_cast<size_t>(bytesToRead), '\0');
  ReadAt(*f, out.data(), out.size(), position, "ReadFile");
  return out;
}

// A negative position writes at the file's stored Position; any other is stored there first, cut
// to the 32-bit maximum. The local write still uses the full 64-bit offset.
void WriteFile(const OpenFileArg& file, std::string_view data, int64_t position, int16_t& orb) {
  if (!Module().remoteSwitch) orb = 0;
  auto f = resolve(file);
  if (!f) raise(-10, "iwriteFile", "OpenFile parameter is undefined");
  checkOpen(f, "WriteFile");
  if (position >= 0) f->Position = static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
  if (orb != 0) return remoteWrite(*f, data);
  int64_t at = position >= 0 ? position : f->Position;
  // Covers just the bytes to be written, so others can work elsewhere in the file: 20 bytes at 552
  // lock 552 to 571. If the wait runs out, the error comes before anything is written.
  RangeLock lock(*f, at, static_cast<int64_t>(data.size()), "WriteFile");
  WriteAt(*f, data, at, "WriteFile");
}

std::string BlockReadFile(const OpenFileArg& file, int32_t blockNumber, int16_t& orb) {
  // Widened before multiplying, because block 5,000,000 starts at byte 2,560,000,000, which is
  // more than 32 signed bits hold.
  return ReadFile(file, 512, static_cast<int64_t>(blockNumber) * 512, orb);
}

void BlockWriteFile(const OpenFileArg& file, int32_t blockNumber, std::string_view record,
                    int16_t& orb) {
  WriteFile(file, record, static_cast<int64_t>(blockNumber) * 512, orb);
}

// A file that is not in the module's table is left as it is, without an error. In remote mode the
// server is told first; if it refuses, error 101 is raised and the local handle and table entry
// remain.
void CloseFile(const OpenFileArg& file) {
  auto f = resolve(file);
  if (!f) raiseRuntime(91, "CloseFile");
  EngineModule& m = Module();
  if (!m.openFiles || !m.openFiles->Contains(f->Path)) return;
  auto stored = m.openFiles->Item(f->Path);
  if (m.remoteSwitch) {
    std::string reply =
        exchange(DrbRequest(DrbOp::Close, DrbServerPath(f->Path, DrbOp::Close), 0, {}, 0),
                 kDrbStatusReplySize);
    auto status = DrbStatus(reply, kDrbStatusReplySize);
    if (!status || *status != 0) raise(101, "CloseFile", "Attempting DRB close of " + f->Path);
  }
  // Closing the shared handle, not just dropping the entry, ends the file for everyone who still
  // holds it.
  if (stored->handle) stored->handle->close();
  m.openFiles->Remove(f->Path);
}

// Gives the server's time in remote mode, so that stations agree on it, and otherwise this
// machine's local time.
EngineDate Now() {
  if (Module().remoteSwitch) {
    std::string reply = exchange(DrbRequest(DrbOp::Time, {}, 0, {}, 0), kDrbStatusReplySize);
    auto status = DrbStatus(reply, kDrbStatusReplySize);
    if (!status || *status != 0) raise(-1, "WSRead", "Error retreiving Date");
    return DrbTime(reply);
  }
  auto now = platform::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The C library counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
  return EngineDate::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

}  // namespace recordengine
