#include "platform/files.h"

#include <ctime>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <utility>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/unique_fd.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// --- Attributes -------------------------------------------------------------------------------

bool inGroup(gid_t gid) {
  if (gid == getegid()) return true;
  gid_t groups[256];
  int n = getgroups(256, groups);
  return std::find(groups, groups + std::max(n, 0), gid) != groups + std::max(n, 0);
}

// Read-only is the absence of write permission in the permission bits that apply to this user
// (by owner, group, others). Root is judged by the same bits rather than by its override, so
// a file marked read-only reads as read-only for everybody.
bool writableByUser(const struct stat& st) {
  if (st.st_uid == geteuid()) return st.st_mode & S_IWUSR;
  if (inGroup(st.st_gid)) return st.st_mode & S_IWGRP;
  return st.st_mode & S_IWOTH;
}

// Folders never carry read-only: on Windows that bit on a folder does not mean "cannot write",
// and a read-only share would otherwise hide its folders from searches without that bit.
uint32_t attributesOf(std::string_view name, const struct stat& st, bool dotEntry) {
  uint32_t a = kAttrNormal;
  if (S_ISDIR(st.st_mode))
    a |= kAttrDirectory;
  else if (!writableByUser(st))
    a |= kAttrReadOnly;
  if (!dotEntry && !name.empty() && name[0] == '.') a |= kAttrHidden;
  return a;
}

// --- Wildcards --------------------------------------------------------------------------------

std::u32string foldedCodePoints(std::string_view s) {
  std::u32string out = utf8ToCodePoints(s);
  for (char32_t& c : out)
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return out;
}

bool wildMatch(std::u32string_view p, std::u32string_view n) {
  size_t pi = 0, ni = 0, starP = std::u32string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::u32string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

// "*" any run of characters, "?" exactly one, without regard to case. As in Windows, a pattern
// ending in ".*" also matches a name without that extension ("*.*" matches every name).
bool nameMatches(std::string_view pattern, std::string_view name) {
  std::u32string p = foldedCodePoints(pattern);
  std::u32string n = foldedCodePoints(name);
  if (wildMatch(p, n)) return true;
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, U".*") == 0)
    return wildMatch(std::u32string_view(p).substr(0, p.size() - 2), n);
  return false;
}

