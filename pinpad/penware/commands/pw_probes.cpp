// The probes that recognise each pad model on one port, and the model-3000 baud change.
#include <cstring>

#include "pinpad/penware/commands/pw_connect.h"
#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/protocol/pw_models.h"

namespace penware::detail {

namespace {

// What a probe reads at most while it waits for a pad to fall silent: more means noise.
constexpr size_t kProbeReadLimit = 64;
// Milliseconds given to the pad after each 0x1522 before the next command.
constexpr int kLegacyPause = 100;

void takeGeometry(int32_t model) { State().geometry = FindPwModel(model)->geometry; }

// Returns 1 once the packet is out; the answer byte is read to take it off the link, but its value
// or absence changes nothing.
int setLegacyHandshake(uint8_t on) {
  if (!SendPacket(0x1522, Payload().u8(on), false)) return 0;
  uint8_t answer = 0;
  PwReadByte(&answer);
  PwDelay(kLegacyPause);
  return 1;
}

int failProbe() {
  PwClosePort();
  return 0;
}

}  // namespace

int OpenPortAtCurrentRate(uint16_t port) {
  return PwOpenPort(port, State().handshakeWanted ? 1 : 0, State().currentBaud);
}

// One wake byte is the proof. On success the port stays open, which Probe1500 relies on when it is
// called with reuse.
int Probe100(uint16_t port) {
  State().handshakeWanted = false;
  if (!OpenPortAtCurrentRate(port)) return 0;
  PwPulseLines();
  uint8_t b = 0;
  if (!PwReadByte(&b) || b != kWakeAnswer) return failProbe();
  takeGeometry(kModel100);
  return 1;
}

// With reuse the port is the one Probe100 left open, and a failed query leaves it open so the pad
// can still count as a model 100. Without reuse this probe opens the port itself and closes it on
// failure.
int Probe1500(uint16_t port, bool reuse) {
  auto& s = State();
  if (!reuse) {
    s.handshakeWanted = false;
    if (!OpenPortAtCurrentRate(port)) return 0;
  }
  setLegacyHandshake(0);
  SendPacket(0x3040, {}, false);
  const int32_t before = s.model;
  s.model = kModel1500;
  PwPurge();
  uint16_t number = 0;
  if (!PwQueryModelNumber(&number) || number != 1500) {
    s.model = before;
    return reuse ? 0 : failProbe();
  }
  takeGeometry(kModel1500);
  // The pad is told to use the handshake while the port still runs without it. The port is then
  // reopened, because the setting is passed in at opening.
  setLegacyHandshake(1);
  PwClosePort();
  s.handshakeWanted = true;
  return OpenPortAtCurrentRate(port);
}

int Probe2000(uint16_t port) {
  State().handshakeWanted = true;
  if (!OpenPortAtCurrentRate(port)) return 0;
  uint8_t b = 0, id[12];
  if (!PwWriteByte(byte_cmd::kIdentify) || !PwReadByte(&b) || b != byte_cmd::kIdentify ||
      PwReadBytes(id, sizeof id) != sizeof id)
    return failProbe();
  takeGeometry(kModel2000);
  PwWriteByte(byte_cmd::kCardStatus);
  // An answer that comes in time is read and dropped, so it cannot be taken for a later reply;
  // silence does not fail the probe.
  if (PwWaitInput(30)) PwReadByte(&b);
  return 1;
}

int ProbeCommandSet(uint16_t port) {
  auto& s = State();
  s.handshakeWanted = true;
  if (!OpenPortAtCurrentRate(port)) return 0;
  SendPacket(0x0000, {}, false);
  const Drained d = DrainLink(kProbeReadLimit);
  // Silence passes, and so does an answer ending in 0; too many bytes or another last byte ends
  // the probe.
  if (d.limitReached || (d.count > 0 && d.last != 0)) return failProbe();
  if (!SendPacket(0x1020, {}, false) || !ScanForPair(LinkReader(), 0x34, 0x12, kProbeReadLimit))
    return failProbe();
  const int32_t before = s.model;
  s.model = kModel3000;
  uint8_t name[64];
  const uint16_t n = SendPacket(0x1021, {}, false) ? PwReadReply(name, sizeof name) : 0;
  uint16_t w = 0, h = 0, ax = 0, ay = 0, dw = 0, dh = 0, dax = 0, day = 0;
  // The chain stops at the first query without a proper answer, before the name or geometry in the
  // state has been touched.
  const bool ok = n >= 10 && std::memcmp(name, "CommandSet", 10) == 0 &&
                  SendPacket(0x3020, {}, false) && PwGetWords(&w, &h) &&
                  SendPacket(0x3021, {}, false) && PwGetWords(&ax, &ay) &&
                  SendPacket(0x3220, {}, false) && PwGetWords(&dw, &dh) &&
                  SendPacket(0x3221, {}, false) && PwGetWords(&dax, &day);
  if (!ok) {
    s.model = before;
    return failProbe();
  }
  const size_t keep = std::min<size_t>(n, sizeof s.commandSetName - 1);
  std::memcpy(s.commandSetName, name, keep);
  s.commandSetName[keep] = '\0';
  auto& g = s.geometry;
  g.tabletWidth = w;
  g.tabletHeight = h;
  g.tabletResX = ResolutionFromActiveSize(w, ax);
  g.tabletResY = ResolutionFromActiveSize(h, ay);
  g.hasDisplay = true;
  g.displayWidth = dw;
  g.displayHeight = dh;
  g.displayResX = ResolutionFromActiveSize(dw, dax);
  g.displayResY = ResolutionFromActiveSize(dh, day);
  return 1;
}

// A detectState of 0 tries all the probes. kModel100 and kModel1500 run the same pair, so either
// setting can return either model.
int32_t ProbePort(uint16_t port) {
  const int32_t state = State().detectState;
  auto older = [port]() -> int32_t {
    // A 1500 may give the wake answer too, so it is asked for before settling on model 100. If
    // Probe100 fails, the port is not open and Probe1500 opens it.
    if (Probe100(port)) return Probe1500(port, true) ? kModel1500 : kModel100;
    if (Probe1500(port, false)) return kModel1500;
    return kModelUnknown;
  };
  switch (state) {
    case 0: {
      if (int32_t m = older(); m != kModelUnknown) return m;
      if (ProbeCommandSet(port)) return kModel3000;
      PwDelay(10);
      return Probe2000(port) ? kModel2000 : kModelUnknown;
    }
    case kModel100:
    case kModel1500: return older();
    case kModel2000: return Probe2000(port) ? kModel2000 : kModelUnknown;
    case kModel3000: return ProbeCommandSet(port) ? kModel3000 : kModelUnknown;
    default: return kModelUnknown;
  }
}

int Reprobe(uint16_t port) {
  if (port == 0) return 0;
  switch (State().model) {
    case kModel100: return Probe100(port);
    case kModel1500: return Probe1500(port, false);
    case kModel2000: return Probe2000(port);
    case kModel3000: return ProbeCommandSet(port);
    default: return 0;
  }
}

}  // namespace penware::detail

