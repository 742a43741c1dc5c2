// The link's own time per 450-byte chunk of a file download (framing, the waits for the pad's
// acknowledgement and reply, polling), against the Mx pad simulator on a pseudo-terminal, which
// does not pace bytes. Reported as a share of the chunk's time on a 115200-baud line
// (10 bits a byte, the frame's STX, text, ETX and LRC and the pad's ACK and reply frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/link/verifone_protocol.h"
#include "pinpad/verifone/mx/mx_device.h"
#include "pinpad/verifone/mx/mx_protocol.h"
#include "sim/verifone/mx_pad_sim.h"
#include "testing/temp_prefix.h"

namespace {

constexpr int kCom = 9;
constexpr std::size_t kFileSize = 100 * 1024;

// The Mx 850 with the chunk send open to the benchmark.
class BenchPad : public pinpad::TMX850 {
 public:
  int32_t LoadSettings() override {
    ComNumber = kCom;
    return 1;
  }
  bool SendChunk(const std::string& command) {
    ResetReceiveState();
    return Send(command, true);
  }
};

void BM_DownloadChunks(benchmark::State& state) {
  testing_support::TempPrefix prefix;
  sim::MxPadSim pad;
  pad.setCustomerDelayMs(0);
  setenv(("KEL_SERIAL_COM" + std::to_string(kCom)).c_str(), pad.linkPath().c_str(), 1);
  BenchPad device;
  if (device.InitPINPad(0) != 0) {
    state.SkipWithError("the simulator did not answer");
    return;
  }
  std::string file(kFileSize, '\0');
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 131 % 256);
  const auto chunks = pinpad::mx::PlanFileChunks(file.size());
  std::size_t wireBytes = 0;
  for (const auto& chunk : chunks) {
    // The chunk's frame, the ACK, and the reply frame "XDAT" FS "1".
    wireBytes += pinpad::BuildFrame(pinpad::mx::FileChunkCommand(chunk, file)).size() + 1 + 9;
  }
  const double lineSeconds =
      static_cast<double>(wireBytes) * 10.0 / 115200.0 / static_cast<double>(chunks.size());

  std::size_t sent = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!device.SendPacket(
            pinpad::BuildPacket(pinpad::mx::AnnounceFileCommand("bench.jpg", file.size())),
            false)) {
      state.SkipWithError("the announcement was not acknowledged");
      break;
    }
    for (const auto& chunk : chunks) {
      if (!device.SendChunk(pinpad::mx::FileChunkCommand(chunk, file))) {
        state.SkipWithError("a chunk was not acknowledged");
        break;
      }
      ++sent;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(static_cast<int64_t>(sent));
  if (sent > 0) {
    const double perChunk = seconds / static_cast<double>(sent);
    state.counters["link_us_per_chunk"] = perChunk * 1e6;
    state.counters["line_us_per_chunk"] = lineSeconds * 1e6;
    state.counters["share_pct"] = 100.0 * perChunk / lineSeconds;  // goal: under 5
  }
  device.ComPort.SetOpen(false);
  unsetenv(("KEL_SERIAL_COM" + std::to_string(kCom)).c_str());
}
BENCHMARK(BM_DownloadChunks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The whole operation once, the final quiet wait of the transfer included.
void BM_DownloadFile(benchmark::State& state) {
  testing_support::TempPrefix prefix;
  sim::MxPadSim pad;
  pad.setCustomerDelayMs(0);
  setenv(("KEL_SERIAL_COM" + std::to_string(kCom)).c_str(), pad.linkPath().c_str(), 1);
  BenchPad device;
  if (device.InitPINPad(0) != 0) {
    state.SkipWithError("the simulator did not answer");
    return;
  }
  prefix.writeFile("C:\\Forms\\logo.jpg", std::string(kFileSize, 'x'));
  for (auto _ : state) {
    if (device.DownloadFile("C:\\Forms", "logo.jpg") != 0)
      state.SkipWithError("the download failed");
  }
  device.ComPort.SetOpen(false);
  unsetenv(("KEL_SERIAL_COM" + std::to_string(kCom)).c_str());
}
BENCHMARK(BM_DownloadFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // An option the benchmark library does not know ends the run before any work.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