unsigned char foldAscii(char c) {
  auto b = static_cast<unsigned char>(c);
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

// Name order without regard to case; names that differ only in case keep a fixed order.
bool lessNoCase(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    unsigned char x = foldAscii(a[i]), y = foldAscii(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// --- Host file operations ---------------------------------------------------------------------

bool hostStat(const fs::path& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

bool isHostFile(const fs::path& p) {
  struct stat st;
  return hostStat(p, st) && !S_ISDIR(st.st_mode);
}

bool isHostFolder(const fs::path& p) {
  struct stat st;
  return hostStat(p, st) && S_ISDIR(st.st_mode);
}

// A new hidden file beside `target` (its name begins with ".", so directory searches for
// plain files do not see it); its path goes to `tempPath`.
int createTempBeside(const fs::path& target, fs::path& tempPath) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    uint64_t r = 0;
    if (getrandom(&r, sizeof r, 0) != sizeof r)
      r = (static_cast<uint64_t>(getpid()) << 32) ^ attempt;
    char name[40];
    std::snprintf(name, sizeof name, ".kel-tmp-%016llx", static_cast<unsigned long long>(r));
    tempPath = target.parent_path() / name;
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Renames `from` to `to` unless `to` exists. Filesystems without an atomic no-replace rename
// (some network mounts) fall back to a hard link, then to a check before the rename.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  struct stat st;
  if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return true;
    }
    if (errno == EEXIST) return false;
  }
  if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Writes a file whole: the content goes to a temporary file in the target's folder, is flushed
// to disk and renamed over the target, so a reader sees the old file or the new one, never a
// part. `mode` sets the permission bits (default: those of a newly created file). With
// `noReplace` an existing target is left alone and the write fails.
bool writeWhole(const fs::path& target, const std::function<bool(int)>& fill,
                std::optional<mode_t> mode, bool noReplace) {
  if (isHostFolder(target)) return false;
  fs::path temp;
  int fd = createTempBeside(target, temp);
  if (fd < 0) return false;
  bool ok = fill(fd) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok)
    ok = noReplace ? renameNoReplace(temp, target) : ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool copyHostFile(const fs::path& from, const fs::path& to, bool noReplace) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  auto fill = [in](int out) {
    char buf[65536];
    for (;;) {
      ssize_t r = ::read(in, buf, sizeof buf);
      if (r == 0) return true;
      if (r < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (!writeAll(out, std::string_view(buf, static_cast<size_t>(r)))) return false;
    }
  };
  // The copy keeps the source's permission bits, as a copy keeps the read-only attribute.
  bool ok = writeWhole(to, fill, st.st_mode & 0777, noReplace);
  ::close(in);
  return ok;
}

// Renames without replacing; a file on another host filesystem (a different mount) is copied,
// then the source deleted. When the source cannot be deleted the copy is taken back, so the
// file is in one place only.
bool moveHost(const fs::path& src, const fs::path& dst) {
  struct stat st;
  if (::lstat(src.c_str(), &st) != 0) return false;
  if (renameNoReplace(src, dst)) return true;
  if (errno != EXDEV || S_ISDIR(st.st_mode)) return false;
  if (!copyHostFile(src, dst, true)) return false;
  if (::unlink(src.c_str()) == 0) return true;
  ::unlink(dst.c_str());
  return false;
}

// The host path of an exact entry name in a folder named by a Windows path.
std::optional<fs::path> hostEntry(std::string_view folder, std::string_view name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return std::nullopt;
  auto dir = toHostPath(folder);
  if (!dir) return std::nullopt;
  return *dir / std::string(name);
}

EntryInfo hostEntryInfo(const std::optional<fs::path>& p) {
  EntryInfo info;
  struct stat st;
  if (!p || ::lstat(p->c_str(), &st) != 0) return info;
  info.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  info.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  if (S_ISREG(st.st_mode)) {
    info.kind = EntryKind::kRegular;
    info.size = static_cast<uint64_t>(st.st_size);
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = EntryKind::kFolder;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = EntryKind::kLink;
  } else {
    info.kind = EntryKind::kOther;
  }
  return info;
}

}  // namespace

std::vector<FoundEntry> findFiles(std::string_view pattern, uint32_t mask) {
  std::string norm = normalizeWindowsPath(pattern);
  if (norm.empty()) return {};
  std::string folder = norm, name = "*";
  if (norm.back() != '\\') {
    size_t cut = norm.rfind('\\');
    folder = norm.substr(0, cut + 1);
    name = norm.substr(cut + 1);
  }
  auto dir = toHostPath(folder);
  if (!dir || !isHostFolder(*dir)) return {};

  constexpr uint32_t kFiltered = kAttrHidden | kAttrSystem | kAttrDirectory;
  std::vector<FoundEntry> dots, found;
  auto consider = [&](const std::string& entry, const fs::path& host, bool dotEntry,
                      std::vector<FoundEntry>& into) {
    if (!nameMatches(name, entry)) return;
    struct stat st;
    if (!hostStat(host, st)) return;  // a dangling link is not an entry
    uint32_t attrs = attributesOf(entry, st, dotEntry);
    if (attrs & kFiltered & ~mask) return;
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    into.push_back({entry, attrs, size});
  };
  consider(".", *dir, true, dots);
  consider("..", *dir / "..", true, dots);

  std::error_code ec;
  for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    consider(entry, it->path(), false, found);
  }
  std::sort(found.begin(), found.end(),
            [](const FoundEntry& a, const FoundEntry& b) { return lessNoCase(a.name, b.name); });
  dots.insert(dots.end(), found.begin(), found.end());
  return dots;
}

bool fileExists(std::string_view winPath) {
  auto p = toHostPath(winPath);
  return p && isHostFile(*p);
}

bool folderExists(std::string_view winPath) {
  auto p = toHostPath(winPath);
  return p && isHostFolder(*p);
}

bool createFolder(std::string_view winPath) {
  auto p = toHostPath(winPath);
  return p && createHostFolders(*p);
}

bool copyFile(std::string_view from, std::string_view to, bool failIfExists) {
  auto src = toHostPath(from);
  auto dst = toHostPath(to);
  if (!src || !dst) return false;
  return copyHostFile(*src, *dst, failIfExists);
}

bool moveFile(std::string_view from, std::string_view to) {
  auto src = toHostPath(from);
  auto dst = toHostPath(to);
  return src && dst && moveHost(*src, *dst);
}

bool moveFileReplacing(std::string_view from, std::string_view to) {
  auto src = toHostPath(from);
  auto dst = toHostPath(to);
  return src && dst && ::rename(src->c_str(), dst->c_str()) == 0;
}

bool deleteFile(std::string_view winPath) {
  auto p = toHostPath(winPath);
  return p && isHostFile(*p) && ::unlink(p->c_str()) == 0;
}

ReadResult readHostFile(const fs::path& hostPath, const ReadLimits& limits) {
  ReadResult result;
  int flags =
      O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (limits.followFinalLink ? 0 : O_NOFOLLOW);
  int fd = ::open(hostPath.c_str(), flags);
  if (fd < 0) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR: result.status = ReadStatus::kMissing; break;
      case EACCES:
      case EPERM: result.status = ReadStatus::kAccessDenied; break;
      case ELOOP: result.status = ReadStatus::kNotRegular; break;  // a final link, refused
      default: result.status = ReadStatus::kFailed; break;
    }
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    result.status = ReadStatus::kNotRegular;
    return result;
  }
  if (static_cast<uint64_t>(st.st_size) > limits.maxBytes) {
    ::close(fd);
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  result.bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r == 0) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      result.bytes.clear();
      result.status = ReadStatus::kFailed;
      return result;
    }
    // A file that grows while it is read is held to the same limit.
    if (result.bytes.size() + static_cast<size_t>(r) > limits.maxBytes) {
      ::close(fd);
      result.bytes = std::string();
      result.status = ReadStatus::kTooLarge;
      return result;
    }
    result.bytes.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  result.status = ReadStatus::kOk;
  return result;
}

