/*
 * Keeps a Windows-style registry in two text files, one for the user and one for the machine, and
 * offers it through the Reg* calls and a few simpler helpers. No tree stays in memory between
 * calls: each call turns its handle into a hive and a key path, loads that hive and looks the path
 * up. Readers take no lock, because a hive is replaced by a rename. Writers pass a change to
 * modifyHive, which locks, loads, applies and saves. Names and texts are ANSI in the hive and
 * UTF-8 at the interface, so sizes are counted after conversion.
 */
#include "platform/registry.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/hive_text.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/unique_fd.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

using hive::createKey;
using hive::findKey;
using hive::hasControlChar;
using hive::Hive;
using hive::isStringType;
using hive::Key;
using hive::KeyPath;
using hive::kMaxHiveBytes;
using hive::kMaxKeyDepth;
using hive::parseHive;
using hive::serializeHive;
using hive::Value;

// A sub-key path given to the API (UTF-8): nothing when it is malformed.
std::optional<KeyPath> parseSubKey(const char* subKey) {
  KeyPath out;
  // A null or empty path is well formed and means the key itself: the caller gets a path without
  // components, not a failure.
  if (!subKey || !*subKey) return out;
  // Components are kept in the hive's own encoding, ready for lookup. `Software\Kel\` gives
  // "Software" and "Kel"; a leading or doubled backslash is malformed.
  std::string a = utf8ToAnsi(subKey);
  if (a[0] == '\\') return std::nullopt;
  size_t start = 0;
  while (start < a.size()) {
    size_t end = a.find('\\', start);
    if (end == std::string::npos) end = a.size();
    if (end == start) return std::nullopt;  // "a\\b"
    out.push_back(a.substr(start, end - start));
    start = end + 1;  // a single trailing "\" is allowed
  }
  return out;
}

// ---- Hive files --------------------------------------------------------------------------

// The hive's file as text (every exchange stamps the machine hive: no path object for it).
std::string hiveFile(Hive hive) {
  std::string file = prefixText();
  if (file.back() != '/') file += '/';
  return file + (hive == Hive::User ? "user.reg" : "system.reg");
}
fs::path hivePath(Hive hive) { return hiveFile(hive); }

// Only a refusal of rights or a read-only file system counts as access denied; the rest, a full
// disk for example, is reported as a write fault.
LONG statusOfErrno(int e) {
  return (e == EACCES || e == EPERM || e == EROFS) ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
}

// Says on standard error, once per file and process, that a hive or lock file is a symbolic
// link and so is neither read nor written: a link would let whoever can write its target (or
// create the file it dangles to) supply or receive the hive. The call itself fails with its
// status.
void reportLinkRefused(const std::string& file) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  if (!reported.insert(file).second) return;
  std::cerr << programName() << ": the registry file " << file
            << " is a symbolic link; it is not followed, read or replaced" << std::endl;
}

// lstat looks at the link itself, not at its target. A file that cannot be examined counts as no
// link, so the caller then fails without the message about links.
bool isLink(const std::string& file) {
  struct stat st;
  return ::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Reads a hive file: only a regular file (opened without blocking, so a FIFO put in its place
// never hangs a registry call, and without following a link) of at most kMaxHiveBytes. No file
// is an empty hive; anything else that cannot be read is a damaged hive, which no write
// replaces.
LONG loadHive(Hive hive, Key& root) {
  const std::string path = hiveFile(hive);
  ReadResult file = readHostFile(path, ReadLimits{kMaxHiveBytes, false});
  switch (file.status) {
    case ReadStatus::kOk: break;
    // `root` stays as the caller made it, empty. Success is 0, which is why callers can write `if
    // (LONG st = loadHive(...)) return st;`.
    case ReadStatus::kMissing: return ERROR_SUCCESS;
    case ReadStatus::kAccessDenied: return ERROR_ACCESS_DENIED;
    case ReadStatus::kNotRegular:
      if (isLink(path)) reportLinkRefused(path);
      return ERROR_BADDB;
    default: return ERROR_BADDB;
  }
  return parseHive(file.bytes, hive, root) ? ERROR_SUCCESS : ERROR_BADDB;
}

// Writes the hive whole to a temporary file beside it and renames that over it, so a reader
// sees the old or the new hive, never a part.
LONG saveHive(Hive hive, const Key& root) {
  fs::path path = hivePath(hive);
  std::optional<std::string> text = serializeHive(hive, root);
  if (!text) return ERROR_WRITE_FAULT;  // it could not be read back
  // A new hive is the owner's alone; a hive that is there keeps its mode. The hive was read
  // just before, under the lock, so it is a regular file or none (lstat: a link never lends
  // its target's mode).
  mode_t mode = 0600;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;

  // The temporary file lies in the hive's own folder because a rename is atomic only within one
  // file system. mkostemp replaces the X's in place, so `tmp` afterwards holds the real name.
  std::string tmp = path.string() + ".XXXXXX";
  UniqueFd fd(::mkostemp(tmp.data(), O_CLOEXEC));
  if (!fd.valid()) return statusOfErrno(errno);
  // The order matters: contents and mode are complete and flushed to disk before the rename makes
  // them visible. The chain stops at the first failing step, so errno belongs to that step.
  bool ok = writeAll(fd.get(), *text) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
  int err = errno;
  // The descriptor is closed in every case, since close() is called before `ok` is looked at. A
  // failing close can be the first news of a lost write, so it prevents the rename, but it does
  // not replace an earlier error.
  if (!fd.close() && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  // On failure the old hive is still in place under its name; only the temporary file has to go.
  if (!ok) {
    ::unlink(tmp.c_str());
    return statusOfErrno(err);
  }
  return ERROR_SUCCESS;
}

// Takes an exclusive flock on "<hive>.lock", held until `lock` closes. A lock file that is a
// link (even one that dangles) is refused, never followed to create or open its target.
LONG lockHive(Hive hive, UniqueFd& lock) {
  fs::path path = hivePath(hive);
  createHostFolders(path.parent_path());
  // The lock needs a file of its own: saveHive replaces the hive by a rename, so a lock on the
  // hive would stay with the old file while the next process locked the new one. The lock file is
  // left in place after use.
  const std::string lockFile = path.string() + ".lock";
  int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                  hive == Hive::User ? 0600 : 0644);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) reportLinkRefused(lockFile);
    return statusOfErrno(err);
  }
  // The caller's object owns the descriptor before the wait for the lock begins, so it is closed
  // on the error return below too.
  lock.reset(fd);
  // Blocks until the present holder lets go; a signal that interrupts the wait only starts it
  // again.
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return ERROR_WRITE_FAULT;
  }
  return ERROR_SUCCESS;
}

