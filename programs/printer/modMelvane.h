#pragma once
// Melvane, the print program: prints the request named on its command line from the store's
// "temp\" folder of the store the spooler serves on the printers assigned to the requesting
// terminal and files it in "out\".
// It shows no window. Exit code 0 only when the request was printed and filed in "out\" (or
// there was no request); otherwise the reason is in "reject\<name>.log" and the code is 2, so
// the spooler rejects the request.
#include <string>

#include "reports/program_start.h"

namespace melvane {

inline constexpr int kExitFiled = 0;
inline constexpr int kExitRejected = 2;

// Reasons written to the reject log when no layout reports an error of its own.
inline constexpr const char* kNoPrinterTable = "Printer Assignment File Not Found";
inline constexpr const char* kShortFirstLine = reports::kShortFirstLine;
inline constexpr const char* kNotFiled = "Request printed but could not be filed in out\\";

// What the program says when it is started without a request (by hand).
inline constexpr const char* kUsageArguments = "<request>";
inline constexpr const char* kUsageText =
    "  Prints the request (a file name such as INV_100234.TXT) from the \"temp\\\" folder of\n"
    "  the store the workstation serves, on the printers KELPRINTERS assigns to its terminal,\n"
    "  and files it in \"out\\\"; a request that cannot be printed keeps its reason in\n"
    "  \"reject\\<name>.log\" and the exit status is 2. The spooler Tresk starts it for each\n"
    "  request; the workstation is the prefix $KEL_PREFIX (default ~/.local/share/brightmoor).\n";

// How many numbered names a reprint may take in "out\".
inline constexpr int kMaxOutNumber = 10000;

// Moves the printed request from the store's "temp\" to "out\" without replacing anything
// there: under its own name, or, when that is taken, as "<stem>_<n><ext>" with the first free
// n from 1. False when it could not be moved.
bool FileInOut(const std::string& storeFolder, const std::string& name);

// The whole run for one command line; returns the exit code. With a request name no message
// box is shown: each message goes to standard error and into the reject log.
int Main(const std::string& commandLine);

}  // namespace melvane
