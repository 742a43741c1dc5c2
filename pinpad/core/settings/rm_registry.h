#pragma once
// TRMRegistry: the device library's registry component. Every registry access of the library
// (but its COM registration) goes through it. It holds at most one open key; root, sub-key,
// access rights and creation options are properties applied when a key is opened or created;
// typed reads and writes act on the open key.
//
// Failures are reported: to OnError when it is installed (the operation then goes on as if the
// check had passed), otherwise as a KeystrelError with the text, which ends the operation. The
// texts are "Insufficient Criteria: " + the operation's name for a failed check and the
// system's text for a refused registry call. ReadString, ReadInteger and ReadBool give their
// empty answer without a report when the read fails.
//
// Texts are UTF-8 here, Windows-1252 in the hives (the platform registry converts).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The stored type of a value.
enum TRURegDataType {
  reg_BINARY,
  reg_DWORD,
  reg_DWORD_BIG_ENDIAN,
  reg_EXPAND_SZ,
  reg_LINK,
  reg_MULTI_SZ,
  reg_NONE,
  reg_RESOURCE_LIST,
  reg_SZ
};

struct TRURegDataInfo {
  TRURegDataType RegData = reg_NONE;
  int32_t DataSize = 0;  // bytes
};

// Lengths in bytes; the hives keep no class texts and no security descriptors.
struct TRURegKeyInfo {
  std::string Class;
  uint32_t ClassLength = 0;
  uint32_t MaxSubKeyClassLength = 0;
  uint32_t SubKeys = 0;
  uint32_t MaxSubKeyLength = 0;
  uint32_t Values = 0;
  uint32_t MaxValueNameLength = 0;
  uint32_t MaxValueLength = 0;
  uint32_t SecurityDescriptorSize = 0;
  uint64_t LastWriteTime = 0;  // a file time: 100 ns units since 1601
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

  // Keys and their contents. Only GetKeyInfo reports a failed query; the others answer false, 0,
  // -1 or reg_NONE. There is no connecting to another machine's registry: only the prefix's
  // hives exist here.
  // Deletes a sub-key of the open key that has no sub-keys of its own.
  bool DeleteKey(std::string_view name);
  // Type and size of a value; the record is left as it was when the answer is false, and its
  // type when the stored type is none of TRURegDataType's.
  bool GetDataInfo(std::string_view name, TRURegDataInfo& info);
  // The data's size in bytes: 0 without an open key or a name, -1 when the value cannot be read.
  int32_t GetDataSize(std::string_view name);
  TRURegDataType GetDataType(std::string_view name);
  // False without an open key; a query that fails is reported.
  bool GetKeyInfo(TRURegKeyInfo& info);
  // Fill the list (emptied first) with the names of the open key's sub-keys (sorted without
  // regard to case) or values; leave it alone without an open key.
  void GetKeyNames(std::vector<std::string>& names);
  void GetValueNames(std::vector<std::string>& names);
  bool HasSubKeys();

  // Key files, named by Windows paths. A path of a key names its root first, as for KeyExists.
  // Loads the file as the new sub-key `name` of the open key.
  bool LoadKey(std::string_view name, std::string_view file);
  // Writes the key and everything below it to a new file (an existing file is left alone).
  bool SaveKey(std::string_view path, std::string_view file);
  // Replaces the key's values and sub-keys by the file's.
  bool RestoreKey(std::string_view path, std::string_view file);
  // Writes a loaded key back to its file and removes it.
  bool UnLoadKey(std::string_view path);

  // 8-byte values, stored as REG_BINARY. A date-time counts days since 1899-12-30 with the
  // time of day as the fraction; a currency counts ten-thousandths. The reads need an open key
  // and a name and report a value that cannot be read whole into 8 bytes (answering 0).
  double ReadFloat(std::string_view name);
  double ReadDateTime(std::string_view name);
  double ReadDate(std::string_view name) { return ReadDateTime(name); }
  double ReadTime(std::string_view name) { return ReadDateTime(name); }
  int64_t ReadCurrency(std::string_view name);
  void WriteFloat(std::string_view name, double value);
  void WriteCurrency(std::string_view name, int64_t value);
  void WriteDate(std::string_view name, double value);
  void WriteDateTime(std::string_view name, double value) { WriteDate(name, value); }
  void WriteTime(std::string_view name, double value) { WriteDate(name, value); }
  // Copies the value's data into buffer (size bytes, above 0) and gives the number of bytes
  // copied; data larger than the buffer is reported and nothing is copied.
  int32_t ReadBinaryData(std::string_view name, void* buffer, int32_t size);
  void WriteBinaryData(std::string_view name, const void* buffer, int32_t size);
  void WriteExpandString(std::string_view name, std::string_view value);  // REG_EXPAND_SZ

  // Not built: each reports "<its name>: not implemented yet.".
  void MoveKey(std::string_view from, std::string_view to, bool deleteSource);
  void RenameValue(std::string_view oldName, std::string_view newName);
  bool ReplaceKey(std::string_view key, std::string_view newFile, std::string_view oldFile);

 private:
  void ReportError(const std::string& text);
  void Check(bool ok, const char* operation);
  REGSAM AccessRights() const;
  HKEY RootHandle() const;
  bool QueryValue(std::string_view name, DWORD& type, DWORD& size);
  uint64_t ReadEightBytes(std::string_view name, const char* operation);
  void WriteBytes(std::string_view name, DWORD type, const void* data, DWORD size);

  HKEY openKey_ = nullptr;
  DWORD disposition_ = 0;
};

}  // namespace pinpad
