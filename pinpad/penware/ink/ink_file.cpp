/*
 * Wraps POSIX descriptors in a heap-allocated handle for regular files, whose names are first
 * translated to host paths. A handle comes from PwFileOpen, serves the calls that follow and is
 * freed by PwFileClose. The byte and string writers go through PwFileWrite, and reads, writes and
 * seeks share the one file position kept by the kernel.
 */
#include "pinpad/penware/ink/ink_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace penware {

struct PwFile {
  int fd = -1;
};

PwFile* PwFileOpen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  auto host = platform::toHostPath(name);
  if (!host) return nullptr;
  const bool reading = mode[0] == 'r';
  // Non-blocking mode keeps open from waiting on a FIFO with no peer, before the type check below
  // can turn it away.
  const int flags =
      O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (reading ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC));
  int fd = ::open(host->c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Tested on the descriptor, not the name, so the file checked is the file opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  PwFile* file = new (std::nothrow) PwFile;
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  file->fd = fd;
  return file;
}

int PwFileClose(PwFile* file) {
  if (!file) return -1;
  int rc = ::close(file->fd);
  delete file;
  return rc == 0 ? 0 : -1;
}

size_t PwFileWrite(PwFile* file, const void* data, size_t size, size_t count) {
  if (!file || (!data && size && count)) return 0;
  // Refuses a product that would wrap in size_t and move fewer bytes than asked.
  if (count && size > SIZE_MAX / count) return 0;
  const size_t total = size * count;
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < total) {
    ssize_t n = ::write(file->fd, p + done, total - done);
    // An interrupted call is repeated from the same offset; an error or a zero result ends the
    // loop with a short count.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t PwFileRead(PwFile* file, void* data, size_t size, size_t count) {
  if (!file || (!data && size && count)) return 0;
  if (count && size > SIZE_MAX / count) return 0;
  const size_t total = size * count;
  char* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < total) {
    ssize_t n = ::read(file->fd, p + done, total - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file, so a short count can mean that or an error.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

int PwFileSeek(PwFile* file, int64_t offset, int origin) {
  if (!file) return 1;
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  return ::lseek(file->fd, static_cast<off_t>(offset), whence) < 0 ? 1 : 0;
}

int64_t PwFileTell(PwFile* file) {
  if (!file) return -1;
  return static_cast<int64_t>(::lseek(file->fd, 0, SEEK_CUR));
}

size_t PwFilePutByte(int byte, PwFile* file) {
  const unsigned char b = static_cast<unsigned char>(byte);
  return PwFileWrite(file, &b, 1, 1);
}

size_t PwFilePutString(const char* text, PwFile* file) {
  if (!text) return 0;
  return PwFileWrite(file, text, 1, std::strlen(text));
}

}  // namespace penware
