/*
 * Wraps the ANSI registry calls around a single owned handle, openKey_. OpenKey or CreateKey turns
 * the properties into a root, a path and rights and fills that handle; the value and enumeration
 * methods then use it until CloseKey or the destructor releases it. Methods that take a full path
 * instead split off its root and work on a handle of their own. Numbers are taken apart and
 * rebuilt byte by byte, so stored data is little-endian whatever the host. Failures end in
 * ReportError or in a plain false, 0 or empty answer, depending on the method.
 */
#include "pinpad/core/settings/rm_registry.h"

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "pinpad/core/base/keystrel_error.h"
#include "platform/text.h"

namespace pinpad {
namespace {

constexpr DWORD kStringBufferSize = 1024;  // bytes, the terminating zero included

// Only the four full names match, in any case; a short form such as HKLM gives nullptr, which
// splitRootedPath takes as a bad path.
HKEY predefinedRoot(std::string_view name) {
  std::string upper = platform::toUpper(name);
  if (upper == "HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
  if (upper == "HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  if (upper == "HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  if (upper == "HKEY_USERS") return reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u));
  return nullptr;
}

DWORD creationOption(TRURegOptions o) {
  switch (o) {
    case reg_OPTION_VOLATILE: return 1;
    case reg_OPTION_BACKUP_RESTORE: return 4;
    default: return 0;
  }
}

// Decides in ReadString whether the bytes are already UTF-8 or still need converting.
bool isTextType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The record's type for a registry type; nothing for a type it has no member for.
std::optional<TRURegDataType> dataTypeOf(DWORD type) {
  switch (type) {
    case REG_BINARY: return reg_BINARY;
    case REG_DWORD: return reg_DWORD;
    case REG_DWORD_BIG_ENDIAN: return reg_DWORD_BIG_ENDIAN;
    case REG_EXPAND_SZ: return reg_EXPAND_SZ;
    case REG_LINK: return reg_LINK;
    case REG_MULTI_SZ: return reg_MULTI_SZ;
    case REG_NONE: return reg_NONE;
    case REG_RESOURCE_LIST: return reg_RESOURCE_LIST;
    case REG_SZ: return reg_SZ;
    default: return std::nullopt;
  }
}

// The root and the rest of a key path whose first component names the root; a path without a
// backslash after its root names no key.
std::optional<std::pair<HKEY, std::string>> splitRootedPath(std::string_view path) {
  // Leading backslashes are skipped, so "\HKEY_CURRENT_USER\SOFTWARE\Keystrel" splits into
  // HKEY_CURRENT_USER and "SOFTWARE\Keystrel". An empty path or one of backslashes alone must stop
  // here, because remove_prefix may not be given npos.
  size_t start = path.find_first_not_of('\\');
  if (start == std::string_view::npos) return std::nullopt;
  path.remove_prefix(start);
  size_t slash = path.find('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  HKEY root = predefinedRoot(path.substr(0, slash));
  if (!root) return std::nullopt;
  return std::make_pair(root, std::string(path.substr(slash + 1)));
}

// Opens a key named by a rooted path; nullptr when that fails.
HKEY openRootedPath(std::string_view path, REGSAM rights) {
  auto split = splitRootedPath(path);
  if (!split) return nullptr;
  HKEY key = nullptr;
  if (RegOpenKeyExA(split->first, split->second.c_str(), 0, rights, &key) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

// Starts at the highest byte and shifts it up as lower ones follow: 01 02 and six zeros give 2 <<
// 8 | 1 = 513.
uint64_t littleEndian64(const uint8_t* b) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

}  // namespace

TRMRegistry::~TRMRegistry() { CloseKey(); }

// Returns normally once a handler has run, so callers need a fallback result after it, and code
// after a failed Check still executes.
void TRMRegistry::ReportError(const std::string& text) {
  if (OnError) {
    OnError(*this, text);
    return;
  }
  throw KeystrelError(text);
}

void TRMRegistry::Check(bool ok, const char* operation) {
  if (!ok) ReportError(std::string("Insufficient Criteria: ") + operation);
}

// The flags are combined by OR. key_ALL_ACCESS is on by default and already covers the others, so
// a narrower mask takes effect only after it is cleared; then key_CREATE_LINK with key_NOTIFY
// gives 0x20 | 0x10 = 0x30.
REGSAM TRMRegistry::AccessRights() const {
  const TRSAccessMask& m = AccessMask;
  REGSAM sam = 0;
  if (m.key_ALL_ACCESS) sam |= KEY_ALL_ACCESS;
  if (m.key_CREATE_LINK) sam |= 0x20;
  if (m.key_CREATE_SUB_KEY) sam |= KEY_CREATE_SUB_KEY;
  if (m.key_ENUMERATE_SUB_KEYS) sam |= KEY_ENUMERATE_SUB_KEYS;
  if (m.key_EXECUTE) sam |= 0x20019;
  if (m.key_NOTIFY) sam |= 0x10;
  if (m.key_QUERY_VALUE) sam |= KEY_QUERY_VALUE;
  if (m.key_READ) sam |= KEY_READ;
  if (m.key_SET_VALUE) sam |= KEY_SET_VALUE;
  if (m.key_WRITE) sam |= KEY_WRITE;
  return sam;
}

HKEY TRMRegistry::RootHandle() const {
  switch (RootKey) {
    case hkey_CLASSES_ROOT: return HKEY_CLASSES_ROOT;
    case hkey_CURRENT_USER: return HKEY_CURRENT_USER;
    case hkey_USERS: return predefinedRoot("HKEY_USERS");
    default: return HKEY_LOCAL_MACHINE;
  }
}

bool TRMRegistry::OpenKey(bool canCreate) {
  // Closing comes first, so a failed open leaves no key open rather than the previous one.
  CloseKey();
  HKEY key = nullptr;
  if (RegOpenKeyExA(RootHandle(), SubKey.c_str(), 0, AccessRights(), &key) == ERROR_SUCCESS) {
    openKey_ = key;
    return true;
  }
  // Any failed open leads here, a denied one as well as a missing key. Without canCreate the
  // failure is not reported.
  return canCreate ? CreateKey() : false;
}

bool TRMRegistry::CreateKey() {
  CloseKey();
  HKEY key = nullptr;
  // A modifiable copy, since the call takes the class text as a non-const pointer; an empty text
  // is passed as null.
  std::string cls = Class;
  LONG st =
      RegCreateKeyExA(RootHandle(), SubKey.c_str(), Reserved(), cls.empty() ? nullptr : cls.data(),
                      creationOption(Options), AccessRights(), nullptr, &key, &disposition_);
  if (st == ERROR_SUCCESS) {
    openKey_ = key;
    return true;
  }
  ReportError(platform::systemErrorText(st));
  return false;
}

// Clearing the handle makes IsOpen false and lets a repeated call, such as the destructor's, do
// nothing.
void TRMRegistry::CloseKey() {
  if (openKey_) RegCloseKey(openKey_);
  openKey_ = nullptr;
}

std::string TRMRegistry::ReadString(std::string_view name) {
  Check(IsOpen(), "ReadString");
  std::string valueName(name);
  DWORD type = 0, size = 0;
  // The first query passes no buffer and only learns the size; the second fetches the data.
  if (RegQueryValueExA(openKey_, valueName.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS)
    return {};
  // The extra byte keeps the buffer non-empty for a value without data, so data() is a real
  // pointer and the second call is not taken for another size query.
  std::vector<uint8_t> data(size + 1, 0);
  if (RegQueryValueExA(openKey_, valueName.c_str(), nullptr, &type, data.data(), &size) !=
      ERROR_SUCCESS)
    return {};
  std::string bytes(reinterpret_cast<const char*>(data.data()), size);
  // The hive keeps texts in the ANSI code page; the buffer limit counts those bytes.
  size_t stored = isTextType(type) ? platform::utf8ToAnsi(bytes).size() : bytes.size();
  // Text of 600 accented letters with its zero takes 1201 bytes in UTF-8 but 601 in the code page,
  // so it passes. Refusing empty data also keeps size() - 1 below from wrapping around.
  if (stored == 0 || stored > kStringBufferSize) return {};
  // The last byte is a stored text's terminating zero.
  if (isTextType(type)) return bytes.substr(0, bytes.size() - 1);
  // Other types lose their last byte too, and the rest is read as ANSI text: binary 41 42 00 gives
  // "AB".
  return platform::ansiToUtf8(bytes.substr(0, bytes.size() - 1));
}

int32_t TRMRegistry::ReadInteger(std::string_view name) {
  Check(IsOpen() && !name.empty(), "ReadInteger");
  std::string valueName(name);
  // Zeros fill in for missing high bytes: stored data 34 12 reads as 0x1234, or 4660. Data longer
  // than the buffer makes the query fail.
  uint8_t buffer[4] = {0, 0, 0, 0};
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(openKey_, valueName.c_str(), nullptr, nullptr, buffer, &size) !=
      ERROR_SUCCESS)
    return 0;
  // Each byte is widened to unsigned before shifting, because a top byte of 0x80 or more would
  // overflow a signed int. FF FF FF FF becomes -1 in the final cast.
  uint32_t v = uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 |
               uint32_t(buffer[3]) << 24;
  return static_cast<int32_t>(v);
}

bool TRMRegistry::ReadBool(std::string_view name) {
  Check(IsOpen() && !name.empty(), "ReadBool");
  std::string valueName(name);
  uint8_t buffer[4] = {0, 0, 0, 0};
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(openKey_, valueName.c_str(), nullptr, nullptr, buffer, &size) !=
      ERROR_SUCCESS)
    return false;
  // Only the lowest byte counts: a stored DWORD of 256 is 00 01 00 00 and gives false, though
  // ReadInteger returns 256.
  return buffer[0] != 0;
}

void TRMRegistry::WriteString(std::string_view name, std::string_view value) {
  // An empty name is allowed here and in ReadString, where it means the key's default value; the
  // numeric methods refuse it.
  Check(IsOpen(), "WriteString");
  // The copies supply the terminating zeros that a string_view need not have. The value's zero is
  // stored as well, so "abc" takes 4 bytes, and ReadString drops it again.
  std::string valueName(name), text(value);
  LONG st = RegSetValueExA(openKey_, valueName.c_str(), 0, REG_SZ,
                           reinterpret_cast<const uint8_t*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1));
  if (st != ERROR_SUCCESS) ReportError(platform::systemErrorText(st));
}

void TRMRegistry::WriteInteger(std::string_view name, int32_t value) {
  Check(IsOpen() && !name.empty(), "WriteInteger");
  std::string valueName(name);
  auto v = static_cast<uint32_t>(value);
  // Lowest byte first, matching ReadInteger: -2 is stored as FE FF FF FF.
  uint8_t data[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  LONG st = RegSetValueExA(openKey_, valueName.c_str(), 0, REG_DWORD, data, 4);
  if (st != ERROR_SUCCESS) ReportError(platform::systemErrorText(st));
}

void TRMRegistry::WriteBool(std::string_view name, bool value) {
  Check(IsOpen() && !name.empty(), "WriteBool");
  std::string valueName(name);
  uint8_t data[4] = {uint8_t(value ? 1 : 0), 0, 0, 0};
  LONG st = RegSetValueExA(openKey_, valueName.c_str(), 0, REG_DWORD, data, 4);
  if (st != ERROR_SUCCESS) ReportError(platform::systemErrorText(st));
}

bool TRMRegistry::DeleteValue(std::string_view name) {
  if (!IsOpen() || name.empty()) return false;
  return RegDeleteValueA(openKey_, std::string(name).c_str()) == ERROR_SUCCESS;
}

// Asks for neither type nor data, so only the status matters; a value that cannot be queried for
// another reason also counts as absent. Unlike DeleteValue, a missing key or name is reported.
bool TRMRegistry::ValueExists(std::string_view name) {
  Check(IsOpen() && !name.empty(), "ValueExists");
  return RegQueryValueExA(openKey_, std::string(name).c_str(), nullptr, nullptr, nullptr,
                          nullptr) == ERROR_SUCCESS;
}

bool TRMRegistry::KeyExists(std::string_view path) {
  // Opening for reading is the test, so a key that exists but refuses read access answers false.
  HKEY key = openRootedPath(path, KEY_READ);
  if (!key) return false;
  RegCloseKey(key);
  return true;
}

bool TRMRegistry::DeleteKey(std::string_view name) {
  if (!IsOpen() || name.empty()) return false;
  return RegDeleteKeyA(openKey_, std::string(name).c_str()) == ERROR_SUCCESS;
}

// Fetches type and size without the data. The outputs mean something only when the answer is true,
// and false does not tell a missing key or name from a failed query.
bool TRMRegistry::QueryValue(std::string_view name, DWORD& type, DWORD& size) {
  if (!IsOpen() || name.empty()) return false;
  return RegQueryValueExA(openKey_, std::string(name).c_str(), nullptr, &type, nullptr, &size) ==
         ERROR_SUCCESS;
}

bool TRMRegistry::GetDataInfo(std::string_view name, TRURegDataInfo& info) {
  DWORD type = 0, size = 0;
  if (!QueryValue(name, type, size)) return false;
  // A type without a counterpart leaves RegData alone, yet the size is still set and the answer is
  // true.
  if (auto t = dataTypeOf(type)) info.RegData = *t;
  info.DataSize = static_cast<int32_t>(size);
  return true;
}

int32_t TRMRegistry::GetDataSize(std::string_view name) {
  // Repeats QueryValue's own test so that 0 (nothing to ask) stays distinct from -1 (the query
  // failed).
  if (!IsOpen() || name.empty()) return 0;
  DWORD type = 0, size = 0;
  return QueryValue(name, type, size) ? static_cast<int32_t>(size) : -1;
}

// reg_NONE is ambiguous: it stands for a failed query, a value stored as REG_NONE and a type the
// enumeration lacks.
TRURegDataType TRMRegistry::GetDataType(std::string_view name) {
  DWORD type = 0, size = 0;
  if (!QueryValue(name, type, size)) return reg_NONE;
  return dataTypeOf(type).value_or(reg_NONE);
}

bool TRMRegistry::GetKeyInfo(TRURegKeyInfo& info) {
  if (!IsOpen()) return false;
  char cls[kStringBufferSize + 1] = {};
  // Goes in as the buffer's capacity with the zero and comes back as the text's length without it,
  // which is why the class is built from exactly clsSize characters.
  DWORD clsSize = sizeof cls;
  DWORD subKeys = 0, maxSubKey = 0, maxClass = 0, values = 0, maxName = 0, maxData = 0, sd = 0;
  FILETIME written;
  LONG st = RegQueryInfoKeyA(openKey_, cls, &clsSize, nullptr, &subKeys, &maxSubKey, &maxClass,
                             &values, &maxName, &maxData, &sd, &written);
  if (st != ERROR_SUCCESS) {
    ReportError(platform::systemErrorText(st));
    return false;
  }
  info.Class = std::string(cls, clsSize);
  info.ClassLength = clsSize;
  info.MaxSubKeyClassLength = maxClass;
  info.SubKeys = subKeys;
  info.MaxSubKeyLength = maxSubKey;
  info.Values = values;
  info.MaxValueNameLength = maxName;
  info.MaxValueLength = maxData;
  info.SecurityDescriptorSize = sd;
  // The high half is widened before the shift, which would be undefined on 32 bits. High 1 and low
  // 5 give 4294967301.
  info.LastWriteTime = uint64_t(written.dwHighDateTime) << 32 | written.dwLowDateTime;
  return true;
}

void TRMRegistry::GetKeyNames(std::vector<std::string>& names) {
  if (!IsOpen()) return;
  names.clear();
  for (DWORD i = 0;; ++i) {
    std::string name(256, '\0');
    // Set anew on each pass, because the call overwrites it with the length of the name found.
    DWORD size = static_cast<DWORD>(name.size());
    LONG st = RegEnumKeyExA(openKey_, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    if (st == ERROR_MORE_DATA) {
      name.resize(size);
      st = RegEnumKeyExA(openKey_, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    }
    // Running out of entries is the normal end. Another error ends the loop the same way, leaving
    // the names collected so far and no report.
    if (st != ERROR_SUCCESS) return;
    names.push_back(name.substr(0, size));
  }
}

// Works like GetKeyNames, one index at a time; a default value that has been set appears under an
// empty name.
void TRMRegistry::GetValueNames(std::vector<std::string>& names) {
  if (!IsOpen()) return;
  names.clear();
  for (DWORD i = 0;; ++i) {
    std::string name(256, '\0');
    DWORD size = static_cast<DWORD>(name.size());
    LONG st = RegEnumValueA(openKey_, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    if (st == ERROR_MORE_DATA) {
      name.resize(size);
      st = RegEnumValueA(openKey_, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    }
    if (st != ERROR_SUCCESS) return;
    names.push_back(name.substr(0, size));
  }
}

bool TRMRegistry::HasSubKeys() {
  if (!IsOpen()) return false;
  DWORD subKeys = 0;
  // Only the sub-key count is requested. A failed query looks the same as a key without sub-keys.
  return RegQueryInfoKeyA(openKey_, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         subKeys > 0;
}

bool TRMRegistry::LoadKey(std::string_view name, std::string_view file) {
  if (!IsOpen() || name.empty() || file.empty()) return false;
  return RegLoadKeyA(openKey_, std::string(name).c_str(), std::string(file).c_str()) ==
         ERROR_SUCCESS;
}

bool TRMRegistry::SaveKey(std::string_view path, std::string_view file) {
  if (path.empty() || file.empty()) return false;
  HKEY key = openRootedPath(path, KEY_READ);
  if (!key) return false;
  LONG st = RegSaveKeyA(key, std::string(file).c_str(), nullptr);
  // Closed before the status is examined, so the handle is released whether or not saving worked.
  RegCloseKey(key);
  return st == ERROR_SUCCESS;
}

bool TRMRegistry::RestoreKey(std::string_view path, std::string_view file) {
  if (path.empty() || file.empty()) return false;
  // Restoring overwrites the key's contents, so reading rights as in SaveKey would not do.
  HKEY key = openRootedPath(path, KEY_ALL_ACCESS);
  if (!key) return false;
  LONG st = RegRestoreKeyA(key, std::string(file).c_str(), 0);
  RegCloseKey(key);
  return st == ERROR_SUCCESS;
}

bool TRMRegistry::UnLoadKey(std::string_view path) {
  auto split = splitRootedPath(path);
  if (!split) return false;
  // Takes the root and the remaining path directly, without opening the key to be unloaded.
  return RegUnLoadKeyA(split->first, split->second.c_str()) == ERROR_SUCCESS;
}

// Shared by the 8-byte reads; operation carries the public method's name into the error text.
// Shorter data is padded with zero high bytes, while longer data fails and is reported.
uint64_t TRMRegistry::ReadEightBytes(std::string_view name, const char* operation) {
  Check(IsOpen() && !name.empty(), operation);
  uint8_t buffer[8] = {};
  DWORD size = sizeof buffer;
  LONG st = RegQueryValueExA(openKey_, std::string(name).c_str(), nullptr, nullptr, buffer, &size);
  if (st != ERROR_SUCCESS) {
    ReportError(platform::systemErrorText(st));
    return 0;
  }
  return littleEndian64(buffer);
}

double TRMRegistry::ReadFloat(std::string_view name) {
  uint64_t bits = ReadEightBytes(name, "ReadFloat");
  double v;
  // Copies the bit pattern instead of converting the number: 0x3FF0000000000000 becomes 1.0. After
  // a handled error the bits are 0 and the result is 0.0.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A stored 1.5 means noon on 1899-12-31. ReadDate and ReadTime forward here, so their failed
// checks are reported as "ReadDateTime" and neither part of the value is cut off.
double TRMRegistry::ReadDateTime(std::string_view name) {
  uint64_t bits = ReadEightBytes(name, "ReadDateTime");
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The scaled integer is returned as stored: 12.34 arrives as 123400.
int64_t TRMRegistry::ReadCurrency(std::string_view name) {
  return static_cast<int64_t>(ReadEightBytes(name, "ReadCurrency"));
}

// Does not test the open key or the name itself; callers run their Check first, so the error text
// names the public operation.
void TRMRegistry::WriteBytes(std::string_view name, DWORD type, const void* data, DWORD size) {
  LONG st = RegSetValueExA(openKey_, std::string(name).c_str(), 0, type,
                           static_cast<const uint8_t*>(data), size);
  if (st != ERROR_SUCCESS) ReportError(platform::systemErrorText(st));
}

namespace {

// A number's 8 bytes, least significant first.
void eightBytes(uint64_t bits, uint8_t out[8]) {
  // The cast keeps the low 8 bits of each shifted value, so 513 becomes 01 02 and six zeros, the
  // exact reverse of littleEndian64.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

uint64_t bitsOfDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

}  // namespace

void TRMRegistry::WriteFloat(std::string_view name, double value) {
  Check(IsOpen() && !name.empty(), "WriteFloat");
  uint8_t data[8];
  eightBytes(bitsOfDouble(value), data);
  WriteBytes(name, REG_BINARY, data, 8);
}

void TRMRegistry::WriteCurrency(std::string_view name, int64_t value) {
  Check(IsOpen() && !name.empty(), "WriteCurrency");
  uint8_t data[8];
  // A negative amount keeps its two's complement bits: -1 is stored as eight FF bytes and
  // ReadCurrency returns -1.
  eightBytes(static_cast<uint64_t>(value), data);
  WriteBytes(name, REG_BINARY, data, 8);
}

// WriteDateTime and WriteTime forward here, so the whole number is stored, time of day included,
// and their failed checks name "WriteDate".
void TRMRegistry::WriteDate(std::string_view name, double value) {
  Check(IsOpen() && !name.empty(), "WriteDate");
  uint8_t data[8];
  eightBytes(bitsOfDouble(value), data);
  WriteBytes(name, REG_BINARY, data, 8);
}

int32_t TRMRegistry::ReadBinaryData(std::string_view name, void* buffer, int32_t size) {
  Check(IsOpen() && !name.empty() && buffer && size > 0, "ReadBinaryData");
  if (!buffer || size <= 0) return 0;  // nowhere to copy to, even when a handler goes on
  // In: the buffer's capacity; out: the data's length. Shorter data leaves the rest of the buffer
  // as it was, so the caller must rely on the returned count.
  auto got = static_cast<DWORD>(size);
  LONG st = RegQueryValueExA(openKey_, std::string(name).c_str(), nullptr, nullptr,
                             static_cast<uint8_t*>(buffer), &got);
  if (st != ERROR_SUCCESS) {
    ReportError(platform::systemErrorText(st));
    return 0;
  }
  return static_cast<int32_t>(got);
}

void TRMRegistry::WriteBinaryData(std::string_view name, const void* buffer, int32_t size) {
  // A size of 0 is valid and stores an empty value, but the buffer pointer must still not be null.
  Check(IsOpen() && !name.empty() && buffer && size >= 0, "WriteBinaryData");
  if (!buffer || size < 0) return;  // nothing to write from, even when a handler goes on
  WriteBytes(name, REG_BINARY, buffer, static_cast<DWORD>(size));
}

void TRMRegistry::WriteExpandString(std::string_view name, std::string_view value) {
  Check(IsOpen() && !name.empty(), "WriteExpandString");
  std::string text(value);
  // The size includes the terminating zero. Variables such as %PATH% are stored unexpanded, and
  // ReadString returns them that way.
  WriteBytes(name, REG_EXPAND_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void TRMRegistry::MoveKey(std::string_view, std::string_view, bool) {
  ReportError("MoveKey: not implemented yet.");
}

void TRMRegistry::RenameValue(std::string_view, std::string_view) {
  ReportError("RenameValue: not implemented yet.");
}

bool TRMRegistry::ReplaceKey(std::string_view, std::string_view, std::string_view) {
  ReportError("ReplaceKey: not implemented yet.");
  return false;
}

}  // namespace pinpad
