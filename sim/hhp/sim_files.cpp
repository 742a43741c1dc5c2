/*
 * Reads script text in binary, so line endings arrive unchanged; a file that can't be opened gives
 * empty text. The variables are looked up at each call, so a changed value takes effect at once.
 */
#include "sim/hhp/sim_files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace sim {

std::string ScriptFileText(const char* variable) {
  const char* path = std::getenv(variable);
  if (!path || !*path) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// lastThread_ is changed here without a lock, so callers on several threads must hold their own.
void ThreadMarkingLog::write(std::string_view line) {
  const char* path = std::getenv(variable_);
  if (!path || !*path) return;
  std::ofstream out(path, std::ios::app);
  std::ostringstream thread;
  thread << std::this_thread::get_id();
  if (thread.str() != lastThread_) {
    lastThread_ = thread.str();
    out << "thread\t" << gettid() << '\n';
  }
  out << line << '\n';
}

}  // namespace sim
