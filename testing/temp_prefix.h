#pragma once
// A fresh prefix (a Windows machine in a temporary folder) for one test; $KEL_PREFIX points at
// it while the object lives, and the folder is removed afterwards.
#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class TempPrefix {
 public:
  TempPrefix();
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Host path of a Windows path inside this prefix, creating no folders.
  std::filesystem::path host(std::string_view winPath) const;
  // Writes a file (raw bytes) at a Windows path, creating its folders.
  void writeFile(std::string_view winPath, std::string_view bytes) const;
  std::string readFile(std::string_view winPath) const;

 private:
  std::filesystem::path root_;
  std::string oldPrefix_;
  bool hadOldPrefix_ = false;
};

}  // namespace testing_support
