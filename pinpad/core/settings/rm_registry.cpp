#include "pinpad/core/settings/rm_registry.h"

#include <cstring>
#include <vector>

#include "pinpad/core/base/keystrel_error.h"
#include "platform/text.h"

namespace pinpad {
namespace {

constexpr DWORD kStringBufferSize = 1024;  // bytes, the terminating zero included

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

bool isTextType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

}  // namespace

TRMRegistry::~TRMRegistry() { CloseKey(); }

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
  CloseKey();
  HKEY key = nullptr;
  if (RegOpenKeyExA(RootHandle(), SubKey.c_str(), 0, AccessRights(), &key) == ERROR_SUCCESS) {
    openKey_ = key;
    return true;
  }
  return canCreate ? CreateKey() : false;
}

bool TRMRegistry::CreateKey() {
  CloseKey();
  HKEY key = nullptr;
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

void TRMRegistry::CloseKey() {
  if (openKey_) RegCloseKey(openKey_);
  openKey_ = nullptr;
}

std::string TRMRegistry::ReadString(std::string_view name) {
  Check(IsOpen(), "ReadString");
  std::string valueName(name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(openKey_, valueName.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS)
    return {};
  std::vector<uint8_t> data(size + 1, 0);
  if (RegQueryValueExA(openKey_, valueName.c_str(), nullptr, &type, data.data(), &size) !=
      ERROR_SUCCESS)
    return {};
  std::string bytes(reinterpret_cast<const char*>(data.data()), size);
  // The hive keeps texts in the ANSI code page; the buffer limit counts those bytes.
  size_t stored = isTextType(type) ? platform::utf8ToAnsi(bytes).size() : bytes.size();
  if (stored == 0 || stored > kStringBufferSize) return {};
  // The last byte is a stored text's terminating zero.
  if (isTextType(type)) return bytes.substr(0, bytes.size() - 1);
  return platform::ansiToUtf8(bytes.substr(0, bytes.size() - 1));
}

int32_t TRMRegistry::ReadInteger(std::string_view name) {
  Check(IsOpen() && !name.empty(), "ReadInteger");
  std::string valueName(name);
  uint8_t buffer[4] = {0, 0, 0, 0};
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(openKey_, valueName.c_str(), nullptr, nullptr, buffer, &size) !=
      ERROR_SUCCESS)
    return 0;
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
  return buffer[0] != 0;
}

void TRMRegistry::WriteString(std::string_view name, std::string_view value) {
  Check(IsOpen(), "WriteString");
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

bool TRMRegistry::ValueExists(std::string_view name) {
  Check(IsOpen() && !name.empty(), "ValueExists");
  return RegQueryValueExA(openKey_, std::string(name).c_str(), nullptr, nullptr, nullptr,
                          nullptr) == ERROR_SUCCESS;
}

bool TRMRegistry::KeyExists(std::string_view path) {
  size_t start = path.find_first_not_of('\\');
  if (start == std::string_view::npos) return false;
  path.remove_prefix(start);
  size_t slash = path.find('\\');
  if (slash == std::string_view::npos) return false;  // a bare root name names no key
  HKEY root = predefinedRoot(path.substr(0, slash));
  if (!root) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, std::string(path.substr(slash + 1)).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

}  // namespace pinpad
