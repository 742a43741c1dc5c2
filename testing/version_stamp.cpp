/*
 * Copies a program with objcopy while replacing the version note it carries. CopyWithFileVersion
 * edits the source's decoded record, CopyWithVersionRecord encodes a record into a block, and
 * CopyWithVersionBlock wraps a block into a note; each passes its result to the next, and Restamp
 * makes the copy. An empty version leaves that chain and calls Restamp without a note.
 */
#include "testing/version_stamp.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

extern char** environ;

namespace testing_support {
namespace {

// objcopy with these arguments; true when it ran and succeeded.
bool RunObjcopy(std::vector<std::string> args) {
  args.insert(args.begin(), "objcopy");
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change from here until the
  // spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "objcopy", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The source's record moves out of the way (renamed, so the image's layout stays as it was), and
// the new note, when there is one, is added as a section of its own.
bool Restamp(const std::string& from, const std::string& to,
             const std::optional<std::string>& note) {
  const std::string section = platform::kVersionSectionName;
  std::vector<std::string> args = {"--rename-section", section + "=.note.kel.replaced"};
  std::string noteFile = to + ".version-note";
  if (note) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before objcopy reads it.
    std::ofstream(noteFile, std::ios::binary | std::ios::trunc) << *note;
    args.insert(args.end(), {"--add-section", section + "=" + noteFile, "--set-section-flags",
                             section + "=contents,readonly"});
  }
  args.insert(args.end(), {from, to});
  bool ok = RunObjcopy(args);
  std::error_code ec;
  // Runs after a failed objcopy too; without a note there is no file, which is no error here.
  std::filesystem::remove(noteFile, ec);
  if (ok) ::chmod(to.c_str(), 0755);
  return ok;
}

std::optional<platform::VersionRecord> RecordOf(const std::string& file) {
  uint32_t handle = 0;
  uint32_t size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (size == 0) return std::nullopt;
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(file.c_str(), handle, size, block.data())) return std::nullopt;
  return platform::DecodeVersionRecord(block);
}

}  // namespace

bool CopyWithFileVersion(const std::string& from, const std::string& to,
                         const std::string& version) {
  if (version.empty()) return Restamp(from, to, std::nullopt);
  auto numbers = platform::ParseVersionNumbers(version);
  if (!numbers) return false;
  // A source without a readable record starts from an empty one, so the copy still gets a version.
  platform::VersionRecord record = RecordOf(from).value_or(platform::VersionRecord{});
  record.fileVersion = record.productVersion = *numbers;
  bool fileVersionSet = false;
  for (auto& [key, value] : record.strings) {
    if (key == "FileVersion" || key == "ProductVersion") {
      value = version;
      fileVersionSet = fileVersionSet || key == "FileVersion";
    }
  }
  if (!fileVersionSet) record.strings.emplace_back("FileVersion", version);
  return CopyWithVersionRecord(from, to, record);
}

bool CopyWithVersionRecord(const std::string& from, const std::string& to,
                           const platform::VersionRecord& record) {
  return CopyWithVersionBlock(from, to, platform::EncodeVersionRecord(record));
}

bool CopyWithVersionBlock(const std::string& from, const std::string& to,
                          const std::string& block) {
  return Restamp(from, to, platform::EncodeVersionNote(block));
}

}  // namespace testing_support
