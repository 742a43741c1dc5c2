#include "pinpad/core/device/library_release.h"

#include <cxxabi.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>

// The handle of the shared object (or program) this code is linked into, as its statics use it.
extern "C" void* __dso_handle;

namespace pinpad {
namespace {

void RunRelease(void* release) { reinterpret_cast<void (*)()>(release)(); }

}  // namespace

void ArmReleaseAtUnload(void (*release)(), std::string_view key) {
  static std::mutex mutex;
  static std::set<std::pair<void (*)(), std::string>> armed;
  std::lock_guard lock(mutex);
  if (!armed.emplace(release, std::string(key)).second) return;
  // As the compiler registers a static's destructor: tied to this library, so its unload runs it
  // (the plain atexit may not be, under the sanitizers' runtime).
  __cxxabiv1::__cxa_atexit(&RunRelease, reinterpret_cast<void*>(release), &__dso_handle);
}

}  // namespace pinpad
