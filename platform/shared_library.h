#pragma once
// Shared libraries loaded at run time: one way to load them and to bind their entry points.
#include <string>
#include <string_view>

namespace platform {

// Loads the shared library at `path` (or finds it loaded) with every symbol bound now and its
// own symbols kept to itself (RTLD_NOW | RTLD_LOCAL). Null when it cannot be loaded, with the
// loader's reason in *why (when given; empty if the loader gave none).
void* openSharedLibrary(const std::string& path, std::string* why = nullptr);

// The address of the entry point `name` of `library`, or null; the name of one it lacks is added
// to *missing (when given), names joined by ", ".
void* sharedLibraryEntry(void* library, std::string_view name, std::string* missing = nullptr);

// Gives the library back (it stays loaded while anyone else holds it).
void closeSharedLibrary(void* library);

// Keeps the shared library this code was linked into loaded to the process's end, whoever lets
// go of it: for a thread left inside an outside call, which comes back into that code whenever
// the call returns. Nothing when the code is part of the program itself.
void keepOwnCodeLoaded();

}  // namespace platform
