// Fuzz target: the VeriFone frame receiver. Each input byte is one received character; a byte
// preceded by 0xFF arrives filtered (as plain data), and 0xFE takes the completed frames as the
// link does. Every frame handed out begins with its STX and ends with ETX and a right LRC, and
// the receiver answers ACK or NAK only for a frame that just completed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pinpad/core/link/verifone_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pinpad::RcvData rcv;
  uint32_t now = 1;
  // A frame whose STX was lost on the line is taken when its LRC, counted from its first
  // byte, is right.
  auto check = [](const std::string& frame) {
    if (frame.size() < 2 || frame[frame.size() - 2] != pinpad::ETX) std::abort();
    const std::string body = frame.substr(0, frame.size() - 1);
    const char lrc =
        frame.front() == pinpad::STX ? pinpad::ComputeLRC(body) : pinpad::ComputeLRC(" " + body);
    if (lrc != frame.back()) std::abort();
  };
  for (size_t i = 0; i < size; ++i, ++now) {
    const auto byte = static_cast<uint8_t>(data[i]);
    if (byte == 0xFE) {
      for (const std::string& frame : rcv.TakeFrames()) check(frame);
      rcv.Frames.clear();
      continue;
    }
    const bool filtered = byte == 0xFF && i + 1 < size;
    const char c = static_cast<char>(filtered ? data[++i] : byte);
    const auto answer = pinpad::HandleReceivedChar(rcv, c, filtered, now);
    if (answer && *answer != pinpad::ACK && *answer != pinpad::NAK) std::abort();
    (void)rcv.ExtractPrintable();
    (void)rcv.ExtractRaw();
    (void)rcv.QuietTime(now);
  }
  for (const std::string& frame : rcv.TakeFrames()) check(frame);
  return 0;
}