std::atomic<bool> g_machineReadOnly{false};

// Either switch is enough: clearing the process's own flag does not lift a read-only state set by
// the environment, where only the exact text "1" counts.
bool machineReadOnly() {
  if (g_machineReadOnly.load()) return true;
  const char* env = std::getenv("KEL_HKLM_READONLY");
  return env && std::string_view(env) == "1";
}

// A change to one hive: sets `changed` when it altered the hive.
using Change = std::function<LONG(Key& root, bool& changed)>;

// Applies a change under the hive's lock to the hive as it is now on disk, and writes it back
// when it changed, so changes of concurrent processes are never lost. A change to a read-only
// HKEY_LOCAL_MACHINE is refused.
LONG modifyHive(Hive hive, const Change& change) {
  // The change is tried on a private copy, without the lock, and the copy is thrown away. A call
  // that would alter nothing thus keeps its own status: deleting a value that does not exist still
  // gives ERROR_FILE_NOT_FOUND, while a real change becomes ERROR_ACCESS_DENIED.
  if (hive == Hive::Machine && machineReadOnly()) {
    Key root;
    if (LONG st = loadHive(hive, root)) return st;
    bool changed = false;
    LONG r = change(root, changed);
    return changed ? ERROR_ACCESS_DENIED : r;
  }
  // Held until this function returns, so loading, changing and saving are one step for other
  // writers. A change must not call modifyHive for the same hive: the second flock, on a
  // descriptor of its own, would wait for this one for ever.
  UniqueFd lock;
  if (LONG st = lockHive(hive, lock)) return st;
  Key root;
  if (LONG st = loadHive(hive, root)) return st;
  bool changed = false;
  LONG r = change(root, changed);
  // A change that fails is not saved, even if it had already altered the loaded tree.
  if (r == ERROR_SUCCESS && changed) r = saveHive(hive, root);
  return r;
}

// ---- Handles -----------------------------------------------------------------------------

struct Target {
  // A handle stands for a path, not for a pointer into a loaded tree. The path is looked up anew
  // in every call, which is how a key deleted in the meantime, even by another process, is noticed
  // as ERROR_KEY_DELETED.
  Hive hive;
  KeyPath path;
  // The rights asked for at opening. Setting, deleting or restoring values needs KEY_SET_VALUE,
  // and RegCreateKeyExA with a sub-key path needs KEY_CREATE_SUB_KEY.
  REGSAM sam;
  bool predefined;  // a root: always there, even before anything is stored below it
};

// Guards the table and the counter below it.
std::mutex g_handlesMutex;
std::unordered_map<uintptr_t, Target> g_handles;
// Numbers only go up, so a handle that was closed is not handed out again and a stale one is found
// to be invalid.
uintptr_t g_nextHandle = 0x1000;

HKEY newHandle(Target t) {
  std::lock_guard lock(g_handlesMutex);
  uintptr_t id = g_nextHandle;
  g_nextHandle += 4;
  g_handles.emplace(id, std::move(t));
  return reinterpret_cast<HKEY>(id);
}

// The predefined roots are answered without the table, and HKEY_CLASSES_ROOT is simply a path in
// the machine hive. Other handles give a copy of their entry, so the caller can go on working
// after the mutex is released, even if another thread closes the handle.
std::optional<Target> resolve(HKEY key) {
  if (key == HKEY_CURRENT_USER) return Target{Hive::User, {}, KEY_ALL_ACCESS, true};
  if (key == HKEY_LOCAL_MACHINE) return Target{Hive::Machine, {}, KEY_ALL_ACCESS, true};
  if (key == HKEY_CLASSES_ROOT)
    return Target{Hive::Machine, {"Software", "Classes"}, KEY_ALL_ACCESS, true};
  std::lock_guard lock(g_handlesMutex);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(key));
  if (it == g_handles.end()) return std::nullopt;
  return it->second;
}

