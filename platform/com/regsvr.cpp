/*
 * Carries out a regsvr32 command line. The arguments are read completely before any library is
 * touched, so a flag applies to all the libraries wherever it stands. Each library is then mapped
 * to a host path and handed to the activation code, and the outcome becomes a message and an exit
 * code. A failed library does not stop the ones after it.
 */
#include "platform/com/regsvr.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "platform/com/activation.h"
#include "platform/com/error_info.h"
#include "platform/paths.h"

namespace platform::com {
namespace {

constexpr char kUsage[] =
    "usage: regsvr32 [/u] [/s] library...\n"
    "  Registers each in-process server library in the prefix's registry (its\n"
    "  DllRegisterServer), so programs in the prefix can create its classes.\n"
    "  /u  unregister instead (DllUnregisterServer)\n"
    "  /s  silent: no message when it succeeds (failures are still reported)\n"
    "  A library is a host path or a Windows path in the prefix (\"C:\\KEL\\libX.so\").\n"
    "  The prefix is $KEL_PREFIX, else ~/.local/share/brightmoor.\n";

// Gives lower-case digits, unlike hresultHex: E_OUTOFMEMORY prints as 0x8007000e.
std::string hexCode(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(hr));
  return text;
}

// A Windows path ("X:\..." or "\\server\share\...") is looked up in the prefix.
std::filesystem::path hostPathOf(const std::string& library) {
  // The size is tested before the characters are indexed. A slash must follow the colon, so
  // "C:libX.so" stays a host path.
  const bool drive =
      library.size() >= 3 && library[1] == ':' && (library[2] == '\\' || library[2] == '/');
  const bool unc = library.size() >= 2 && library[0] == '\\' && library[1] == '\\';
  if (drive || unc)
    if (auto host = toHostPath(library)) return *host;
  // A Windows path that toHostPath cannot map also ends up here, unchanged, and is left to the
  // load step.
  return library;
}

int registerOne(const std::string& library, bool unregister, bool silent, std::ostream& out,
                std::ostream& err) {
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  // Error information is per call: without this, a description left by the previous library could
  // be printed as the reason for this one.
  ClearErrorInfo();
  // If the call returns without setting this, the result is reported as a load failure.
  ServerCall call = ServerCall::kNotLoaded;
  const std::filesystem::path host = hostPathOf(library);
  const HRESULT hr =
      unregister ? unregisterServerLibrary(host, &call) : registerServerLibrary(host, &call);
  const auto info = GetErrorInfo();
  // The server's own description wins over the general text of the code, which may be empty.
  const std::string why = info && !info->description.empty() ? info->description : hresultText(hr);
  switch (call) {
    case ServerCall::kNotLoaded:
      err << "The module \"" << library << "\" failed to load.\n"
          << "Make sure the file is at that path and its dependent libraries can be found.\n"
          << why << std::endl;
      return kRegSvrLoadFailed;
    case ServerCall::kNoExport:
      err << "The module \"" << library << "\" was loaded but the entry-point " << entry
          << " was not found.\n"
          << "Make sure \"" << library << "\" is an in-process server library." << std::endl;
      return kRegSvrNoEntryPoint;
    case ServerCall::kCalled: break;
  }
  // Reached only when the entry point ran, so hr is judged here alone. FAILED tests the sign, so
  // S_FALSE counts as success.
  if (FAILED(hr)) {
    err << "The module \"" << library << "\" was loaded but the call to " << entry
        << " failed with error code " << hexCode(hr) << ".\n"
        << why << std::endl;
    return kRegSvrCallFailed;
  }
  if (!silent) out << entry << " in " << library << " succeeded." << std::endl;
  return kRegSvrOk;
}

}  // namespace

int regsvr32Main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 const std::function<bool()>& ready) {
  bool unregister = false;
  bool silent = false;
  std::vector<std::string> libraries;
  for (const auto& a : arguments) {
    // Help ends the run at once, even after libraries were named, but a bad flag standing before
    // it is reported first.
    if (a == "/?" || a == "-?" || a == "-h" || a == "--help") {
      out << kUsage;
      return kRegSvrOk;
    }
    if (a.size() == 2 && (a[0] == '/' || a[0] == '-')) {
      const char flag = static_cast<char>(std::tolower(static_cast<unsigned char>(a[1])));
      if (flag == 'u') {
        unregister = true;
        continue;
      }
      if (flag == 's') {
        silent = true;
        continue;
      }
    }
    // A longer "/..." is a host path.
    if (!a.empty() && (a[0] == '-' || (a[0] == '/' && a.size() == 2))) {
      // "/x" is refused here while "/opt/libX.so" is kept as a library. A file name that starts
      // with a dash has to be given with a folder, such as "./-x.so".
      err << "Unrecognized flag: " << a << "\n" << kUsage;
      return kRegSvrBadArguments;
    }
    libraries.push_back(a);
  }
  if (libraries.empty()) {
    err << "No library was named.\n" << kUsage;
    return kRegSvrBadArguments;
  }
  // An empty std::function is skipped, since calling one throws.
  if (ready && !ready()) return kRegSvrBadArguments;
  int result = kRegSvrOk;
  for (const auto& library : libraries) {
    const int code = registerOne(library, unregister, silent, out, err);
    // Only the first failure is kept: codes 0, 3, 0, 5 give 3.
    if (result == kRegSvrOk) result = code;
  }
  return result;
}

}  // namespace platform::com
