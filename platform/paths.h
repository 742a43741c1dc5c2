#pragma once
// Windows paths inside, host paths at the moment of access.
//
// The prefix folder plays the Windows machine: <prefix>/drives/c/ is "C:\",
// <prefix>/unc/<server>/<share>/ is "\\server\share\". Lookups are case-insensitive per
// component; ".." never climbs above the drive or share root.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The prefix: $KEL_PREFIX, else ~/.local/share/brightmoor. Read at each call.
std::filesystem::path prefix();
// The same path as text, without a path object (a file stamp asked for at every exchange).
std::string prefixText();
// The prefix for a person: "<path> (KEL_PREFIX)" or "<path> (the default; KEL_PREFIX is not
// set)".
std::string prefixDescription();
// Why the prefix cannot be used: a KEL_PREFIX that names no existing folder (it is never
// created). Nothing when it can be used; the default prefix is made as it is needed.
std::optional<std::string> prefixRefusal();
// For a program's start: false, after "<program>: <refusal>" on standard error, when the prefix
// cannot be used.
bool requirePrefix();
// Creates a host folder with its missing parents, unless the prefix cannot be used (so a
// KEL_PREFIX that names nothing is never made). True when the folder exists afterwards.
bool createHostFolders(const std::filesystem::path& folder);
// Where a Windows path was looked for, for standard error: "looked in host folder <folder>
// for <name>; prefix <prefixDescription()>".
std::string hostLookupText(std::string_view winPath);

// The working folder that relative Windows paths start from (default "C:\").
std::string currentDirectory();
void setCurrentDirectory(std::string_view winPath);

// A Windows path made absolute and normalised: "/" read as "\", "." and ".." resolved (never
// above the root), repeated separators collapsed. The root keeps its form ("C:\" or
// "\\server\share\"); the rest keeps its letter case. Empty when the text is no usable path.
std::string normalizeWindowsPath(std::string_view winPath);

// The host path of a Windows path. Existing components are matched case-insensitively against
// what is on disk; the first missing component and all after it are kept as written.
// Empty optional for an unusable path (no drive or share, embedded NUL).
std::optional<std::filesystem::path> toHostPath(std::string_view winPath);

// The host file of a library as a registry value or a search names it: an absolute host path as
// it stands, a Windows path ("C:\KEL\x.dll", "\\server\share\x.dll") through the prefix. Nothing
// for anything else (a bare or relative name, an embedded NUL), so that no library search path can
// pick the file.
std::optional<std::filesystem::path> libraryHostPath(std::string_view path);

// The Windows path of a host path inside the prefix ("<prefix>/drives/c/x" gives "C:\x");
// nothing for a host path outside it.
std::optional<std::string> hostToWindowsPath(const std::filesystem::path& host);

}  // namespace platform
