/*
 * Finds a pad by trying ports, baud rates and models, brings it to a known state, and later closes
 * it in an order its model can follow. PwDetectModel chooses the rates and goes through
 * PwConnectAtBaud and PwReconnect to PwConnect, which runs the probes and records the outcome in
 * the shared State(). That state carries the port, model, rates and last error between calls.
 * PwClose ends pen input and the reader thread first, then sends the farewell commands while the
 * port is still open. The remaining functions read or change settings, or ask for the pad's name
 * and number.
 */
#include "pinpad/penware/commands/pw_connect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pinpad/core/base/trace.h"
#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/commands/pw_system_commands.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/protocol/pw_models.h"

namespace penware {

namespace {

using detail::State;

// Short while probing, so that a port without a pad costs little time; PwConnect puts the long
// limit in force once the probes are over, whether or not a pad was found.
constexpr uint32_t kProbeTimeoutMs = 250;
constexpr uint32_t kConnectedTimeoutMs = 20000;
// The longest wait for the one-byte answer of a command the close sends.
constexpr uint32_t kCloseAnswerMs = 1000;

bool acceptedRate(uint32_t rate) {
  return rate == 9600 || rate == 19200 || rate == 38400 || rate == 57600;
}

int clearDisplay3240() { return detail::SendPacket(0x3240, {}, true); }

// Runs inside PwConnect while the short probe timeouts still apply. Model 1500 gets its display
// clear later, after the long ones are set.
void afterConnect() {
  auto& s = State();
  if (s.model < kModel3000) PwByteCommand(byte_cmd::kPenOff);
  if (s.model == kModel100 && s.optionC3) PwByteCommand(byte_cmd::kOptionC3On);
  if (s.model == kModel2000 && s.clearOnConnect) PwByteCommand(byte_cmd::kClearDisplay);
  if (s.model == kModel3000 && s.clearOnConnect) clearDisplay3240();
}

void beforeClose() {
  auto& s = State();
  switch (s.model) {
    case kModel2000: PwByteCommand(byte_cmd::kGoodbye); break;
    case kModel100:
    case kModel1500: PwByteCommand(byte_cmd::kPenOff); break;
    case kModel3000: {
      if (s.clearOnConnect) detail::SendPacket(0x1001, {}, false);
      detail::SendPacket(0x1000, {}, false);
      uint8_t b = 0;
      // Takes the one-byte answer to 0x1000 before the port closes. Its value is not used, and a
      // pad that stays silent just ends the wait.
      if (PwWaitInput(5)) PwReadByte(&b);
      break;
    }
    default: break;
  }
}

// Detection with one rate after another; the first that finds a pad wins.
int tryRates(std::initializer_list<uint32_t> rates, bool skipConfigured) {
  // Copied first because PwConnectAtBaud overwrites the setting during each attempt.
  const uint32_t configured = State().configuredBaud;
  bool first = true;
  for (uint32_t rate : rates) {
    // Keeps the configured rate from being tried twice. With 38400 configured, commandSetPass
    // tries 38400, 9600, 57600 and 19200, and the later 38400 in its list is passed over.
    if (skipConfigured && !first && rate == configured) continue;
    first = false;
    if (PwConnectAtBaud(rate)) return 1;
  }
  return 0;
}

int commandSetPass() { return tryRates({State().configuredBaud, 9600, 57600, 38400, 19200}, true); }

}  // namespace

int PwSetPort(uint16_t port) {
  auto& s = State();
  if (s.connected || port > s.highestPort) return 0;
  s.port = port;
  return 1;
}

// The value is not range-checked; a highest port below 1 leaves PwConnect no port to scan.
int32_t PwSetMaxPort(int32_t highest) {
  const int32_t old = State().highestPort;
  State().highestPort = highest;
  return old;
}

uint16_t PwGetPort() { return State().port; }
int32_t PwGetModel() { return State().model; }

int32_t PwSetDetectState(int32_t state) {
  const bool known =
      state == kModel100 || state == kModel1500 || state == kModel2000 || state == kModel3000;
  State().detectState = known ? state : 0;
  return State().detectState;
}

uint32_t PwSetConfiguredBaud(uint32_t rate) {
  if (!acceptedRate(rate)) return 0;
  const uint32_t old = State().configuredBaud;
  State().configuredBaud = rate;
  return old;
}

uint32_t PwGetConfiguredBaud() { return State().configuredBaud; }
uint32_t PwGetCurrentBaud() { return State().currentBaud; }

int PwSetClearOnConnect(int flag) {
  const int old = State().clearOnConnect ? 1 : 0;
  State().clearOnConnect = flag != 0;
  return old;
}

int PwConnected() { return State().connected ? 1 : 0; }

int PwConnect() {
  auto& s = State();
  s.currentBaud = s.configuredBaud;
  if (s.connected) return 1;
  PwSetReadTimeout(kProbeTimeoutMs);
  PwSetWriteTimeout(kProbeTimeoutMs);
  // Clears what belonged to an earlier session. The model and port are left alone, since they
  // decide below whether to probe one known model, one port, or all ports.
  s.connected = false;
  s.penInputOn = false;
  s.bracketDepth = 0;
  s.penStatus = 0;
  s.newTouch = false;
  s.penX = s.penY = s.previousX = s.previousY = 0;
  s.font = 0;
  s.optionC3 = s.legacyOption = s.optionE8 = false;
  s.padFilters = false;
  s.lastError = 0;

  bool found = false;
  if (s.port != 0) {
    if (s.model != kModelUnknown) {
      // With a set port and a known model, only that model is looked for; another model plugged in
      // there is not searched for.
      found = detail::Reprobe(s.port) != 0;
    } else {
      const int32_t m = detail::ProbePort(s.port);
      if (m != kModelUnknown) s.model = m;
      found = m != kModelUnknown;
    }
  } else {
    // COM1 up to the highest port; a port that is missing or busy is simply no pad.
    for (int32_t p = 1; p <= s.highestPort && !found; ++p) {
      const int32_t m = detail::ProbePort(static_cast<uint16_t>(p));
      if (m == kModelUnknown) continue;
      s.model = m;
      // Storing the port makes the next PwConnect go straight to it instead of scanning.
      // PwSetPort(0) while closed brings the scan back.
      s.port = static_cast<uint16_t>(p);
      found = true;
    }
  }
  char line[96];
  if (!found) {
    std::snprintf(line, sizeof line, "PenWare: no pad found (port %u)", s.port);
    s.lastError = kErrorNoPad;
  } else {
    // load() is needed because an atomic object cannot be passed through the variable arguments of
    // snprintf.
    std::snprintf(line, sizeof line, "PenWare: model %d on COM%u at %u baud", s.model.load(),
                  s.port, s.currentBaud);
    s.connected = true;
    s.connectBaud = s.currentBaud;
    s.savedHandshake = s.handshakeWanted;
    PwResetCaptureWindow();
    afterConnect();
  }
  pinpad::WriteDebugLog(line);
  PwSetReadTimeout(kConnectedTimeoutMs);
  PwSetWriteTimeout(kConnectedTimeoutMs);
  // These steps wait for the long timeouts, and the purge comes last so that nothing left over
  // from them meets the next command.
  if (s.connected && s.model == kModel1500) {
    if (s.clearOnConnect) clearDisplay3240();
    PwSetLegacyOption(1);
    PwPurge();
  }
  return s.connected ? 1 : 0;
}

// PwConnect returns at once when connected, so the port is closed and the flag cleared to force
// new probes. This closes the port alone, without the farewell commands of PwClose.
int PwReconnect() {
  if (State().connected) {
    PwClosePort();
    State().connected = false;
  }
  return PwConnect();
}

// Lends the rate to PwConnect through configuredBaud and puts the setting back whether or not a
// pad was found. With 9600 configured, a connection made at 57600 still leaves 9600 as the
// setting.
int PwConnectAtBaud(uint32_t rate) {
  auto& s = State();
  const uint32_t configured = s.configuredBaud;
  s.configuredBaud = rate;
  const int ok = PwReconnect();
  s.configuredBaud = configured;
  return ok;
}

int PwDetectModel() {
  auto& s = State();
  switch (s.detectState) {
    case kModel3000: return commandSetPass();
    case kModel100:
    case kModel1500:
    case kModel2000: return PwConnectAtBaud(9600);
    default: {
      // Automatic detection makes up to three passes, setting detectState for each: 100 at 9600,
      // then 3000 over the command-set rates, then 2000 at 9600. The first success ends the
      // search.
      s.detectState = kModel100;
      int ok = PwConnectAtBaud(9600);
      if (!ok) {
        s.detectState = kModel3000;
        ok = commandSetPass();
      }
      if (!ok) {
        s.detectState = kModel2000;
        ok = PwConnectAtBaud(9600);
      }
      // Back to automatic on success and failure alike, or the next detection would be tied to the
      // last pass.
      s.detectState = 0;
      return ok;
    }
  }
}

// A result of 0 can mean that a pad is already connected, as well as that none was found.
int PwDetectIfClosed() { return State().connected ? 0 : PwDetectModel(); }

// The reader thread is ended before the closing commands, whose answers are read here directly.
// Without a connection the port steps are skipped.
void PwClose() {
  auto& s = State();
  PwStopPenInput();
  PwPauseReader(0);
  PwDelay(1);
  PwKillReaderThread(1);
  if (s.model == kModel1500) clearDisplay3240();
  if (s.connected) {
    // Comes before the farewell commands, so a pad switched to 57600 from 9600 receives them at
    // 9600 again.
    PwRestoreBaud();
    if (s.model == kModel1500) {
      // The pad answers the handshake switch with one byte: read it, and give the pad its pause,
      // before the next command waits for an echo. One that no longer answers holds the close
      // no longer than the answer limit.
      const uint32_t before = PwSetReadTimeout(std::min(PwGetReadTimeout(), kCloseAnswerMs));
      PwSetLegacyHandshake(0);
      PwSetReadTimeout(before);
    }
    // Has to run before PwClosePort, as it still sends to the pad and may read an answer.
    beforeClose();
    PwClosePort();
    s.connected = false;
  }
}

int PwHasError() { return State().lastError != 0 ? 1 : 0; }

// Reads and clears in one atomic step, so an error stored at the same moment is either returned
// now or kept for the next call.
int32_t PwTakeError() { return State().lastError.exchange(0); }

const char* PwModelName() {
  auto& s = State();
  const int32_t model = s.model;
  if (model != kModel3000) {
    const std::string_view name = PwModelTableName(model);
    // A string_view has no terminator of its own, so one is added. Table names must stay shorter
    // than the modelName buffer, because the copy does not check.
    std::memcpy(s.modelName, name.data(), name.size());
    s.modelName[name.size()] = '\0';
    return s.modelName;
  }
  detail::PenInputBracket bracket;
  // Stands as the result if the command cannot be sent or the reply is not whole.
  std::strcpy(s.modelName, "UNKNOWN");
  // One byte smaller than modelName, which leaves room for the terminator after the longest reply.
  uint8_t text[sizeof s.modelName - 1];
  if (detail::SendPacket(0x1029, {}, false)) {
    const CountedReply r = ReadCountedReply(detail::ReplyReader(), text);
    if (detail::WholeReply(r, text)) {
      std::memcpy(s.modelName, text, r.stored);
      s.modelName[r.stored] = '\0';
    }
  }
  return s.modelName;
}

int PwQueryModelNumber(uint16_t* number) {
  if (!number) return 0;
  const int32_t model = State().model;
  // These two models are answered from the stored state without asking the pad; 1500 and 3000 are
  // asked with 0x1028.
  if (model == kModel100 || model == kModel2000) {
    *number = static_cast<uint16_t>(model);
    return 1;
  }
  if (model != kModel1500 && model != kModel3000) {
    *number = 0;
    return 0;
  }
  return detail::SendPacket(0x1028, {}, true) && PwGetWord(number) ? 1 : 0;
}

}  // namespace penware
