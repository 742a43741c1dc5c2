/*
 * Turns Windows path text into one absolute form and maps it to host paths below the prefix, and
 * back. Text enters through splitAny, which resolves relative forms against the working folder and
 * leaves the parsing to splitAbsolute; the SplitPath is then either joined to Windows text again
 * or walked on disk, component by component, by toHostPath. The working folder g_cwd is shared
 * state guarded by g_cwdMutex. The prefix is read from the environment at each call, and
 * createHostFolders makes nothing while prefixRefusal gives a reason.
 */
#include "platform/paths.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/process.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::mutex g_cwdMutex;
// Holds a normalised absolute path at all times: setCurrentDirectory stores nothing else, and
// splitAny relies on it to resolve relative paths.
std::string g_cwd = "C:\\";

struct SplitPath {
  std::string root;                // "C:\" or "\\server\share\"
  std::vector<std::string> parts;  // components below the root
  bool trailingSeparator = false;
};

std::vector<std::string> components(std::string_view rest) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find('\\', i);
    if (j == std::string_view::npos) j = rest.size();
    std::string_view c = rest.substr(i, j - i);
    if (c.empty() || c == ".") {
      // skipped
    } else if (c == "..") {
      if (!parts.empty()) parts.pop_back();  // never above the root
    } else {
      parts.emplace_back(c);
    }
    i = j + 1;
  }
  return parts;
}

// Looks only at the letter and the colon, so "C:name" passes too; splitAny tells it from "C:\name"
// by the third character.
bool isDriveRoot(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Splits an absolute Windows path (backslashes only) into root and components.
std::optional<SplitPath> splitAbsolute(std::string_view p) {
  SplitPath out;
  std::string_view rest;
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    size_t serverEnd = p.find('\\', 2);
    if (serverEnd == std::string_view::npos || serverEnd == 2) return std::nullopt;
    size_t shareEnd = p.find('\\', serverEnd + 1);
    if (shareEnd == std::string_view::npos) shareEnd = p.size();
    if (shareEnd == serverEnd + 1) return std::nullopt;
    std::string_view server = p.substr(2, serverEnd - 2);
    std::string_view share = p.substr(serverEnd + 1, shareEnd - serverEnd - 1);
    // Server and share become folder names below the prefix in toHostPath, where ".." would climb
    // out of their place.
    if (server == "." || server == ".." || share == "." || share == "..") return std::nullopt;
    out.root = "\\\\" + std::string(server) + "\\" + std::string(share) + "\\";
    rest = shareEnd < p.size() ? p.substr(shareEnd + 1) : std::string_view{};
  } else if (isDriveRoot(p)) {
    out.root =
        std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])))) + ":\\";
    rest = p.substr(2);
  } else {
    return std::nullopt;
  }
  out.parts = components(rest);
  // The root already ends in a backslash, so a trailing one counts only when components remain:
  // "C:\a\" keeps it, while "C:\a\..\" becomes just "C:\".
  out.trailingSeparator = !p.empty() && p.back() == '\\' && !out.parts.empty();
  return out;
}

std::optional<SplitPath> splitAny(std::string_view winPath) {
  if (winPath.find('\0') != std::string_view::npos || winPath.empty()) return std::nullopt;
  std::string p(winPath);
  for (char& c : p)
    if (c == '/') c = '\\';
  if ((p.size() >= 2 && p[0] == '\\' && p[1] == '\\') ||
      (isDriveRoot(p) && p.size() > 2 && p[2] == '\\'))
    return splitAbsolute(p);
  // One copy serves the whole call, so base and the text joined below agree even if another thread
  // changes the folder.
  std::string cwd = currentDirectory();
  auto base = splitAbsolute(cwd);
  if (!base) return std::nullopt;
  if (isDriveRoot(p)) {
    // "X:name": relative to the working folder when it is on that drive, else to the drive root.
    if (std::toupper(static_cast<unsigned char>(p[0])) == base->root[0])
      return splitAbsolute(p.size() == 2 ? cwd : cwd + "\\" + p.substr(2));
    return splitAbsolute(p.substr(0, 2) + "\\" + p.substr(2));
  }
  if (p[0] == '\\') return splitAbsolute(base->root + p.substr(1));
  return splitAbsolute(cwd + "\\" + p);
}

std::string join(const SplitPath& s) {
  std::string out = s.root;
  for (size_t i = 0; i < s.parts.size(); ++i) {
    if (i) out += '\\';
    out += s.parts[i];
  }
  if (s.trailingSeparator) out += '\\';
  return out;
}

// The entry of `dir` named `name` without regard to case; an exact match wins.
std::optional<std::string> matchEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return name;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> found;
  for (const auto& e : it) {
    std::string n = e.path().filename().string();
    // Of several names that differ only in case the smallest is taken, "README" before "Readme",
    // so the choice does not depend on the order in which the folder is read.
    if (equalsNoCase(n, name) && (!found || n < *found)) found = n;
  }
  return found;
}

}  // namespace

fs::path prefix() { return fs::path(prefixText()); }

