#include "platform/process.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {
std::mutex g_argsMutex;
std::string g_tail;
}  // namespace

void setCommandLine(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  std::lock_guard lock(g_argsMutex);
  g_tail = tail;
}

std::string commandLineTail() {
  std::lock_guard lock(g_argsMutex);
  return g_tail;
}

}  // namespace platform
