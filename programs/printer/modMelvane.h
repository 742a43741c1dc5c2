#pragma once
// Melvane, the print program: prints the request named on its command line from the store's
// "temp\" folder on the printers assigned to the requesting terminal and files it in "out\".
// It shows no window. Exit code 0 only when the request was printed and filed in "out\" (or
// there was no request); otherwise the reason is in "reject\<name>.log" and the code is 2, so
// the spooler rejects the request.
#include <string>

namespace melvane {

inline constexpr int kExitFiled = 0;
inline constexpr int kExitRejected = 2;

// Reasons written to the reject log when no layout reports an error of its own.
inline constexpr const char* kNoPrinterTable = "Printer Assignment File Not Found";
inline constexpr const char* kShortFirstLine = "Request first line has fewer than 7 fields";
inline constexpr const char* kNotFiled = "Request printed but could not be filed in out\\";

// The whole run for one command line; returns the exit code.
int Main(const std::string& commandLine);

}  // namespace melvane