std::string prefixText() {
  if (const char* p = std::getenv("KEL_PREFIX"); p && *p) return p;
  const char* home = std::getenv("HOME");
  std::string text = home && *home ? home : "/tmp";
  if (text.back() != '/') text += '/';  // as a path's "/" joins them
  return text + ".local/share/brightmoor";
}

std::string prefixDescription() {
  const char* p = std::getenv("KEL_PREFIX");
  return prefix().string() + (p && *p ? " (KEL_PREFIX)" : " (the default; KEL_PREFIX is not set)");
}

std::optional<std::string> prefixRefusal() {
  const char* p = std::getenv("KEL_PREFIX");
  if (!p || !*p) return std::nullopt;
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (fs::is_directory(st)) return std::nullopt;
  return "KEL_PREFIX=" + std::string(p) +
         (fs::exists(st) ? " is not a folder" : " names no folder (it is not created)") +
         "; create it, or unset KEL_PREFIX to use the default prefix";
}

bool requirePrefix() {
  auto refused = prefixRefusal();
  if (!refused) return true;
  std::cerr << programName() << ": " << *refused << std::endl;
  return false;
}

bool createHostFolders(const fs::path& folder) {
  if (prefixRefusal()) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The folder itself decides, not the error of create_directories, so one that exists already or
  // that another process has just made counts as success.
  return fs::is_directory(folder, ec);
}

std::string hostLookupText(std::string_view winPath) {
  std::string text = "looked in host folder ";
  if (auto host = toHostPath(winPath))
    text += host->parent_path().string() + " for " + host->filename().string();
  else
    text += "(none: " + std::string(winPath) + " is no usable path)";
  return text + "; prefix " + prefixDescription();
}

std::string currentDirectory() {
  std::lock_guard lock(g_cwdMutex);
  return g_cwd;
}

void setCurrentDirectory(std::string_view winPath) {
  // Done before the lock is taken: for a relative path normalizeWindowsPath calls
  // currentDirectory, which locks the same non-recursive mutex. An unusable path leaves the folder
  // as it was.
  std::string n = normalizeWindowsPath(winPath);
  if (n.empty()) return;
  std::lock_guard lock(g_cwdMutex);
  g_cwd = n;
}

std::string normalizeWindowsPath(std::string_view winPath) {
  auto s = splitAny(winPath);
  return s ? join(*s) : std::string();
}

std::optional<fs::path> toHostPath(std::string_view winPath) {
  auto s = splitAny(winPath);
  if (!s) return std::nullopt;
  fs::path host = prefix();
  std::vector<std::string> walk;
  if (s->root[0] == '\\') {
    size_t serverEnd = s->root.find('\\', 2);
    host /= "unc";
    walk.push_back(s->root.substr(2, serverEnd - 2));
    // For "\\srv\pub\" serverEnd is 5 and the size 10, so this takes 3 characters, "pub", without
    // the final backslash.
    walk.push_back(s->root.substr(serverEnd + 1, s->root.size() - serverEnd - 2));
  } else {
    host /= "drives";
    walk.push_back(
        std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(s->root[0])))));
  }
  walk.insert(walk.end(), s->parts.begin(), s->parts.end());
  bool matching = true;
  for (const auto& c : walk) {
    if (matching) {
      if (auto m = matchEntry(host, c)) {
        host /= *m;
        continue;
      }
      // Nothing can exist below a missing component, so the rest is appended without reading the
      // disk.
      matching = false;
    }
    host /= c;
  }
  return host;
}

std::optional<fs::path> libraryHostPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  // The text is judged as given, before any "/" is converted: "C:/x.dll" and "C:x.dll" give
  // nothing, and "//server/share/x.dll" is taken as a host path.
  if (path.front() == '/') return fs::path(path);
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                     path[1] == ':' && path[2] == '\\';
  const bool unc = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
  if (!drive && !unc) return std::nullopt;
  return toHostPath(path);
}

std::optional<std::string> hostToWindowsPath(const fs::path& host) {
  fs::path abs = fs::absolute(host).lexically_normal();
  fs::path root = fs::absolute(prefix()).lexically_normal();
  // The comparison is by text alone, so links are not followed and the host path need not exist. A
  // path outside the prefix begins with ".." here.
  auto rel = abs.lexically_relative(root);
  std::vector<std::string> parts;
  for (const auto& c : rel) parts.push_back(c.string());
  if (parts.empty() || parts[0] == "..") return std::nullopt;
  std::string out;
  size_t next;
  // For drives/c/x below the prefix, the letter makes "C:\" and the loop adds the parts from index
  // 2 on. The prefix itself, or drives alone, has no Windows path and gives nothing.
  if (parts[0] == "drives" && parts.size() >= 2 && parts[1].size() == 1) {
    out = toUpper(parts[1]) + ":\\";
    next = 2;
  } else if (parts[0] == "unc" && parts.size() >= 3) {
    out = "\\\\" + parts[1] + "\\" + parts[2] + "\\";
    next = 3;
  } else {
    return std::nullopt;
  }
  for (size_t i = next; i < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    if (i > next) out += '\\';
    out += parts[i];
  }
  return out;
}

}  // namespace platform
