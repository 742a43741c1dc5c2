// KeystrelProvision: sets the installation's caller marker or card-data access password.
//
//   KeystrelProvision --caller-marker        < file holding the 12-character marker
//   KeystrelProvision --card-data-password   < file holding the 64-character password
//
// The secret is read from standard input (one line; typed without echo on a terminal), never
// from the command line, and is never printed. The program makes no core dump.
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/card/secrets.h"
#include "pinpad/core/card/secure_text.h"
#include "platform/program_usage.h"

namespace {

const platform::ProgramUsage kUsage{.name = "KeystrelProvision",
                                    .arguments = "--caller-marker | --card-data-password",
                                    .description =
                                        "  Stores the installation's caller marker (12 characters) "
                                        "or card-data access password (64\n"
                                        "  characters), read from standard input (one line; typed "
                                        "without echo on a terminal), never\n"
                                        "  from the command line. The value is never printed.\n",
                                    .options = {"--caller-marker", "--card-data-password"}};

int usage() {
  std::cerr << "KeystrelProvision: one option, --caller-marker or --card-data-password\n"
            << platform::usageLine(kUsage);
  return 2;
}

// One line of standard input without its line end; echo is off while a terminal types it.
pinpad::SecureText readSecretLine(const char* prompt) {
  bool terminal = ::isatty(STDIN_FILENO);
  termios saved{};
  if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::cerr << prompt << ": " << std::flush;
  } else {
    terminal = false;
  }
  std::string line;
  line.reserve(256);
  for (int c; (c = std::getchar()) != EOF && c != '\n';) line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
  }
  pinpad::SecureText secret(line);
  pinpad::WipeText(line);
  return secret;
}

}  // namespace

int main(int argc, char** argv) {
  // The secret passes through this process's memory: no core dump may carry it.
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  if (argc != 2) return usage();
  const std::string option = argv[1];
  try {
    if (option == "--caller-marker") {
      pinpad::SecureText marker = readSecretLine("Caller marker");
      pinpad::ProvisionCallerMarker(marker.view());
      std::cout << "Caller marker stored in " << pinpad::CallerMarkerFile() << "\n";
      return 0;
    }
    if (option == "--card-data-password") {
      pinpad::SecureText password = readSecretLine("Card-data access password");
      pinpad::ProvisionCardDataAccessPassword(password.view());
      std::cout << "Card-data access password stored in " << pinpad::CardDataPasswordFile() << "\n";
      return 0;
    }
  } catch (const pinpad::KeystrelError& e) {
    std::cerr << "KeystrelProvision: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
