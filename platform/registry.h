#pragma once
// The registry: hives in REGEDIT4 text, one file per hive in the prefix (user.reg for
// HKEY_CURRENT_USER, system.reg for HKEY_LOCAL_MACHINE; HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\Software\Classes). A hive is read at each use and written whole to a
// temporary file renamed over it, under an advisory lock, so several processes share it.
// Key and value names compare without regard to case. Texts are UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_KEY_DELETED = 1018;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD options, REGSAM sam, HKEY* result);
LONG RegCreateKeyExA(HKEY parent, const char* subKey, DWORD reserved, char* cls, DWORD options,
                     REGSAM sam, void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// REG_SZ data carries its terminating NUL in `size`; REG_DWORD is 4 bytes, little-endian.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, uint8_t* data,
                      DWORD* size);
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const uint8_t* data,
                    DWORD size);
LONG RegDeleteValueA(HKEY key, const char* name);
LONG RegDeleteTreeA(HKEY key, const char* subKey);
LONG RegDeleteKeyA(HKEY key, const char* subKey);  // only a key without sub-keys

namespace platform {

// The system's text for a Windows error code, as FormatMessageA gives it
// ("The system cannot find the file specified." for 2).
std::string systemErrorText(LONG code);

// HKEY_LOCAL_MACHINE refuses writes with ERROR_ACCESS_DENIED while this is on, as it does for a
// user without administrator rights. Also on when $KEL_HKLM_READONLY is "1".
void setMachineHiveReadOnly(bool readOnly);

// Convenience over the calls above, for code that wants values rather than status codes.
bool regKeyExists(HKEY root, std::string_view path);
std::optional<std::string> regReadString(HKEY root, std::string_view path, std::string_view name);
std::optional<uint32_t> regReadDword(HKEY root, std::string_view path, std::string_view name);
LONG regWriteString(HKEY root, std::string_view path, std::string_view name, std::string_view value);
LONG regWriteDword(HKEY root, std::string_view path, std::string_view name, uint32_t value);
std::vector<std::string> regSubKeys(HKEY root, std::string_view path);
std::vector<std::string> regValueNames(HKEY root, std::string_view path);

// The whole of one hive as REGEDIT4 text, keys in sorted order (for tests and diagnostics).
std::string regExportHive(HKEY root);

// VB program settings under HKCU "Software\VB and VBA Program Settings\<app>\<section>".
std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue = {});
void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                 std::string_view value);

}  // namespace platform
