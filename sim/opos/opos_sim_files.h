#pragma once
// Tests' hold on the simulated pad (opos_pad.h): its script, its log and its form memory as files
// in a folder of the test's, named by the pad's environment variables while the object lives, so
// a pad loaded into another process (a C host) is scripted the same way.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class OposSimFiles {
 public:
  explicit OposSimFiles(const std::filesystem::path& folder);
  ~OposSimFiles();
  OposSimFiles(const OposSimFiles&) = delete;
  OposSimFiles& operator=(const OposSimFiles&) = delete;

  // Replaces the script (read when the pad is next made: at the first open after every service
  // was closed).
  void script(const std::vector<std::string>& lines) const;
  std::vector<std::string> log() const;
  std::string logText() const;
  void clearLog() const;
  // The lines of the log that start with `prefix`.
  std::vector<std::string> logOf(std::string_view prefix) const;

  // Puts a form into the pad's memory, as if stored earlier: one of the sample form files
  // (sim/opos/forms, by file name) under its number.
  void storeSampleForm(int index, std::string_view fileName) const;
  const std::filesystem::path& memory() const { return memory_; }

 private:
  std::filesystem::path script_, log_, memory_;
};

// The folder of the sample form files ("Logo.icg" ... "PIN.icg").
std::filesystem::path SampleFormsFolder();

}  // namespace sim