bool isPredefinedHandle(HKEY key) {
  return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT;
}

// The key a target names, for reading; a predefined root that holds nothing yet reads as an
// empty key. Nothing when the key was deleted.
Key* keyForRead(Key& root, const Target& t, Key& emptyKey) {
  // The result points into `root` or to `emptyKey`, so both must outlive its use.
  if (Key* k = findKey(root, t.path)) return k;
  return t.predefined ? &emptyKey : nullptr;
}

// The key a target names, for writing: a predefined root is created when missing.
Key* keyForWrite(Key& root, const Target& t, bool& changed) {
  if (Key* k = findKey(root, t.path)) return k;
  // createKey reports through `changed` whether it added anything, so a root made here is saved
  // with the change that needed it.
  return t.predefined ? &createKey(root, t.path, changed) : nullptr;
}

// The key `comps` below `base`, with the stored names appended to `names`.
Key* descend(Key* base, const KeyPath& comps, KeyPath& names) {
  Key* k = base;
  for (const std::string& c : comps) {
    k = k->child(c);
    if (!k) return nullptr;
    // The stored spelling is recorded, not the caller's. When a later component is missing,
    // `names` keeps the part found so far.
    names.push_back(k->name);
  }
  return k;
}

std::optional<Value> readValue(HKEY root, std::string_view path, std::string_view name) {
  auto t = resolve(root);
  auto comps = parseSubKey(std::string(path).c_str());
  if (!t || !comps) return std::nullopt;
  Key hiveRoot, empty;
  if (loadHive(t->hive, hiveRoot)) return std::nullopt;
  Key* base = keyForRead(hiveRoot, *t, empty);
  KeyPath names;
  Key* k = base ? descend(base, *comps, names) : nullptr;
  if (!k) return std::nullopt;
  Value* v = k->findValue(utf8ToAnsi(name));
  if (!v) return std::nullopt;
  // A copy, because the loaded tree ends with this function.
  return *v;
}

// The key at `path` below `root`, loaded into `hiveRoot`.
Key* loadKey(HKEY root, std::string_view path, Key& hiveRoot, Key& empty) {
  // The caller supplies both keys because the returned pointer leads into one of them. A bad path,
  // a damaged hive and a missing key all give null.
  auto t = resolve(root);
  auto comps = parseSubKey(std::string(path).c_str());
  if (!t || !comps) return nullptr;
  if (loadHive(t->hive, hiveRoot)) return nullptr;
  Key* base = keyForRead(hiveRoot, *t, empty);
  KeyPath names;
  return base ? descend(base, *comps, names) : nullptr;
}

constexpr std::string_view kVbSettingsKey = "Software\\VB and VBA Program Settings\\";

}  // namespace

// A code that is not listed gives an empty text, so the caller has to supply its own wording for
// it.
std::string systemErrorText(LONG code) {
  switch (code) {
    case 0: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case 8: return "Not enough memory resources are available to process this command.";
    case 13: return "The data is invalid.";
    case ERROR_WRITE_FAULT: return "The system cannot write to the specified device.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_BAD_PATHNAME: return "The specified path is invalid.";
    case ERROR_MORE_DATA: return "More data is available.";
    case 259: return "No more data is available.";
    case ERROR_BADDB: return "The configuration registry database is corrupt.";
    case ERROR_KEY_DELETED:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case 122: return "The data area passed to a system call is too small.";
    case ERROR_PROC_NOT_FOUND: return "The specified procedure could not be found.";
    case 1812: return "The specified image file did not contain a resource section.";
    case 1813: return "The specified resource type cannot be found in the image file.";
    default: return {};
  }
}

void setMachineHiveReadOnly(bool readOnly) { g_machineReadOnly.store(readOnly); }

}  // namespace platform

using platform::Hive;
using platform::Key;
using platform::KeyPath;
using platform::Target;

// The result is cleared before anything else can fail, so a failed call leaves null and not an old
// handle. Opening reads the hive without the lock and does not check `sam` against anything; it is
// only stored for later calls.
LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD, REGSAM sam, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto t = platform::resolve(parent);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  if (!comps) return ERROR_BAD_PATHNAME;
  Key root, empty;
  if (LONG st = platform::loadHive(t->hive, root)) return st;
  Key* base = platform::keyForRead(root, *t, empty);
  if (!base) return ERROR_KEY_DELETED;
  // Only an empty sub-key path passes on the root's privilege of existing without being stored; a
  // handle to a key below a root can lose its key.
  Target out{t->hive, t->path, sam, t->predefined && comps->empty()};
  if (!platform::descend(base, *comps, out.path)) return ERROR_FILE_NOT_FOUND;
  *result = platform::newHandle(std::move(out));
  return ERROR_SUCCESS;
}

