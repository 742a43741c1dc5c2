/*
 * Reads the version data of a program file in two ways. TVerInfo loads it once in its constructor,
 * keeps the fixed record and throws when data that is there cannot be read; FileVersionText wraps
 * it and turns those errors into an empty text. TFileVersionInfo keeps a file name and loads the
 * data anew for each string asked for: Load fills the block and the language and code page, the
 * reader takes what it needs, and the block is dropped again. Where Load returns false, its error
 * text is handed out in place of the value.
 */
#include "paymentcontrol/common/version_info.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/process.h"
#include "platform/registry.h"

namespace paymentcontrol {
namespace {

// The position is the index ReadValue takes, and the readers in the header pass fixed numbers, so
// new keys belong at the end.
constexpr const char* kStringKeys[] = {"Comments",        "CompanyName",      "FileDescription",
                                       "FileVersion",     "InternalName",     "LegalCopyright",
                                       "LegalTrademarks", "OriginalFilename", "ProductName",
                                       "ProductVersion",  "PrivateBuild",     "SpecialBuild"};

}  // namespace

// Call it right after the version function that failed, since it reads the last error at that
// moment.
std::string VersionErrorText() {
  uint32_t code = platform::versionLastError();
  if (code == 0) return {};
  return "Error #" + std::to_string(code) + " - " +
         platform::systemErrorText(static_cast<LONG>(code));
}

TVerInfo::TVerInfo(const std::string& FileName) {
  uint32_t handle = 0;
  uint32_t size = GetFileVersionInfoSizeA(FileName.c_str(), &handle);
  fHasVerInfo = size > 0;
  if (!fHasVerInfo) return;
  fVerInfo.assign(size, '\0');
  if (!GetFileVersionInfoA(FileName.c_str(), handle, size, fVerInfo.data()))
    throw std::runtime_error("Can't load version information");
  void* fixed = nullptr;
  uint32_t length = 0;
  if (!VerQueryValueA(fVerInfo.data(), "\\", &fixed, &length))
    throw std::runtime_error("Can't read fixed file information");
  if (length != sizeof(platform::FixedFileInfo))
    throw std::runtime_error("Fixed file information record wrong size");
  std::memcpy(&fFixedFileInfo, fixed, sizeof fFixedFileInfo);
}

std::string TVerInfo::getVersion() const {
  // All four numbers from the file version, so every version check compares like with like.
  const auto& f = fFixedFileInfo;
  return std::to_string(f.dwFileVersionMS >> 16) + "." +
         std::to_string(f.dwFileVersionMS & 0xffff) + "." +
         std::to_string(f.dwFileVersionLS >> 16) + "." + std::to_string(f.dwFileVersionLS & 0xffff);
}

std::string FileVersionText(const std::string& path) {
  try {
    return TVerInfo(path).getVersion();
  } catch (const std::exception&) {
    return {};
  }
}

void TFileVersionInfo::setVerFileName(const std::string& name) {
  if (name != fVerFileName) fVerFileName = name;
}

// A name with a slash, backslash or colon is taken as a path. A bare name that matches no loaded
// module is returned as it stands.
std::string TFileVersionInfo::FileToRead() const {
  if (fVerFileName.empty()) return platform::runningProgramFile();
  if (fVerFileName.find_first_of("\\/:") == std::string::npos) {
    std::string loaded = platform::loadedModulePath(fVerFileName);
    if (!loaded.empty()) return loaded;
  }
  return fVerFileName;
}

bool TFileVersionInfo::Load(std::string& errorText) {
  // Reset first, so that a failed load leaves nothing of the file read before.
  fVerFileCPID = 0;
  fVerFileLangID = 0;
  pVerInfoBlock.clear();
  const std::string file = FileToRead();
  uint32_t size = GetFileVersionInfoSizeA(file.c_str(), &uiHandle);
  if (size == 0) {
    errorText = VersionErrorText();
    return false;
  }
  pVerInfoBlock.assign(size, '\0');
  if (!GetFileVersionInfoA(file.c_str(), uiHandle, size, pVerInfoBlock.data())) {
    errorText = VersionErrorText();
    pVerInfoBlock.clear();
    return false;
  }
  void* translation = nullptr;
  if (!VerQueryValueA(pVerInfoBlock.data(), "\\VarFileInfo\\Translation", &translation,
                      &uiTranslate) ||
      uiTranslate < 4) {
    std::string text = VersionErrorText();
    pVerInfoBlock.clear();
    throw std::runtime_error(text);
  }
  uint16_t pair[2];
  std::memcpy(pair, translation, sizeof pair);
  fVerFileLangID = pair[0];
  fVerFileCPID = pair[1];
  return true;
}

std::string TFileVersionInfo::ReadValue(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kStringKeys))) return {};
  std::string errorText;
  if (!Load(errorText)) return errorText;
  char sub[64];
  // The key is made of four hex digits each for language and code page: 0x0409 and 1252 give
  // "040904e4". The longest path takes 41 characters and its end mark, well within the buffer.
  std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%.4x%.4x\\%s",
                static_cast<unsigned>(fVerFileLangID), static_cast<unsigned>(fVerFileCPID),
                kStringKeys[index]);
  void* value = nullptr;
  uint32_t length = 0;
  // The value points into pVerInfoBlock, so it is copied into the string before the block is
  // cleared.
  std::string result = VerQueryValueA(pVerInfoBlock.data(), sub, &value, &length)
                           ? std::string(static_cast<const char*>(value))
                           : VersionErrorText();
  pVerInfoBlock.clear();
  return result;
}

std::string TFileVersionInfo::StrVerFileLang() {
  std::string errorText;
  if (!Load(errorText)) return errorText;
  pVerInfoBlock.clear();
  return platform::languageName(static_cast<uint16_t>(fVerFileLangID));
}

std::string TFileVersionInfo::StrVerFileCP() {
  std::string errorText;
  if (!Load(errorText)) return errorText;
  pVerInfoBlock.clear();
  // The control has no string resources of its own to name a code page the platform does not.
  return platform::codePageName(fVerFileCPID).value_or("Unicode");
}

}  // namespace paymentcontrol
