#pragma once
// The library-wide state of the PenWare command layer: one pad per process. The caller's thread
// runs one exchange at a time; the only call that may come from another thread meanwhile is the
// prompt cancel (a PC button while a worker waits for the pad), so the fields both touch are
// atomic.
#include <atomic>
#include <cstdint>

#include "pinpad/penware/protocol/pen_packets.h"
#include "pinpad/penware/protocol/pw_models.h"

namespace penware::detail {

struct PwState {
  std::atomic<int32_t> model{kModelUnknown};
  int32_t detectState = 0;
  uint16_t port = 0;
  int32_t highestPort = 9;  // COM1 to COM9, as the set-up offers them
  uint32_t configuredBaud = 9600;
  uint32_t currentBaud = 9600;
  uint32_t connectBaud = 9600;
  bool handshakeWanted = false;
  bool savedHandshake = false;  // put back by the check-byte commands 0x1251 and 0x1252
  std::atomic<bool> connected{false};
  bool clearOnConnect = true;
  std::atomic<int32_t> lastError{0};
  PwGeometry geometry;
  uint8_t font = 0;
  bool optionC3 = false;
  bool legacyOption = false;  // option 0xD6
  bool optionE8 = false;
  bool penOption = false;

  // Pen input.
  std::atomic<bool> penInputOn{false};
  std::atomic<int> bracketDepth{0};  // commands that hold pen input suspended
  PenPacketAssembler assembler;
  uint8_t penStatus = 0;
  bool newTouch = false;
  int32_t penX = 0, penY = 0, previousX = 0, previousY = 0;
  int32_t captureLeft = 0, captureTop = 0, captureRight = 1023, captureBottom = 1023;
  bool padFilters = false;

  // Prompts.
  int32_t promptTries = 600;
  std::atomic<uint32_t> cancelCount{0};  // prompt cancels sent so far
  char modelName[32] = "UNKNOWN";
  char commandSetName[32] = "UNKNOWN";
};

PwState& State();

inline bool IsCommandSetModel() {
  const int32_t m = State().model;
  return m == kModel1500 || m == kModel3000;
}

// Holds pen input suspended for one command that expects an answer, when pen input is on; the
// outermost holder suspends and resumes, nested ones (a prompt cancel during a capture) leave it.
class PenInputBracket {
 public:
  PenInputBracket();
  ~PenInputBracket();
  PenInputBracket(const PenInputBracket&) = delete;
  PenInputBracket& operator=(const PenInputBracket&) = delete;
  int suspendResult() const { return result_; }

 private:
  bool entered_ = false;
  int result_ = 1;
};
// The same as a pair of calls (PwBeginByteCommand/PwEndByteCommand).
void EnterPenBracket();
void LeavePenBracket();

// Puts the whole library back as a fresh one has it (tests).
void ResetLibraryForTest();

}  // namespace penware::detail
