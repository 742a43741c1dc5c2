#pragma once
// Puts words on the host's command line for the life of the object (the "/STAYONTOP" switch is
// read from there), and gives the tests' one-word line back at its end.
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace pinpad_test {

class HostCommandLine {
 public:
  explicit HostCommandLine(std::vector<std::string> words) : words_(std::move(words)) {
    for (auto& w : words_) argv_.push_back(w.data());
    platform::setCommandLine(static_cast<int>(argv_.size()), argv_.data());
  }
  ~HostCommandLine() {
    static char program[] = "tests";
    char* argv[] = {program};
    platform::setCommandLine(1, argv);
  }
  HostCommandLine(const HostCommandLine&) = delete;
  HostCommandLine& operator=(const HostCommandLine&) = delete;

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

}  // namespace pinpad_test
