#pragma once
// How a program answers its command line before it does any work: "--help" (or "-h") prints
// its usage on standard output and ends it with 0; an option it does not know, or an argument
// where it takes none, is refused on standard error with its usage line and ends it with 2.
// Header-only and free of Qt, so the smallest programs (the clipboard owner) use it as well.
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kBadCommandLineExitCode = 2;

struct ProgramUsage {
  std::string_view name;  // as the usage line names the program: "Stilloe"
  // What follows the name in the usage line ("[INV<number> | REF<reference>]"); empty when the
  // program takes no arguments, so that any argument is refused.
  std::string_view arguments;
  // The lines --help prints after the usage line, each ending in "\n".
  std::string_view description;
  // Options the program takes besides --help ("-u", "--card-data-password").
  std::initializer_list<std::string_view> options = {};
  // The exit code of a refused command line.
  int refused = kBadCommandLineExitCode;
};

inline std::string usageLine(const ProgramUsage& usage) {
  std::string line = "usage: " + std::string(usage.name);
  if (!usage.arguments.empty()) line += " " + std::string(usage.arguments);
  return line + "\n";
}

// Looks at argv[1..]: the exit code when the program must end now, nothing when it goes on.
// Any word that begins with "-" (but "-" alone) is an option; an empty word is no argument.
inline std::optional<int> answerCommandLine(const ProgramUsage& usage, int argc, char** argv) {
  auto refuse = [&](const std::string& why) {
    const std::string text = std::string(usage.name) + ": " + why + "\n" + usageLine(usage) + "(" +
                             std::string(usage.name) + " --help says more)\n";
    std::fputs(text.c_str(), stderr);
    return usage.refused;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i] ? argv[i] : "";
    if (word == "--help" || word == "-h") {
      const std::string text = usageLine(usage) + std::string(usage.description);
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i] ? argv[i] : "";
    if (word.size() < 2 || word[0] != '-') continue;
    bool known = false;
    for (std::string_view o : usage.options) known = known || o == word;
    if (!known) return refuse("unknown option '" + std::string(word) + "'");
  }
  for (int i = 1; i < argc && usage.arguments.empty(); ++i) {
    const std::string_view word = argv[i] ? argv[i] : "";
    if (!word.empty()) return refuse("takes no arguments ('" + std::string(word) + "' given)");
  }
  return std::nullopt;
}

}  // namespace platform
