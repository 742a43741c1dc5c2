#include "recordengine/open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr int32_t kMaxTransfer = 16 * 1024 * 1024;

std::bitset<256>& usedNumbers() {
  static std::bitset<256> used;
  return used;
}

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

bool hasWildcards(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

// Opens a regular file read-write (read-only when writing is refused), without blocking.
int openRegular(std::string_view winPath, bool& writable) {
  auto host = platform::toHostPath(winPath);
  if (!host) return -1;
  writable = true;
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

std::shared_ptr<cOpenFile> resolve(const OpenFileArg& file) {
  if (auto f = std::get_if<std::shared_ptr<cOpenFile>>(&file)) return *f;
  std::string path = std::get<std::string>(file);
  return OpenFile(path);
}

void checkOpen(const std::shared_ptr<cOpenFile>& f, std::string_view source) {
  if (!f) raiseRuntime(91, source);
  if (!f->handle || !f->handle->isOpen()) raiseRuntime(52, source);
}

std::string exchange(const std::string& request, size_t replyLength) {
  DrbTransport* t = CurrentDrbTransport();
  return t ? t->exchange(request, replyLength) : std::string();
}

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

FileHandle::FileHandle(int fd, int16_t number, bool writable)
    : fd_(fd), number_(number), writable_(writable) {}
FileHandle::~FileHandle() { close(); }

void FileHandle::close() {
  fd_.reset();
  if (number_ > 0) usedNumbers().reset(static_cast<size_t>(number_));
  number_ = 0;
}

cOpenFiles::~cOpenFiles() {
  for (const auto& f : items_)
    if (f->handle) f->handle->close();
}

std::shared_ptr<cOpenFile> cOpenFiles::Add(std::shared_ptr<FileHandle> handle,
                                           const std::string& Path, int32_t Position,
                                           const std::string& sKey) {
  auto f = std::make_shared<cOpenFile>();
  f->vbFileNumber = handle ? handle->number() : 0;
  f->Path = Path;
  f->Position = Position;
  f->handle = std::move(handle);
  items_.Add(f, sKey.empty() ? std::nullopt : std::optional<std::string>(sKey));
  return f;
}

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
  if (m.openFiles) m.openFiles->Add(handle, fileName, 0, fileName);
  return file;
}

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
  if (!file.handle || !file.handle->isOpen()) raiseRuntime(52, source);
  if (offset < 0) raiseRuntime(63, source);
  size_t done = 0;
  while (done < count) {
    ssize_t r = ::pread(file.handle->fd(), out + done, count - done,
                        static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      raiseRuntime(ioErrorNumber(errno), source);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  std::memset(out + done, 0, count - done);
}

void WriteAt(const cOpenFile& file, std::string_view data, int64_t offset,
             std::string_view source) {
  if (!file.handle || !file.handle->isOpen()) raiseRuntime(52, source);
  if (!file.handle->writable()) raiseRuntime(75, source);
  if (offset < 0) raiseRuntime(63, source);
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

void SetLockWaitMilliseconds(int milliseconds) { lockWaitMs() = milliseconds; }

RangeLock::RangeLock(const cOpenFile& file, int64_t offset, int64_t length, std::string_view source)
    : fd_(-1), offset_(offset), length_(length) {
  if (!file.handle || !file.handle->isOpen()) raiseRuntime(52, source);
  if (length <= 0) return;
  struct flock fl {};
  fl.l_type = file.handle->writable() ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  const uint32_t start = platform::tickCount();
  for (;;) {
    if (::fcntl(file.handle->fd(), F_SETLK, &fl) == 0) break;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
      if (errno == ENOLCK || errno == EINVAL) return;  // a file system without locks
      raiseRuntime(ioErrorNumber(errno), source);
    }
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

std::string ReadFile(const OpenFileArg& file, int32_t bytesToRead, int64_t position, int16_t& orb) {
  if (!Module().remoteSwitch) orb = 0;
  auto f = resolve(file);
  checkOpen(f, "ReadFile");
  if (position < 0 && orb == 0) raiseRuntime(63, "ReadFile");
  if (bytesToRead < 0 || bytesToRead > kMaxTransfer) raiseRuntime(5, "ReadFile");
  if (orb != 0) return remoteRead(*f, bytesToRead, position);
  std::string out(static_cast<size_t>(bytesToRead), '\0');
  ReadAt(*f, out.data(), out.size(), position, "ReadFile");
  return out;
}

void WriteFile(const OpenFileArg& file, std::string_view data, int64_t position, int16_t& orb) {
  if (!Module().remoteSwitch) orb = 0;
  auto f = resolve(file);
  if (!f) raise(-10, "iwriteFile", "OpenFile parameter is undefined");
  checkOpen(f, "WriteFile");
  if (position >= 0) f->Position = static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
  if (orb != 0) return remoteWrite(*f, data);
  int64_t at = position >= 0 ? position : f->Position;
  RangeLock lock(*f, at, static_cast<int64_t>(data.size()), "WriteFile");
  WriteAt(*f, data, at, "WriteFile");
}

std::string BlockReadFile(const OpenFileArg& file, int32_t blockNumber, int16_t& orb) {
  return ReadFile(file, 512, static_cast<int64_t>(blockNumber) * 512, orb);
}

void BlockWriteFile(const OpenFileArg& file, int32_t blockNumber, std::string_view record,
                    int16_t& orb) {
  WriteFile(file, record, static_cast<int64_t>(blockNumber) * 512, orb);
}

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
  if (stored->handle) stored->handle->close();
  m.openFiles->Remove(f->Path);
}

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
  return EngineDate::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

std::optional<std::string> ReadWholeFile(std::string_view winPath, size_t limit) {
  if (hasWildcards(winPath)) return std::nullopt;
  auto host = platform::toHostPath(winPath);
  if (!host) return std::nullopt;
  int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < out.size()) {
    ssize_t r = ::read(fd, out.data() + done, out.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  ::close(fd);
  out.resize(done);
  return out;
}

}  // namespace recordengine
