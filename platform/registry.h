#pragma once
// The registry: hives in REGEDIT4 text, one file per hive in the prefix (user.reg for
// HKEY_CURRENT_USER, system.reg for HKEY_LOCAL_MACHINE; HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\Software\Classes). A hive is read at each use and written whole to a
// temporary file renamed over it, under an advisory lock (flock on "<hive>.lock"), so several
// processes share it and lose nothing.
//
// Key and value names compare without regard to case. Texts are UTF-8 here and Windows-1252 in
// the hive files; a character outside that code page is stored as "?". A key handle names a
// hive and a key path; operations on a handle whose key has since been deleted give
// ERROR_KEY_DELETED. A handle opened without KEY_SET_VALUE refuses to set or delete values, one
// without KEY_CREATE_SUB_KEY refuses to create sub-keys (ERROR_ACCESS_DENIED), as on Windows.
// A hive file that does not begin with "REGEDIT4", whose keys nest deeper than 512 levels (the
// Windows limit; RegCreateKeyExA refuses deeper keys with ERROR_INVALID_PARAMETER), that is no
// regular file (a FIFO, a device, a folder, a symbolic link; it is opened without blocking and
// without following a link) or that is larger than 64 MB is not touched: every call on it gives
// ERROR_BADDB. A hive or "<hive>.lock" that is a symbolic link is also named on standard error;
// a lock that is one makes every write fail with ERROR_WRITE_FAULT. A new hive file is readable
// and writable by its owner only (0600); a hive that is there keeps its mode. A write that would
// make the hive larger than that is refused with ERROR_WRITE_FAULT. Comments and lines the reader
// cannot make sense of are kept byte for byte where they stand through every write: a line in a
// key's section stays in that section, a damaged section header and the lines under it stay after
// the section before it (and move up to the parent's when that key is deleted).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

using LONG = int32_t;
using DWORD = uint32_t;
using REGSAM = uint32_t;
using HKEY = struct HKEY__*;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_PROC_NOT_FOUND = 127;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_KEY_DELETED = 1018;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_RESOURCE_LIST = 8;

constexpr REGSAM KEY_QUERY_VALUE = 0x1;
constexpr REGSAM KEY_SET_VALUE = 0x2;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x4;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x8;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// 100-nanosecond intervals since 1601-01-01 (UTC), split in two halves.
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

// Key paths are relative to `parent`, components separated by "\"; a leading "\" or an empty
// component gives ERROR_BAD_PATHNAME; an empty or null path opens a new handle to `parent`.
// A missing key gives ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD options, REGSAM sam, HKEY* result);
// Opens the key or creates it with any missing parents; `disposition` (may be null) tells which.
LONG RegCreateKeyExA(HKEY parent, const char* subKey, DWORD reserved, char* cls, DWORD options,
                     REGSAM sam, void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// A null or empty name is the key's default value. REG_SZ data carries its terminating NUL in
// `size`; REG_DWORD is 4 bytes, little-endian. Null `data` gives the size; a `size` too small
// gives ERROR_MORE_DATA with the size needed; a missing value gives ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, uint8_t* data,
                      DWORD* size);
// REG_SZ and REG_EXPAND_SZ (the text up to its first NUL is stored, with one terminating NUL),
// REG_DWORD (exactly 4 bytes), REG_BINARY and REG_NONE (the bytes as given); other types give
// ERROR_INVALID_PARAMETER.
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const uint8_t* data,
                    DWORD size);
LONG RegDeleteValueA(HKEY key, const char* name);
// Deletes `subKey` with everything below it; a null or empty `subKey` empties `key` itself
// (its values and sub-keys) and leaves it in place.
LONG RegDeleteTreeA(HKEY key, const char* subKey);
// Only a key without sub-keys (ERROR_ACCESS_DENIED otherwise); an empty `subKey` is `key` itself.
LONG RegDeleteKeyA(HKEY key, const char* subKey);

