// The payment server simulator as a program, standing in for the local payment server program
// that the control installs and starts. Its one argument is the port it listens on (127.0.0.1).
// It answers "LWVersion" (the control's connection test) with a version reply and every other
// command with an approval, and ends after a "StopLWServer" request or on SIGTERM.
//
// For the tests, through the environment:
//   KEL_PAYMENT_SIM_LOG       a file that gets one line "start <argc> <arguments...>" when it
//                             listens, and one line "request <Command>" per request received
//   KEL_PAYMENT_SIM_DELAY_MS  a pause before it listens (a server that is slow to come up)
//   KEL_PAYMENT_SIM_REPLY     the bytes it answers every command but "LWVersion" with, in place
//                             of the approval (a reply cut short, a declined one)
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "platform/program_usage.h"
#include "sim/payment/payment_server_sim.h"

namespace {

void logLine(const std::string& line) {
  const char* path = std::getenv("KEL_PAYMENT_SIM_LOG");
  if (!path || !*path) return;
  std::ofstream out(path, std::ios::app);
  out << line << "\n";
}

const platform::ProgramUsage kUsage{
    .name = "KelPaymentServerSim",
    .arguments = "<port>",
    .description =
        "  A stand-in for the local payment server, for the tests: listens on 127.0.0.1:<port>,\n"
        "  answers \"LWVersion\" with a version and every other command with an approval, and ends "
        "after\n"
        "  \"StopLWServer\" or on SIGTERM. KEL_PAYMENT_SIM_LOG, KEL_PAYMENT_SIM_DELAY_MS and\n"
        "  KEL_PAYMENT_SIM_REPLY change what it does (see its source).\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  if (argc != 2) {
    std::cerr << "KelPaymentServerSim: one argument, the port\n" << platform::usageLine(kUsage);
    return 2;
  }
  char* end = nullptr;
  const long port = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || port <= 0 || port > 65535) {
    std::cerr << "KelPaymentServerSim: the port is a number from 1 to 65535, not '" << argv[1]
              << "'\n"
              << platform::usageLine(kUsage);
    return 2;
  }
  if (const char* delay = std::getenv("KEL_PAYMENT_SIM_DELAY_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
  try {
    sim::PaymentServerSim server(static_cast<uint16_t>(port));
    server.setStandingReply("LWVersion",
                            sim::ServerReply::whole(sim::approvedReply("Version=\"5.1.1.0\"")));
    const char* reply = std::getenv("KEL_PAYMENT_SIM_REPLY");
    server.setFallbackReply(sim::ServerReply::whole(reply ? reply : sim::approvedReply()));
    std::string start = "start " + std::to_string(argc - 1);
    for (int i = 1; i < argc; ++i) start += std::string(" ") + argv[i];
    logLine(start);
    for (std::size_t seen = 0;;) {
      server.waitForRequests(seen + 1, 1000);
      for (const std::string& request : server.requestsFrom(seen)) {
        ++seen;
        const std::string command = sim::PaymentServerSim::commandOf(request);
        logLine("request " + command);
        if (command == "StopLWServer") return 0;
      }
    }
  } catch (const std::exception& e) {
    logLine(std::string("failed ") + e.what());
    return 3;
  }
}