// Works in two passes: a lookup without the lock for the common case of a key that exists, then a
// creation under the lock. The second pass walks the path again from the start, because another
// process may have made some or all of the keys in between.
LONG RegCreateKeyExA(HKEY parent, const char* subKey, DWORD, char*, DWORD, REGSAM sam, void*,
                     HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto t = platform::resolve(parent);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  if (!comps) return ERROR_BAD_PATHNAME;
  for (const std::string& c : *comps)
    if (platform::hasControlChar(c)) return ERROR_INVALID_PARAMETER;
  // The right is needed for any sub-key path, even one that turns out to exist; an empty path only
  // reopens the key itself.
  if (!comps->empty() && !(t->sam & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
  // Deeper keys would make the hive one that is refused as damaged.
  if (t->path.size() + comps->size() > platform::kMaxKeyDepth) return ERROR_INVALID_PARAMETER;

  Target out{t->hive, t->path, sam, t->predefined && comps->empty()};
  DWORD disp = REG_OPENED_EXISTING_KEY;
  // An existing key is opened without taking the lock.
  {
    Key root, empty;
    if (LONG st = platform::loadHive(t->hive, root)) return st;
    Key* base = platform::keyForRead(root, *t, empty);
    if (!base) return ERROR_KEY_DELETED;
    KeyPath names = t->path;
    if (platform::descend(base, *comps, names)) {
      out.path = std::move(names);
      *result = platform::newHandle(std::move(out));
      if (disposition) *disposition = disp;
      return ERROR_SUCCESS;
    }
  }
  LONG st = platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    Key* k = platform::keyForWrite(root, *t, changed);
    if (!k) return ERROR_KEY_DELETED;
    // The path is built up again from the parent's, one stored name per level, so the new handle
    // carries the hive's spelling.
    out.path = t->path;
    for (const std::string& c : *comps) {
      bool created = false;
      k = &k->childOrCreate(c, created);
      // One new level is enough to report the key as created. If every level is there by now,
      // `changed` stays false for them and the disposition remains "opened".
      if (created) {
        changed = true;
        disp = REG_CREATED_NEW_KEY;
      }
      out.path.push_back(k->name);
    }
    return ERROR_SUCCESS;
  });
  if (st != ERROR_SUCCESS) return st;
  *result = platform::newHandle(std::move(out));
  if (disposition) *disposition = disp;
  return ERROR_SUCCESS;
}

// Closing a predefined root does nothing and succeeds. Another handle is removed from the table,
// so closing it a second time gives ERROR_INVALID_HANDLE. The hive files are not touched.
LONG RegCloseKey(HKEY key) {
  if (platform::isPredefinedHandle(key)) return ERROR_SUCCESS;
  std::lock_guard lock(platform::g_handlesMutex);
  return platform::g_handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS
                                                                     : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, uint8_t* data, DWORD* size) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Key root, empty;
  if (LONG st = platform::loadHive(t->hive, root)) return st;
  Key* k = platform::keyForRead(root, *t, empty);
  if (!k) return ERROR_KEY_DELETED;
  // A null name means the key's default value, which is stored under the empty name.
  platform::Value* v = k->findValue(platform::utf8ToAnsi(name ? name : ""));
  if (!v) return ERROR_FILE_NOT_FOUND;
  // The size that counts is that of the converted text: "Caf\xe9" with its NUL is 5 bytes in the
  // hive but needs 6 in UTF-8.
  std::string bytes = platform::isStringType(v->type) ? platform::ansiToUtf8(v->data) : v->data;
  auto needed = static_cast<DWORD>(bytes.size());
  // The type is given even when the data does not fit, and a null `data` only asks for the type
  // and size.
  if (type) *type = v->type;
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  *size = needed;
  return ERROR_SUCCESS;
}

