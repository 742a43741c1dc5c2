/*
 * Holds the shared state and counts the commands that keep pen input suspended. The first holder
 * suspends and the last resumes, whether it is a PenInputBracket or an Enter/Leave pair. Each
 * holder remembers whether it was counted, so switching pen input on or off in between does not
 * unbalance the depth.
 */
#include "pinpad/penware/commands/pw_state.h"

#include <vector>

#include "pinpad/penware/commands/pw_connect.h"
#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/link/pw_link.h"

namespace penware::detail {

namespace {
// One entry per open EnterPenBracket on this thread, false where pen input was off, so nested
// pairs unwind in reverse order.
thread_local std::vector<bool> openBrackets;

bool enter() {
  auto& s = State();
  if (!s.penInputOn) return false;
  if (s.bracketDepth++ == 0) PwSuspendPenInput();
  return true;
}

void leave(bool entered) {
  auto& s = State();
  if (!entered || s.bracketDepth == 0) return;
  if (--s.bracketDepth == 0 && s.penInputOn) PwResumePenInput();
}
}  // namespace

PwState& State() {
  static PwState state;
  return state;
}

PenInputBracket::PenInputBracket() {
  auto& s = State();
  if (!s.penInputOn) return;
  entered_ = true;
  if (s.bracketDepth++ == 0) result_ = PwSuspendPenInput();
}

PenInputBracket::~PenInputBracket() { leave(entered_); }

void EnterPenBracket() { openBrackets.push_back(enter()); }

void LeavePenBracket() {
  if (openBrackets.empty()) return;
  const bool entered = openBrackets.back();
  openBrackets.pop_back();
  leave(entered);
}

void ResetLibraryForTest() {
  PwClose();
  ResetLinkForTest();
  auto& s = State();
  s.~PwState();
  new (&s) PwState();
  openBrackets.clear();
}

}  // namespace penware::detail
