/*
 * Creates a uniquely named folder tree, points KEL_PREFIX at it, and undoes both on destruction.
 * writeFile and readFile find their file through host(), so they share its exception for a path
 * that cannot be translated. The environment belongs to the whole process, so objects whose lives
 * overlap must end in reverse order of creation.
 */
#include "testing/temp_prefix.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "platform/paths.h"

namespace testing_support {

TempPrefix::TempPrefix() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kelprefix-XXXXXX").string();
  // mkdtemp replaces the X's in place, so tmpl then holds the real name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary prefix");
  root_ = tmpl;
  std::filesystem::create_directories(root_ / "drives" / "c");
  std::filesystem::create_directories(root_ / "unc");
  if (const char* old = std::getenv("KEL_PREFIX")) {
    hadOldPrefix_ = true;
    oldPrefix_ = old;
  }
  setenv("KEL_PREFIX", root_.c_str(), 1);
}

TempPrefix::~TempPrefix() {
  if (hadOldPrefix_)
    setenv("KEL_PREFIX", oldPrefix_.c_str(), 1);
  else
    unsetenv("KEL_PREFIX");
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempPrefix::host(std::string_view winPath) const {
  auto p = platform::toHostPath(winPath);
  if (!p) throw std::runtime_error("not a usable Windows path: " + std::string(winPath));
  return *p;
}

void TempPrefix::writeFile(std::string_view winPath, std::string_view bytes) const {
  auto p = host(winPath);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

// A file that cannot be opened reads as an empty string.
std::string TempPrefix::readFile(std::string_view winPath) const {
  std::ifstream in(host(winPath), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