// All arguments are checked and converted before modifyHive, so a bad call neither waits for the
// lock nor reads the hive.
LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const uint8_t* data,
                    DWORD size) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  if (!(t->sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string valueName = platform::utf8ToAnsi(name ? name : "");
  if (platform::hasControlChar(valueName)) return ERROR_INVALID_PARAMETER;
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  std::string raw;
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    std::string_view text =
        data ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
    // The text ends at its first NUL, or at `size` when there is none, and exactly one NUL is
    // added below: "abc\0xyz" is stored as the 4 bytes "abc\0".
    text = text.substr(0, text.find('\0'));
    raw = platform::utf8ToAnsi(text) + '\0';
  } else if (type == REG_DWORD) {
    // The four bytes are kept in the caller's order, which regWriteDword and regReadDword take as
    // lowest byte first.
    if (size != 4) return ERROR_INVALID_PARAMETER;
    raw.assign(reinterpret_cast<const char*>(data), 4);
  } else if (type == REG_BINARY || type == REG_NONE) {
    if (size > 0) raw.assign(reinterpret_cast<const char*>(data), size);
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  return platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    Key* k = platform::keyForWrite(root, *t, changed);
    if (!k) return ERROR_KEY_DELETED;
    k->setValue(valueName, type, raw);
    // Set without comparing, so writing the same value again still rewrites the hive.
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY key, const char* name) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  if (!(t->sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string valueName = platform::utf8ToAnsi(name ? name : "");
  return platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    // The reading lookup is used on purpose: a predefined root that is not stored stands in as
    // this empty key, and the deletion then finds nothing instead of creating the root.
    Key empty;
    Key* k = platform::keyForRead(root, *t, empty);
    if (!k) return ERROR_KEY_DELETED;
    if (!k->deleteValue(valueName)) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

namespace {

// Removes the key at `path` (below the hive root); `leafOnly` refuses a key with sub-keys.
LONG removeKey(Key& root, const KeyPath& path, bool leafOnly, bool& changed) {
  // An empty path is the root of the hive, which has no parent to be removed from; `end() - 1`
  // below also relies on this check.
  if (path.empty()) return ERROR_ACCESS_DENIED;
  KeyPath parentPath(path.begin(), path.end() - 1);
  Key* parent = platform::findKey(root, parentPath);
  Key* target = parent ? parent->child(path.back()) : nullptr;
  if (!target) return ERROR_FILE_NOT_FOUND;
  // RegDeleteKeyA passes true and so refuses a key that still has sub-keys; RegDeleteTreeA passes
  // false and removes it with everything below.
  if (leafOnly && !target->children.empty()) return ERROR_ACCESS_DENIED;
  parent->removeChild(path.back());
  changed = true;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
  // Null is refused, but an empty text is accepted and deletes the key that the handle itself
  // names, unless that is a predefined root.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  if (!comps) return ERROR_BAD_PATHNAME;
  if (comps->empty() && t->predefined) return ERROR_ACCESS_DENIED;
  return platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    // The handle's own key is looked up first, to tell a handle whose key is gone from a sub-key
    // that is merely missing.
    if (!platform::findKey(root, t->path))
      return t->predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    KeyPath path = t->path;
    path.insert(path.end(), comps->begin(), comps->end());
    return removeKey(root, path, true, changed);
  });
}

// With a null or empty sub-key the key is emptied but stays; with a path, that sub-key goes
// together with its tree.
LONG RegDeleteTreeA(HKEY key, const char* subKey) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  if (!comps) return ERROR_BAD_PATHNAME;
  return platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    Key* k = platform::findKey(root, t->path);
    if (!k) {
      if (!t->predefined) return ERROR_KEY_DELETED;
      return comps->empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }
    if (comps->empty()) {
      // Must be asked before clear(). A key that is already empty causes no save, and so succeeds
      // even in a read-only machine hive.
      if (!k->values.empty() || !k->children.empty()) changed = true;
      k->clear();
      return ERROR_SUCCESS;
    }
    KeyPath path = t->path;
    path.insert(path.end(), comps->begin(), comps->end());
    return removeKey(root, path, false, changed);
  });
}

