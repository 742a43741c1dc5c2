#pragma once
// What scripts/install-prefix.sh does, for tests: programs linked into a prefix's "C:\KEL\", so
// a Windows command line such as "C:\KEL\Melvane.exe INV_1.TXT" starts them. A test links its
// own fake program under a real program's name the same way.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The programs the install step links, as build/bin names them.
const std::vector<std::string>& installedProgramNames();

// Links `program` (a host file) as <prefixRoot>/drives/c/KEL/<name>, replacing an earlier link
// of that name. Returns the link's path.
std::filesystem::path linkIntoKel(const std::filesystem::path& prefixRoot, std::string_view name,
                                  const std::filesystem::path& program);

// Links every program of installedProgramNames() that <buildDir>/bin holds; returns their names.
std::vector<std::string> installBuiltPrograms(const std::filesystem::path& prefixRoot,
                                              const std::filesystem::path& buildDir);

}  // namespace testing_support
