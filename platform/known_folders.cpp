/*
 * Works out folder names as Windows paths from environment variables with fixed fallbacks, and
 * hands two of them out through the Windows-style calls at the end. Text from a folder variable
 * goes through normalizeWindowsPath, whose empty result means an unusable path: tempFolder and
 * allUsersProfileFolder then fall back, while systemFolder returns nothing. Only tempFolder
 * creates or changes a folder, through makePrivateFolder, and it does so at each call. No result
 * is cached here, so a changed variable shows at the next call.
 */
#include "platform/known_folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Creates the host folder of `winFolder` private to the user: mode 0700, and an existing folder
// that others may enter is narrowed to 0700. Parents are created with the usual rights.
void makePrivateFolder(const std::string& winFolder) {
  auto host = toHostPath(winFolder);
  if (!host || !createHostFolders(host->parent_path())) return;
  // The rights are given with mkdir itself, so a new folder does not start out with wider ones.
  // EEXIST goes on to the check below.
  if (::mkdir(host->c_str(), 0700) != 0 && errno != EEXIST) return;
  struct stat st;
  if (::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0077) != 0)
    ::chmod(host->c_str(), 0700);
}

}  // namespace

std::string tempFolder() {
  std::string folder;
  if (const char* t = std::getenv("KEL_TEMP"); t && *t) folder = normalizeWindowsPath(t);
  if (folder.empty()) folder = "C:\\Users\\" + userName() + "\\AppData\\Local\\Temp\\";
  if (folder.back() != '\\') folder += '\\';
  makePrivateFolder(folder);
  return folder;
}

std::string commonAppDataFolder() { return "C:\\ProgramData\\"; }

std::string allUsersProfileFolder() {
  std::string folder;
  if (const char* v = std::getenv("ALLUSERSPROFILE"); v && *v) folder = normalizeWindowsPath(v);
  if (folder.empty()) folder = commonAppDataFolder();
  // "C:\" has three characters and keeps its backslash: a bare "C:" would mean the working folder
  // on that drive.
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

std::string systemFolder() {
  std::string windows = "C:\\Windows";
  if (const char* r = std::getenv("KEL_SYSTEMROOT"); r && *r) {
    // Only a full path names a folder: a drive and its root, or a share.
    std::string_view given(r);
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    // "D:win" and "win" fail both tests and give an empty result; normalizeWindowsPath alone would
    // resolve them against the working folder.
    const bool drive = given.size() >= 3 && given[1] == ':' && separator(given[2]);
    const bool share = given.size() >= 2 && separator(given[0]) && separator(given[1]);
    windows = drive || share ? normalizeWindowsPath(given) : std::string();
  }
  if (windows.empty()) return {};
  if (windows.back() != '\\') windows += '\\';
  return windows + "system32";
}

std::string userName() {
  std::string name;
  std::vector<char> buf(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && *found->pw_name)
    name = found->pw_name;
  else if (const char* u = std::getenv("USER"); u && *u)
    name = u;
  else
    name = "user";
  // The name becomes a path component.
  for (char& c : name)
    if (c == '\\' || c == '/' || c == ':') c = '_';
  // As a path component, ".." would be resolved as a step up instead of naming a folder.
  if (name == "." || name == "..") name = "user";
  return name;
}

}  // namespace platform

uint32_t GetTempPathA(uint32_t size, char* buffer) {
  // This creates the folder even when the caller only asks for the size.
  std::string path = platform::tempFolder();
  constexpr size_t kMaxPath = 260;  // with the terminating NUL
  if (path.size() + 1 > kMaxPath) return 0;
  auto needed = static_cast<uint32_t>(path.size() + 1);
  if (!buffer || size < needed) return needed;
  std::memcpy(buffer, path.c_str(), needed);
  return needed - 1;
}

uint32_t GetSystemDirectoryA(char* buffer, uint32_t size) {
  std::string path = platform::systemFolder();
  if (path.empty()) return 0;
  auto needed = static_cast<uint32_t>(path.size() + 1);
  if (!buffer || size < needed) return needed;
  std::memcpy(buffer, path.c_str(), needed);
  return needed - 1;
}