namespace platform {
namespace {

// The hive file's last change as a file time; zero while there is no file.
FILETIME hiveWriteTime(Hive hive) {
  FILETIME out;
  std::optional<FileStamp> stamp = fileStamp(hiveFile(hive).c_str());
  if (!stamp || stamp->modifiedNs <= 0) return out;
  constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
  // A file time counts steps of 100 ns from the year 1601, and the constant is the distance to
  // 1970. One second after 1970 is 1000000000 ns, or 10000000 steps, which gives
  // 116444736010000000.
  uint64_t t = static_cast<uint64_t>(stamp->modifiedNs) / 100 + kUnixEpochAsFileTime;
  out.dwLowDateTime = static_cast<DWORD>(t);
  out.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return out;
}

// Copies a name into a caller's buffer of *size bytes; *size becomes its length.
LONG copyName(const std::string& name, char* buffer, DWORD* size) {
  if (!buffer || !size) return ERROR_INVALID_PARAMETER;
  // On entry the size includes the NUL, on success it does not. "Kel" with a size of 3 is refused
  // and asks for 4; with 4 it is copied and the size becomes 3.
  if (*size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// The data of a value as the API hands it out (texts in UTF-8).
std::string apiData(const Value& v) { return isStringType(v.type) ? ansiToUtf8(v.data) : v.data; }

// The values of a key that are values (not lines kept from the file).
std::vector<const Value*> realValues(const Key& k) {
  // The pointers lead into `k` and hold only as long as its values are not changed.
  std::vector<const Value*> out;
  for (const Value& v : k.values)
    if (!v.raw) out.push_back(&v);
  return out;
}

// How many levels of keys lie below `k`, counted without recursion.
size_t keyTreeDepth(const Key& k) {
  size_t deepest = 0;
  // An explicit stack, so deep nesting costs heap and not call stack. A key without sub-keys
  // counts 0; one with `A\B` below it counts 2.
  std::vector<std::pair<const Key*, size_t>> pending{{&k, 0}};
  while (!pending.empty()) {
    auto [key, depth] = pending.back();
    pending.pop_back();
    if (depth > deepest) deepest = depth;
    for (const auto& [folded, child] : key->children) pending.push_back({child.get(), depth + 1});
  }
  return deepest;
}

// Moves the values and sub-keys of `from` into `into`, which is empty.
void adoptKeyContents(Key& into, Key& from) {
  // The receiving key keeps its own name. The index moves together with the values it belongs to,
  // and the source is cleared explicitly because a moved-from container has no promised contents.
  into.values = std::move(from.values);
  into.valueIndex = std::move(from.valueIndex);
  into.children = std::move(from.children);
  from.values.clear();
  from.valueIndex.clear();
  from.children.clear();
}

// A key file read into `root` (its values and sub-keys at the root).
LONG readKeyFile(const char* file, Key& root) {
  if (!file || !*file) return ERROR_INVALID_PARAMETER;
  ReadResult r = readFile(file, ReadLimits{kMaxHiveBytes, true});
  switch (r.status) {
    case ReadStatus::kOk: break;
    case ReadStatus::kMissing: return ERROR_FILE_NOT_FOUND;
    case ReadStatus::kAccessDenied: return ERROR_ACCESS_DENIED;
    default: return ERROR_BADDB;
  }
  // Key files are read and written as user hives, whichever hive the key belongs to, so a key
  // saved from one hive can be restored into the other.
  if (!parseHive(r.bytes, Hive::User, root)) return ERROR_BADDB;
  return ERROR_SUCCESS;
}

// The text of a key file for `key`'s contents, which are moved out of it.
std::optional<std::string> keyFileText(Key& key) {
  // Moving avoids copying a large tree, but leaves `key` empty: RegSaveKeyA gives up a private
  // copy, and RegUnLoadKeyA removes the key right afterwards.
  Key root;
  adoptKeyContents(root, key);
  return serializeHive(Hive::User, root);
}

// Keys loaded from files by this process: hive and folded key path to the file's Windows path.
std::mutex g_loadedMutex;
std::map<std::pair<Hive, std::string>, std::string> g_loadedKeys;

std::string foldedPath(const KeyPath& path) {
  std::string out;
  // A separator follows every component, so the paths {"a","b"} and {"ab"} stay different: `a\b\`
  // and `ab\`.
  for (const std::string& c : path) out += hive::fold(c) + '\\';
  return out;
}

}  // namespace
}  // namespace platform

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* cls,
                   DWORD* clsSize, FILETIME* lastWrite) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  Key root, empty;
  if (LONG st = platform::loadHive(t->hive, root)) return st;
  Key* k = platform::keyForRead(root, *t, empty);
  if (!k) return ERROR_KEY_DELETED;
  // The index counts in the hive as it is now, loaded again for this call. Deleting a key between
  // calls moves the later ones down, so a loop that deletes must allow for that.
  if (index >= k->children.size()) return ERROR_NO_MORE_ITEMS;
  auto it = k->children.begin();
  std::advance(it, index);
  if (LONG st = platform::copyName(platform::ansiToUtf8(it->second->name), name, nameSize))
    return st;
  // Key classes are not stored, so the class always reads as an empty text.
  if (cls && clsSize && *clsSize > 0) *cls = '\0';
  if (clsSize) *clsSize = 0;
  if (lastWrite) *lastWrite = platform::hiveWriteTime(t->hive);
  return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type,
                   uint8_t* data, DWORD* dataSize) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  Key root, empty;
  if (LONG st = platform::loadHive(t->hive, root)) return st;
  Key* k = platform::keyForRead(root, *t, empty);
  if (!k) return ERROR_KEY_DELETED;
  // Lines kept from the file do not count, so the index agrees with the count given by
  // RegQueryInfoKeyA.
  std::vector<const platform::Value*> values = platform::realValues(*k);
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  const platform::Value& v = *values[index];
  // The name is copied before the data is measured: when the data does not fit, the name and type
  // have already been given.
  if (LONG st = platform::copyName(platform::ansiToUtf8(v.name), name, nameSize)) return st;
  if (type) *type = v.type;
  std::string bytes = platform::apiData(v);
  if (data) {
    if (*dataSize < bytes.size()) {
      *dataSize = static_cast<DWORD>(bytes.size());
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), bytes.size());
  }
  if (dataSize) *dataSize = static_cast<DWORD>(bytes.size());
  return ERROR_SUCCESS;
}

// The name lengths are those of the UTF-8 texts without the NUL, so a caller needs one byte more:
// a longest name of "Caf\xe9" is given as 5 and needs 6. Every output pointer may be null.
LONG RegQueryInfoKeyA(HKEY key, char* cls, DWORD* clsSize, DWORD*, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptorSize, FILETIME* lastWrite) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  Key root, empty;
  if (LONG st = platform::loadHive(t->hive, root)) return st;
  Key* k = platform::keyForRead(root, *t, empty);
  if (!k) return ERROR_KEY_DELETED;
  DWORD longestKey = 0, longestName = 0, longestData = 0;
  for (const auto& [folded, child] : k->children)
    longestKey = std::max(longestKey, static_cast<DWORD>(platform::ansiToUtf8(child->name).size()));
  std::vector<const platform::Value*> real = platform::realValues(*k);
  for (const platform::Value* v : real) {
    longestName = std::max(longestName, static_cast<DWORD>(platform::ansiToUtf8(v->name).size()));
    longestData = std::max(longestData, static_cast<DWORD>(platform::apiData(*v).size()));
  }
  if (cls && clsSize && *clsSize > 0) *cls = '\0';
  if (clsSize) *clsSize = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(k->children.size());
  if (maxSubKeyLength) *maxSubKeyLength = longestKey;
  if (maxClassLength) *maxClassLength = 0;
  if (values) *values = static_cast<DWORD>(real.size());
  if (maxValueNameLength) *maxValueNameLength = longestName;
  if (maxValueLength) *maxValueLength = longestData;
  if (securityDescriptorSize) *securityDescriptorSize = 0;
  if (lastWrite) *lastWrite = platform::hiveWriteTime(t->hive);
  return ERROR_SUCCESS;
}

