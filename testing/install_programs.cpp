/*
 * Links built programs into a prefix's KEL folder: installBuiltPrograms walks the fixed name list
 * and hands each executable it finds to linkIntoKel.
 */
#include "testing/install_programs.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

const std::vector<std::string>& installedProgramNames() {
  static const std::vector<std::string> names{"Pagoro", "Melvane", "Tresk", "Dorrin",
                                              "Palvo",  "Stilloe", "Scrivo"};
  return names;
}

fs::path linkIntoKel(const fs::path& prefixRoot, std::string_view name, const fs::path& program) {
  fs::path kel = prefixRoot / "drives" / "c" / "KEL";
  fs::create_directories(kel);
  fs::path link = kel / std::string(name);
  std::error_code ec;
  // A missing link is no error here, but create_symlink fails when the name is still there.
  fs::remove(link, ec);
  // A relative target would resolve from the KEL folder, not the working directory.
  fs::create_symlink(fs::absolute(program), link);
  return link;
}

std::vector<std::string> installBuiltPrograms(const fs::path& prefixRoot,
                                              const fs::path& buildDir) {
  std::vector<std::string> linked;
  for (const auto& name : installedProgramNames()) {
    fs::path program = buildDir / "bin" / name;
    std::error_code ec;
    // A program not built is skipped and left out of the result.
    if (!fs::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0) continue;
    linkIntoKel(prefixRoot, name, program);
    linked.push_back(name);
  }
  return linked;
}

}  // namespace testing_support
