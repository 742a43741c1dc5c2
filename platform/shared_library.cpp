/*
 * Wraps the dynamic loader. A handle from opening serves entry lookups, which gather the names not
 * found in one string, until it is closed; a separate call pins the library holding this code.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

void* openSharedLibrary(const std::string& path, std::string* why) {
  // Clears an error left by an earlier call, so the reason read below belongs to this dlopen.
  dlerror();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library && why) {
    const char* reason = dlerror();
    *why = reason ? reason : "";
  }
  return library;
}

void* sharedLibraryEntry(void* library, std::string_view name, std::string* missing) {
  // The view need not end in a null character, so dlsym gets a copy that does.
  void* entry = library ? dlsym(library, std::string(name).c_str()) : nullptr;
  if (!entry && missing) *missing += (missing->empty() ? "" : ", ") + std::string(name);
  return entry;
}

void closeSharedLibrary(void* library) {
  if (library) dlclose(library);
}

void keepOwnCodeLoaded() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&keepOwnCodeLoaded), &info) || !info.dli_fname) return;
  // Found only when loaded already; the no-delete mark stays after the handle is given back.
  if (void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(self);
}

}  // namespace platform