LONG RegSaveKeyA(HKEY key, const char* file, void*) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  if (!file || !*file) return ERROR_INVALID_PARAMETER;
  // An existing file or folder is not overwritten; the caller has to remove it first.
  if (platform::entryInfo(file).kind != platform::EntryKind::kMissing) return ERROR_ALREADY_EXISTS;
  Key root, empty;
  if (LONG st = platform::loadHive(t->hive, root)) return st;
  Key* k = platform::keyForRead(root, *t, empty);
  if (!k) return ERROR_KEY_DELETED;
  // This empties only the copy loaded above; the hive on disk is not written.
  std::optional<std::string> text = platform::keyFileText(*k);
  if (!text) return ERROR_WRITE_FAULT;
  return platform::writeFileBytes(file, *text) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegRestoreKeyA(HKEY key, const char* file, DWORD) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  if (!(t->sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // The file is read and its depth checked before the lock is taken, so a bad file leaves the key
  // as it was.
  Key loaded;
  if (LONG st = platform::readKeyFile(file, loaded)) return st;
  if (t->path.size() + platform::keyTreeDepth(loaded) > platform::kMaxKeyDepth)
    return ERROR_INVALID_PARAMETER;
  return platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    Key* k = platform::keyForWrite(root, *t, changed);
    if (!k) return ERROR_KEY_DELETED;
    // The old contents go first, because adoptKeyContents expects an empty key. What the file does
    // not hold is therefore gone afterwards.
    k->clear();
    platform::adoptKeyContents(*k, loaded);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegLoadKeyA(HKEY key, const char* subKey, const char* file) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  // Exactly one new name is accepted, directly below the handle's key.
  if (!comps || comps->size() != 1 || platform::hasControlChar(comps->front()))
    return ERROR_INVALID_PARAMETER;
  Key loaded;
  if (LONG st = platform::readKeyFile(file, loaded)) return st;
  // The 1 is the new key itself. A key at depth 2 that takes a file nested 3 deep ends at level 6.
  if (t->path.size() + 1 + platform::keyTreeDepth(loaded) > platform::kMaxKeyDepth)
    return ERROR_INVALID_PARAMETER;
  KeyPath path;
  LONG st = platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    Key* k = platform::keyForWrite(root, *t, changed);
    if (!k) return ERROR_KEY_DELETED;
    // Checked under the lock, so a key that another process has just created is not replaced.
    if (k->child(comps->front())) return ERROR_ALREADY_EXISTS;
    bool created = false;
    Key& child = k->childOrCreate(comps->front(), created);
    platform::adoptKeyContents(child, loaded);
    path = t->path;
    path.push_back(child.name);
    changed = true;
    return ERROR_SUCCESS;
  });
  if (st != ERROR_SUCCESS) return st;
  // Recorded only once the hive is saved, so a failed load leaves nothing for RegUnLoadKeyA to
  // find.
  std::lock_guard lock(platform::g_loadedMutex);
  platform::g_loadedKeys[{t->hive, platform::foldedPath(path)}] = file;
  return ERROR_SUCCESS;
}

LONG RegUnLoadKeyA(HKEY key, const char* subKey) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  if (!comps || comps->empty()) return ERROR_INVALID_PARAMETER;
  KeyPath path = t->path;
  path.insert(path.end(), comps->begin(), comps->end());
  // The key's file is written before the hive refuses the change: ask first.
  if (t->hive == Hive::Machine && platform::machineReadOnly()) return ERROR_ACCESS_DENIED;
  // The folded path lets the key be unloaded under another spelling than the one it was loaded
  // with.
  const std::pair<Hive, std::string> id{t->hive, platform::foldedPath(path)};
  std::string file;
  {
    // The mutex covers only the lookup and is released before the hive lock and the file writing,
    // so other threads are not held up by them.
    std::lock_guard lock(platform::g_loadedMutex);
    auto it = platform::g_loadedKeys.find(id);
    if (it == platform::g_loadedKeys.end()) return ERROR_INVALID_PARAMETER;
    file = it->second;
  }
  LONG st = platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    KeyPath parentPath(path.begin(), path.end() - 1);
    Key* parent = platform::findKey(root, parentPath);
    Key* loaded = parent ? parent->child(path.back()) : nullptr;
    if (!loaded) return ERROR_FILE_NOT_FOUND;
    std::optional<std::string> text = platform::keyFileText(*loaded);
    // The file is written before the key is removed. If that fails, the change fails too, the hive
    // is not saved and the key keeps its contents.
    if (!text || !platform::writeFileBytes(file, *text)) return ERROR_WRITE_FAULT;
    parent->removeChild(path.back());
    changed = true;
    return ERROR_SUCCESS;
  });
  // A key that is already gone needs no unloading, so its record is dropped as well. After any
  // other failure the record stays and the call can be tried again.
  if (st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND) {
    std::lock_guard lock(platform::g_loadedMutex);
    platform::g_loadedKeys.erase(id);
  }
  return st;
}

