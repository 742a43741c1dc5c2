#pragma once
// What the HHP stand-ins share about their files: the text of the script a variable names, and
// the call log that marks when the calling thread changes.
#include <string>
#include <string_view>

namespace sim {

// The content of the file the environment variable names; empty when it names none.
std::string ScriptFileText(const char* variable);

class ThreadMarkingLog {
 public:
  explicit ThreadMarkingLog(const char* variable) : variable_(variable) {}
  // Appends "<line>" to the file the variable names, after "thread\t<id>" when the calling
  // thread is not the one of the line before.
  void write(std::string_view line);

 private:
  const char* variable_;
  std::string lastThread_;
};

}  // namespace sim
