#pragma once
// The platform's regsvr32: registers an in-process server library in the prefix's registry by
// calling its DllRegisterServer, or removes it with DllUnregisterServer.
//
//   regsvr32 [/u] [/s] library...
//
// A library is a host path or a Windows path in the prefix ("C:\KEL\libX.so"). Exit status as
// regsvr32 gives it: 0 done, 1 a command line it does not take, 3 a library that does not load,
// 4 one without the entry point, 5 an entry point that failed; with several libraries, the first
// failure's.
#include <iosfwd>
#include <functional>
#include <string>
#include <vector>

namespace platform::com {

inline constexpr int kRegSvrOk = 0;
inline constexpr int kRegSvrBadArguments = 1;
inline constexpr int kRegSvrLoadFailed = 3;
inline constexpr int kRegSvrNoEntryPoint = 4;
inline constexpr int kRegSvrCallFailed = 5;

// Runs the command line (without the program's name); success messages go to `out` unless /s
// asks for silence, failures always to `err`. `ready`, when given, is asked once the command
// line is understood and before any library is touched; false ends it with kRegSvrBadArguments
// (the program checks its prefix there, so --help needs none).
int regsvr32Main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 const std::function<bool()>& ready = {});

}  // namespace platform::com