ReadResult readFile(std::string_view winPath, const ReadLimits& limits) {
  auto p = toHostPath(winPath);
  if (!p) return ReadResult{ReadStatus::kMissing, {}};
  return readHostFile(*p, limits);
}

std::string readFailureText(std::string_view winPath, ReadStatus status, const ReadLimits& limits) {
  switch (status) {
    case ReadStatus::kOk: return "was read";
    case ReadStatus::kMissing: return "is missing";
    case ReadStatus::kAccessDenied: return "cannot be opened: permission denied";
    case ReadStatus::kNotRegular: {
      const EntryKind kind = entryInfo(winPath).kind;
      if (kind == EntryKind::kRegular || kind == EntryKind::kMissing) break;
      return std::string("is ") + entryKindText(kind) + ", not a file";
    }
    case ReadStatus::kTooLarge: {
      const uint64_t mb = limits.maxBytes >> 20;
      return "is larger than " + (mb > 0 && (mb << 20) == limits.maxBytes
                                      ? std::to_string(mb) + " MB"
                                      : std::to_string(limits.maxBytes) + " bytes");
    }
    case ReadStatus::kFailed: break;
  }
  return "could not be read";
}

std::vector<std::string> splitTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(ansiToUtf8(line));
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  return lines;
}

std::optional<std::vector<std::string>> readTextLines(std::string_view winPath,
                                                      const ReadLimits& limits) {
  auto bytes = readFileBytes(winPath, limits);
  if (!bytes) return std::nullopt;
  return splitTextLines(*bytes);
}

bool writeTextLines(std::string_view winPath, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    bytes += utf8ToAnsi(line);
    bytes += "\r\n";
  }
  return writeFileBytes(winPath, bytes);
}

std::optional<std::string> readFileBytes(std::string_view winPath, const ReadLimits& limits) {
  ReadResult r = readFile(winPath, limits);
  if (!r.ok()) return std::nullopt;
  return std::move(r.bytes);
}

bool writeFileBytes(std::string_view winPath, std::string_view bytes) {
  auto p = toHostPath(winPath);
  if (!p) return false;
  // Replacing a file keeps its permission bits; a new file gets the usual ones.
  std::optional<mode_t> mode;
  struct stat st;
  if (hostStat(*p, st)) mode = st.st_mode & 0777;
  return writeWhole(
      *p, [bytes](int fd) { return writeAll(fd, bytes); }, mode, false);
}

bool appendFileBytes(std::string_view winPath, std::string_view bytes) {
  auto p = toHostPath(winPath);
  if (!p) return false;
  int fd =
      ::open(p->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && writeAll(fd, bytes);
  ok = ::close(fd) == 0 && ok;
  return ok;
}

EntryInfo entryInfo(std::string_view winPath) { return hostEntryInfo(toHostPath(winPath)); }

const char* entryKindText(EntryKind kind) {
  switch (kind) {
    case EntryKind::kMissing: return "missing";
    case EntryKind::kRegular: return "a file";
    case EntryKind::kFolder: return "a folder";
    case EntryKind::kLink: return "a symbolic link";
    case EntryKind::kOther: return "a FIFO, device or socket";
  }
  return "missing";
}

EntryInfo entryInfoIn(std::string_view folder, std::string_view name) {
  return hostEntryInfo(hostEntry(folder, name));
}

std::vector<std::string> entryNamesIn(std::string_view folder) {
  std::vector<std::string> names;
  auto dir = toHostPath(folder);
  if (!dir) return names;
  std::error_code ec;
  for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

bool moveEntryIn(std::string_view fromFolder, std::string_view name, std::string_view toFolder,
                 std::string_view toName, bool replace) {
  auto src = hostEntry(fromFolder, name);
  auto dst = hostEntry(toFolder, toName);
  if (!src || !dst) return false;
  return replace ? ::rename(src->c_str(), dst->c_str()) == 0 : moveHost(*src, *dst);
}

bool FileStamp::settled() const {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  constexpr int64_t kSecondNs = 1000000000;
  return modifiedNs < nowNs - kSecondNs && changedNs < nowNs - kSecondNs;
}

std::optional<FileStamp> fileStamp(const fs::path& hostPath) { return fileStamp(hostPath.c_str()); }

std::optional<FileStamp> fileStamp(const char* hostPath) {
  struct stat st;
  if (::stat(hostPath, &st) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

FileLock FileLock::tryLock(std::string_view winPath) {
  FileLock lock;
  auto p = toHostPath(winPath);
  if (!p) return lock;
  UniqueFd fd(::open(p->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
    return lock;
  lock.fd_ = std::move(fd);
  return lock;
}

}  // namespace platform