namespace platform {

// False means that the key could not be opened, which covers a damaged or unreadable hive as well
// as a missing key.
bool regKeyExists(HKEY root, std::string_view path) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, std::string(path).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
    return false;
  RegCloseKey(h);
  return true;
}

std::optional<std::string> regReadString(HKEY root, std::string_view path, std::string_view name) {
  auto v = readValue(root, path, name);
  // A REG_EXPAND_SZ text is returned as stored, with its variables not expanded; a value of
  // another type reads as nothing.
  if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return std::nullopt;
  std::string_view text = v->data;
  return ansiToUtf8(text.substr(0, text.find('\0')));
}

std::optional<uint32_t> regReadDword(HKEY root, std::string_view path, std::string_view name) {
  auto v = readValue(root, path, name);
  if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
  uint32_t n = 0;
  // Starts at the highest byte, which is stored last: the bytes 78 56 34 12 become 0x12345678.
  for (int b = 3; b >= 0; --b)
    n = (n << 8) | static_cast<unsigned char>(v->data[static_cast<size_t>(b)]);
  return n;
}

namespace {
// Missing keys on the path are created first. That and setting the value are two separate changes,
// each under its own lock, so a failure of the second leaves the new keys in place.
LONG writeValue(HKEY root, std::string_view path, std::string_view name, DWORD type,
                const uint8_t* data, DWORD size) {
  HKEY h = nullptr;
  LONG st = RegCreateKeyExA(root, std::string(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &h, nullptr);
  if (st != ERROR_SUCCESS) return st;
  st = RegSetValueExA(h, std::string(name).c_str(), 0, type, data, size);
  RegCloseKey(h);
  return st;
}
}  // namespace

LONG regWriteString(HKEY root, std::string_view path, std::string_view name,
                    std::string_view value) {
  std::string text(value);
  // The added 1 takes in the terminating NUL. A value with a NUL inside is stored only up to it.
  return writeValue(root, path, name, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                    static_cast<DWORD>(text.size() + 1));
}

LONG regWriteDword(HKEY root, std::string_view path, std::string_view name, uint32_t value) {
  uint8_t data[4];
  for (int b = 0; b < 4; ++b) data[b] = static_cast<uint8_t>(value >> (8 * b));
  return writeValue(root, path, name, REG_DWORD, data, 4);
}

// An empty list means either no sub-keys or no such key; ask regKeyExists to tell them apart.
std::vector<std::string> regSubKeys(HKEY root, std::string_view path) {
  Key hiveRoot, empty;
  std::vector<std::string> out;
  if (Key* k = loadKey(root, path, hiveRoot, empty))
    for (const auto& [folded, child] : k->children) out.push_back(ansiToUtf8(child->name));
  return out;
}

std::vector<std::string> regValueNames(HKEY root, std::string_view path) {
  Key hiveRoot, empty;
  std::vector<std::string> out;
  if (Key* k = loadKey(root, path, hiveRoot, empty))
    for (const Value* v : realValues(*k)) out.push_back(ansiToUtf8(v->name));
  return out;
}

// The stamp belongs to the whole hive, so it also changes when some other key was written.
std::optional<FileStamp> regHiveStamp(HKEY root) {
  auto t = resolve(root);
  if (!t) return std::nullopt;
  return fileStamp(hiveFile(t->hive).c_str());
}

// The handle only selects the hive, which is exported from its root. Any failure gives an empty
// text.
std::string regExportHive(HKEY root) {
  auto t = resolve(root);
  if (!t) return {};
  Key hiveRoot;
  if (loadHive(t->hive, hiveRoot)) return {};
  std::optional<std::string> text = serializeHive(t->hive, hiveRoot);
  return text ? ansiToUtf8(*text) : std::string();
}

// The default is used for an empty name, a missing value, one that is not text and a hive that
// cannot be read. A stored empty text is returned as it is.
std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
  if (app.empty() || section.empty() || key.empty()) return std::string(defaultValue);
  std::string path = std::string(kVbSettingsKey) + std::string(app) + "\\" + std::string(section);
  return regReadString(HKEY_CURRENT_USER, path, key).value_or(std::string(defaultValue));
}

void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                 std::string_view value) {
  // Unlike GetSetting, an empty name is an error here. A failed write raises the same error, so
  // the caller cannot tell the two apart.
  if (app.empty() || section.empty() || key.empty()) throw Error::runtime(5);
  std::string path = std::string(kVbSettingsKey) + std::string(app) + "\\" + std::string(section);
  if (regWriteString(HKEY_CURRENT_USER, path, key, value) != ERROR_SUCCESS) throw Error::runtime(5);
}

}  // namespace platform