// Enumeration by index: sub-keys sorted without regard to case, values in the order of the hive
// file; ERROR_NO_MORE_ITEMS past the last. `nameSize` gives the buffer's size in bytes and comes
// back as the name's length without its NUL; a buffer too small for the name and its NUL gives
// ERROR_MORE_DATA. Keys keep no class text here (an empty one); a key's last write time is
// that of its hive's file.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* cls,
                   DWORD* clsSize, FILETIME* lastWrite);
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                   uint8_t* data, DWORD* dataSize);
// Counts and longest lengths (in bytes, names without their NUL, data as RegQueryValueExA gives
// it) of the key's sub-keys and values; any pointer may be null. No security descriptors are
// kept: their size is 0.
LONG RegQueryInfoKeyA(HKEY key, char* cls, DWORD* clsSize, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptorSize, FILETIME* lastWrite);

// Key files: a key with everything below it, written as a hive file whose root is that key.
// Files are named by Windows paths through the prefix.
// Writes the key to a new file; ERROR_ALREADY_EXISTS when the file is there.
LONG RegSaveKeyA(HKEY key, const char* file, void* security);
// Replaces the key's values and sub-keys by those of the file (`flags` is not used); needs a
// handle with KEY_SET_VALUE.
LONG RegRestoreKeyA(HKEY key, const char* file, DWORD flags);
// Loads a file as the new sub-key `subKey` (one name) of `key`: ERROR_ALREADY_EXISTS when that
// sub-key exists. The key stays in its hive until RegUnLoadKeyA writes it back to its file and
// removes it; the file of a loaded key is known to the process that loaded it.
LONG RegLoadKeyA(HKEY key, const char* subKey, const char* file);
// ERROR_INVALID_PARAMETER for a key this process did not load.
LONG RegUnLoadKeyA(HKEY key, const char* subKey);

namespace platform {

// The system's text for a Windows error code, as FormatMessageA gives it ("The system cannot
// find the file specified." for 2), but without the "\r\n" that Windows appends: the texts are
// shown in message boxes and put into exception messages and log lines, where the line break
// has no place. Empty for a code without a text.
std::string systemErrorText(LONG code);

// HKEY_LOCAL_MACHINE (and so HKEY_CLASSES_ROOT) refuses writes with ERROR_ACCESS_DENIED while
// this is on, as it does for a user without administrator rights: creating a key that is not
// there, setting and deleting. Opening existing keys and reading still work. Also on when
// $KEL_HKLM_READONLY is "1".
void setMachineHiveReadOnly(bool readOnly);

// Convenience over the calls above, for code that wants values rather than status codes.
// Paths are below `root` as for RegOpenKeyExA. A read of a value of another type gives nothing;
// the writers create missing keys. Sub-key names come sorted without regard to case, value
// names in the order of the hive file: the default value (as "") first, the others in the order
// they were first written.
bool regKeyExists(HKEY root, std::string_view path);
std::optional<std::string> regReadString(HKEY root, std::string_view path, std::string_view name);
std::optional<uint32_t> regReadDword(HKEY root, std::string_view path, std::string_view name);
LONG regWriteString(HKEY root, std::string_view path, std::string_view name,
                    std::string_view value);
LONG regWriteDword(HKEY root, std::string_view path, std::string_view name, uint32_t value);
std::vector<std::string> regSubKeys(HKEY root, std::string_view path);
std::vector<std::string> regValueNames(HKEY root, std::string_view path);

// The stamp of the file that holds `root`'s hive (nothing while there is none): every write
// replaces that file, so a reader may keep what it read from the hive while the stamp stays.
std::optional<FileStamp> regHiveStamp(HKEY root);

// The whole of one hive as REGEDIT4 text, keys in sorted order, in UTF-8 (for tests and
// diagnostics); HKEY_CLASSES_ROOT gives the machine hive. Empty when the hive cannot be read.
std::string regExportHive(HKEY root);

// VB program settings under HKCU "Software\VB and VBA Program Settings\<app>\<section>", the
// value named `key`, stored as REG_SZ. GetSetting of a missing value gives the default;
// SaveSetting raises error 5 when a name is empty or the registry refuses the write.
std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue = {});
void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                 std::string_view value);

}  // namespace platform
