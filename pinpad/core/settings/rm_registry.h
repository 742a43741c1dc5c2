#pragma once
// TRMRegistry: the device library's registry component. Every registry access of the library
// (but its COM registration) goes through it. It holds at most one open key; root, sub-key,
// access rights and creation options are properties applied when a key is opened or created;
// typed reads and writes act on the open key.
//
// Failures are reported: to OnError when it is installed (the operation then goes on as if the
// check had passed), otherwise as a KeystrelError with the text, which ends the operation. The
// texts are "Insufficient Criteria: " + the operation's name for a failed check and the
// system's text for a refused registry call. Reads that fail give their empty answer without a
// report.
//
// Texts are UTF-8 here, Windows-1252 in the hives (the platform registry converts).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace pinpad {

enum TRURegKeys { hkey_CLASSES_ROOT, hkey_CURRENT_USER, hkey_LOCAL_MACHINE, hkey_USERS };

enum TRURegOptions { reg_OPTION_NON_VOLATILE, reg_OPTION_VOLATILE, reg_OPTION_BACKUP_RESTORE };

// Each flag adds its access right to the rights asked for at the next open or creation.
struct TRSAccessMask {
  bool key_ALL_ACCESS = true;
  bool key_CREATE_LINK = false;
  bool key_CREATE_SUB_KEY = false;
  bool key_ENUMERATE_SUB_KEYS = false;
  bool key_EXECUTE = false;
  bool key_NOTIFY = false;
  bool key_QUERY_VALUE = false;
  bool key_READ = false;
  bool key_SET_VALUE = false;
  bool key_WRITE = false;
};

class TRMRegistry {
 public:
  using ErrorHandler = std::function<void(TRMRegistry& sender, const std::string& errorMsg)>;

  TRMRegistry() = default;
  ~TRMRegistry();
  TRMRegistry(const TRMRegistry&) = delete;
  TRMRegistry& operator=(const TRMRegistry&) = delete;

  // Properties.
  TRURegKeys RootKey = hkey_LOCAL_MACHINE;
  std::string SubKey;  // below the root, without a leading backslash
  std::string Class;   // class text of a key that CreateKey creates
  TRURegOptions Options = reg_OPTION_NON_VOLATILE;
  TRSAccessMask AccessMask;
  ErrorHandler OnError;
  uint32_t Reserved() const { return 0; }
  void SetReserved(uint32_t) {}  // always stays 0

  // Opens SubKey below RootKey with the access mask's rights; when that fails and canCreate is
  // set, CreateKey decides. A key opened before is closed first.
  bool OpenKey(bool canCreate);
  // Opens SubKey, creating it (and missing parents) when absent; a refusal is reported.
  bool CreateKey();
  void CloseKey();
  bool IsOpen() const { return openKey_ != nullptr; }

  // The text of a value ("" for the key's default value when name is empty); "" when missing,
  // when its data exceeds 1024 bytes or when the read fails. The stored type is not checked.
  std::string ReadString(std::string_view name);
  // The first 4 bytes of the data as a little-endian number (shorter data is padded with
  // zeros); 0 when missing, longer than 4 bytes or unreadable.
  int32_t ReadInteger(std::string_view name);
  // True when the first byte of the data is not 0; false when missing or unreadable.
  bool ReadBool(std::string_view name);
  void WriteString(std::string_view name, std::string_view value);  // REG_SZ
  void WriteInteger(std::string_view name, int32_t value);          // REG_DWORD
  void WriteBool(std::string_view name, bool value);                // REG_DWORD 1 or 0
  // False without an open key or with an empty name; otherwise whether the value was deleted.
  bool DeleteValue(std::string_view name);
  bool ValueExists(std::string_view name);
  // Whether a key exists, given as a path whose first component names the root
  // ("HKEY_CURRENT_USER\SOFTWARE\Keystrel", any case, leading backslashes allowed). Uses
  // neither the properties nor the open key; reports nothing.
  bool KeyExists(std::string_view path);

 private:
  void ReportError(const std::string& text);
  void Check(bool ok, const char* operation);
  REGSAM AccessRights() const;
  HKEY RootHandle() const;

  HKEY openKey_ = nullptr;
  DWORD disposition_ = 0;
};

}  // namespace pinpad
