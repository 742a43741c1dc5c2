// kel-print-sink FOLDER: a network printer on loopback for the private CUPS scheduler. Prints
// its port on the first line of standard output, then stores every job in FOLDER until it
// receives SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <exception>

#include "platform/program_usage.h"
#include "testing/print_sink.h"

namespace {

const platform::ProgramUsage kUsage{
    .name = "kel-print-sink",
    .arguments = "FOLDER",
    .description =
        "  A network printer on loopback for a private print scheduler: prints its port on the "
        "first\n"
        "  line, then stores every job in FOLDER until SIGTERM or SIGINT.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  if (argc != 2) {
    std::fprintf(stderr, "kel-print-sink: one argument, the folder\n%s",
                 platform::usageLine(kUsage).c_str());
    return 2;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the listener thread starts
  try {
    testing_support::PrintSink sink(argv[1]);
    std::printf("%d\n", sink.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kel-print-sink: %s\n", e.what());
    return 1;
  }
  return 0;
}