namespace penware {

using detail::State;

int PwSetBaud(uint32_t rate) {
  auto& s = State();
  if (s.model != kModel3000) return 0;
  const uint32_t old = s.currentBaud;
  PwStopPenInput();
  const BaudCode code = BaudCodeFor(static_cast<int>(rate));
  s.currentBaud = static_cast<uint32_t>(code.rate);
  uint8_t accepted = 0;
  {
    detail::PenInputBracket bracket;
    if (!detail::SendPacket(0x1220, Payload().u16(code.code), false) || !PwReadByte(&accepted) ||
        accepted == 0) {
      s.currentBaud = old;
      return 0;
    }
  }
  const uint16_t port = static_cast<uint8_t>(PwGetPort());
  PwClosePort();
  // This opening tests the new rate on the PC's side alone. If it fails, the old rate still holds,
  // since 0x1221 has not been sent.
  if (!detail::OpenPortAtCurrentRate(port)) {
    s.currentBaud = old;
    detail::OpenPortAtCurrentRate(port);
    return 0;
  }
  PwClosePort();
  // 0x1221 has to travel at the old rate, so the port is opened with it once more before
  // currentBaud takes the new rate for the last opening.
  s.currentBaud = old;
  detail::OpenPortAtCurrentRate(port);
  s.currentBaud = static_cast<uint32_t>(code.rate);
  detail::SendPacket(0x1221, Payload().u16(code.code), false);
  PwDelay(1000);
  PwClosePort();
  return detail::OpenPortAtCurrentRate(port);
}

// A rate of 0 tries the list from fastest to slowest: if 57600 is refused and 38400 accepted, the
// result is 38400. Another rate is tried alone, and a result of 0 means failure.
uint32_t PwNegotiateBaud(uint32_t rate) {
  if (rate != 0) return PwSetBaud(rate) ? rate : 0;
  for (uint32_t r : {57600u, 38400u, 19200u, 9600u, 4800u, 2400u, 1200u})
    if (PwSetBaud(r)) return r;
  return 0;
}

int PwRestoreBaud() {
  if (State().currentBaud == State().connectBaud) return 1;
  return PwNegotiateBaud(State().connectBaud) ? 1 : 0;
}

}  // namespace penware
