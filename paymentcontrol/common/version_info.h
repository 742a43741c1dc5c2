#pragma once
// File version information of program files: the fixed version record (TVerInfo) and the values
// of the string table (TFileVersionInfo), read through the platform's version functions.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/version_resource.h"

namespace paymentcontrol {

// The fixed version record of one file.
class TVerInfo {
 public:
  // Reads the record. Raises "Can't load version information", "Can't read fixed file
  // information" or "Fixed file information record wrong size" when the file has version data
  // that cannot be read; a file without version data is no error.
  explicit TVerInfo(const std::string& FileName);

  bool HasVerInfo() const { return fHasVerInfo; }
  const platform::FixedFileInfo& FixedFileInfo() const { return fFixedFileInfo; }
  // The file version's four numbers, most significant first ("5.1.12.19"); "0.0.0.0" for a file
  // without version data.
  std::string getVersion() const;

 private:
  platform::FixedFileInfo fFixedFileInfo{};
  bool fHasVerInfo = false;
  std::vector<char> fVerInfo;
};

// "a.b.c.d" of a file's fixed record: "0.0.0.0" when it has no version data, "" when it has some
// that cannot be read. The one version reader of the control: every version check uses it.
std::string FileVersionText(const std::string& path);

// The string table of a file's version data by its standard keys.
class TFileVersionInfo {
 public:
  TFileVersionInfo() = default;

  // The file to read; empty: the running program's own file. A name without a folder is looked
  // up among the libraries loaded in this process ("Veltrix32.ocx" finds libVeltrix32.so).
  const std::string& VerFileName() const { return fVerFileName; }
  void setVerFileName(const std::string& name);

  std::string StrVerFileCP();
  std::string StrVerFileLang();
  std::string StrVerFileComments() { return ReadValue(0); }
  std::string StrVerFileCompanyName() { return ReadValue(1); }
  std::string StrVerFileDescription() { return ReadValue(2); }
  std::string StrVerFileVersion() { return ReadValue(3); }
  std::string StrVerFileInternalName() { return ReadValue(4); }
  std::string StrVerFileCopyright() { return ReadValue(5); }
  std::string StrVerFileTrademarks() { return ReadValue(6); }
  std::string StrVerFileOriginalFilename() { return ReadValue(7); }
  std::string StrVerFileProductName() { return ReadValue(8); }
  std::string StrVerFileProductVersion() { return ReadValue(9); }
  std::string StrVerFilePrivateBuild() { return ReadValue(10); }
  std::string StrVerFileSpecialBuild() { return ReadValue(11); }
  uint32_t VerFileCPID() const { return fVerFileCPID; }
  uint32_t VerFileLangID() const { return fVerFileLangID; }
  // The "FileVersion" text.
  std::string getVersion() { return ReadValue(3); }

  // The value of key `index` (0 "Comments" .. 11 "SpecialBuild"); the error text when it cannot
  // be read ("Error #<code> - <text>", or "" when no error code is set). A file whose version data
  // has no translation table raises the error text.
  std::string ReadValue(int index);

 private:
  std::string FileToRead() const;
  // Reads the data and its first translation into pVerInfoBlock; false with the error text.
  bool Load(std::string& errorText);

  std::string fVerFileName;
  uint32_t uiHandle = 0;
  uint32_t uiTranslate = 0;
  std::vector<char> pVerInfoBlock;
  uint32_t fVerFileCPID = 0;
  uint32_t fVerFileLangID = 0;
};

// "Error #<code> - <text>" for the version functions' last error; "" when it is 0.
std::string VersionErrorText();

}  // namespace paymentcontrol
