#pragma once
// What the HHP 3100 and 1500 status windows do on the pad from the caller's thread, through the
// PenWare pad library: drawing a screen, the echo wait, reading away pen input and card tracks,
// the answer screens' pen loop, the reader's notices to the windows, and closing the pad.
//
// Every wait here ends at its limit: the echo wait at the device's echo limit, the answer loop at
// the customer's, and both at once when the pad is unplugged.
#include <cstdint>
#include <functional>
#include <vector>

#include "pinpad/hhp/hhp3100/hhp_screens.h"

namespace pinpad::hhp {

// Sends the screen's commands (texts in Windows-1252); the font in force before is put back where
// the screen says. False when a command could not be sent.
bool DrawScreen(const PadScreen& screen);

// Repeats the echo exchange (100 passes each) until the pad answers or `limitMs` have passed;
// while it waits no read lasts beyond the limit. False at the limit or once the port has failed.
bool WaitPadEchoWithin(uint32_t limitMs);

// Reads the pen packets that wait, at most a bounded number, so a pad that floods cannot keep the
// caller reading.
void DrainPenPackets();
// Stops pen input, waits for the pad's echo, drops the pen bytes it had sent and reads away what
// is left: the pad has caught up. False when the echo did not come within `echoLimitMs`.
bool QuietPenInput(uint32_t echoLimitMs);
// Reads tracks 1, 2 and 3 and drops them, which leaves the card reader empty.
void DropCardTracks();

// Holds every read of the pad within `limitMs` for the life of the object (the library's own
// read time-out, up to 20 s once connected, is for the customer's answers), so that the window's
// quick exchanges with a pad that stopped answering end at the window's limit.
class PadReadLimit {
 public:
  explicit PadReadLimit(uint32_t limitMs);
  ~PadReadLimit();
  PadReadLimit(const PadReadLimit&) = delete;
  PadReadLimit& operator=(const PadReadLimit&) = delete;

 private:
  uint32_t before_;
};

// The answer screens' pen loop. Waits until a pen-down point lies inside one of `tabletBoxes`
// (the first point of a touch only, unless `everyPoint`), `keepWaiting` turns false (a PC
// answer or Cancel) or `limitMs` pass; processes the caller's messages all the while. The index
// of the box that was hit, -1 for any other end.
struct PenAnswer {
  int box = -1;
  bool timedOut = false;
};
PenAnswer WaitForPenAnswer(const std::vector<PadBox>& tabletBoxes, bool everyPoint,
                           const std::function<bool()>& keepWaiting, uint32_t limitMs);

// The pad's geometry for MapBoxToTablet.
PadBox TabletBoxOf(const PadBox& displayBox);

// Installs the notifier that hands the PenWare reader's notices to the status windows on
// the caller's thread: the window of the notice receives its message through its call frame.
void InstallPadNotifier();

// The PenWare library holds one pad connection for the process; the device type whose driver
// opened it (0: none), so that each family's close closes only what its own initialisation
// opened.
void NotePadOpenedFor(int32_t type);
int32_t PadOpenedFor();
// Closes the connection when `type`'s driver opened it: pen input off, then (HHP 3100) the prompt
// cancelled and the idle screen, then the library's close. While the library unloads only the
// port is closed, without a word to the pad. True when there was one to close.
bool ClosePadConnectionOf(int32_t type, bool cancelAndIdle);

// The bytes a card track read holds.
inline constexpr uint16_t kTrackCapacity = 128;
// The step of the status windows' pumped pauses.
inline constexpr uint32_t kPauseStepMs = 10;

}  // namespace pinpad::hhp
