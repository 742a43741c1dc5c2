/*
 * Gives the framing simulator a command set: the constructor registers handle, which runs on the
 * pad's thread for each accepted frame, picks the screen from the three-character code and decides
 * who replies. Host exchanges are answered at once from the standing replies; prompts are left to
 * the reply scripts, which the customer methods fill through answerOnce. A test must therefore
 * script an answer before it sends the prompt. mutex_ guards the screen, the replies, the delay
 * and the reset count between the test's thread and the pad's, and handle releases it before it
 * calls back into the pad.
 */
#include "sim/verifone/vx810/vx810_pad_sim.h"

namespace sim {
namespace {

constexpr char kFS = '\x1C';

// Drops the code and shows each FS as '|': "S09APPROVED", FS, "THANK YOU" becomes "APPROVED|THANK
// YOU". The text must have at least three characters, or substr throws; handle calls this only
// after matching a full code.
std::string fieldsAsLines(const std::string& text) {
  std::string lines = text.substr(3);
  for (char& c : lines)
    if (c == kFS) c = '|';
  return lines;
}

}  // namespace

Vx810PadSim::Vx810PadSim() {
  pad_.setHandler(
      [this](VeriFonePadSim& pad, const std::string& text) { return handle(pad, text); });
}

// A text shorter than three characters gives a shorter code that matches nothing, and is left to
// the scripts. Codes without a screen, such as "S95", leave the last one showing.
bool Vx810PadSim::handle(VeriFonePadSim& pad, const std::string& text) {
  const std::string code = text.substr(0, 3);
  std::unique_lock lock(mutex_);
  if (code == "S00") {
    ++resets_;
    screen_.clear();
    lock.unlock();
    pad.dropPendingSends();  // a prompt under way is abandoned
    return true;
  }
  if (code == "S01") screen_ = "idle";
  if (code == "S09" || code == "S14") screen_ = fieldsAsLines(text);
  if (code == "S10") screen_ = "printer down";
  if (code == "S11") screen_ = "total";
  if (code == "S20") screen_ = "swipe";
  if (code == "S21") screen_ = "tip";
  if (code == "S70") screen_ = "pin";
  std::string standing;
  // Two status characters and 44 filler zeros put the serial number at index 46.
  if (code == "S95") standing = "00" + std::string(44, '0') + serial_;
  if (code == "S66") standing = macReply_;
  if (code == "S71") standing = validation_;
  lock.unlock();
  // A standing reply set to an empty string also ends up here as "none", and the frame then goes
  // to the scripts.
  if (!standing.empty()) {
    pad.sendFrame(standing);
    return true;
  }
  // The prompts wait for the customer's scripted answer; the rest are shown only.
  return code == "S01" || code == "S09" || code == "S14";
}

void Vx810PadSim::answerOnce(const std::string& prefix, const std::string& reply) {
  std::lock_guard lock(mutex_);
  // The delay is copied into the script now, so a later setCustomerDelayMs changes only answers
  // scripted after it.
  pad_.scriptReply(prefix, PadReply{reply, delayMs_});
}

void Vx810PadSim::setCustomerDelayMs(uint32_t ms) {
  std::lock_guard lock(mutex_);
  delayMs_ = ms;
}

void Vx810PadSim::swipeCard(const std::string& cardData, char last) {
  answerOnce("S20", "00" + cardData + last);
}
void Vx810PadSim::cancelSwipe() { answerOnce("S20", "03"); }
void Vx810PadSim::enterTip(int32_t cents) {
  // 250 cents gives "00" + "250" + "00" = "0025000"; the amount is not padded.
  answerOnce("S21", "00" + std::to_string(cents) + "00");
}
void Vx810PadSim::cancelTip() { answerOnce("S21", "03"); }
void Vx810PadSim::confirmTotal() { answerOnce("S11", "00"); }
void Vx810PadSim::declineTotal() { answerOnce("S11", "00002"); }
void Vx810PadSim::enterPin(char account, const std::string& mac, const std::string& pinBlock,
                           const std::string& serial) {
  // The fields are joined without separators or length checks, so a value of the wrong length
  // shifts those after it. With the usual lengths the text has 2 + 1 + 8 + 16 + 9 = 36 characters.
  answerOnce("S70", "00" + std::string(1, account) + mac + pinBlock + serial);
}
void Vx810PadSim::answerPin(const std::string& status) { answerOnce("S70", status); }
void Vx810PadSim::answerPrinterDown(const std::string& status) { answerOnce("S10", status); }

void Vx810PadSim::setSerialNo(const std::string& serial) {
  std::lock_guard lock(mutex_);
  serial_ = serial;
}
void Vx810PadSim::setMacReply(const std::string& reply) {
  std::lock_guard lock(mutex_);
  macReply_ = reply;
}
void Vx810PadSim::setValidationStatus(const std::string& status) {
  std::lock_guard lock(mutex_);
  validation_ = status;
}

std::string Vx810PadSim::screen() const {
  std::lock_guard lock(mutex_);
  return screen_;
}
int Vx810PadSim::resets() const {
  std::lock_guard lock(mutex_);
  return resets_;
}

}  // namespace sim
