/*
 * Answers an SC 5000's commands on top of VeriFonePadSim, which does the framing, handshake and
 * resends and calls handle() on its own thread for each accepted frame. handle() updates the
 * screen and picks a reply: a one-time customer answer for a PIN or swipe prompt, or a standing
 * reply for a host exchange. Tests set the answers and read the screen from their own thread, so
 * this state is guarded by mutex_. Answers have to be set before their prompt arrives, as setting
 * one later sends nothing.
 */
#include "sim/verifone/sc5000/sc5000_pad_sim.h"

namespace sim {
namespace {

constexpr char kFS = '\x1C';

bool startsWith(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The fields after the command and the language digit, FS shown as "|".
std::string shownFields(const std::string& text) {
  // Cuts three command characters and the language digit: "S090001", FS, "00" is shown as
  // "001|00". A text of four characters or fewer gives an empty screen.
  std::string shown = text.size() > 4 ? text.substr(4) : std::string();
  for (char& c : shown)
    if (c == kFS) c = '|';
  return shown;
}

}  // namespace

SC5000PadSim::SC5000PadSim() {
  pad_.setHandler(
      [this](VeriFonePadSim& pad, const std::string& text) { return handle(pad, text); });
}

bool SC5000PadSim::handle(VeriFonePadSim& pad, const std::string& text) {
  std::unique_lock lock(mutex_);
  if (text == "03") {
    ++cancels_;
    screen_ = "idle";
    // Released before calling into the pad, so that this mutex and the pad's own are not held
    // together.
    lock.unlock();
    // Acknowledgements are kept by this call, so the cancel command itself still gets its ACK.
    pad.dropPendingSends();  // the prompt under way is abandoned
    return true;
  }
  if (text == "S01") {
    screen_ = "idle";
    return true;
  }
  if (startsWith(text, "S09") || startsWith(text, "S02")) {
    screen_ = shownFields(text);
    return true;
  }
  std::optional<std::string> answer;
  uint32_t delay = 0;
  if (startsWith(text, "S70")) {
    screen_ = "pin";
    // The swap takes the answer and leaves pin_ empty, which is what makes it good for one prompt
    // only.
    answer.swap(pin_);
    delay = delayMs_;
  }
  if (text == "S20000") {
    screen_ = "swipe";
    answer.swap(swipe_);
    delay = delayMs_;
  }
  std::string standing;
  if (startsWith(text, "S71")) standing = validation_;
  if (startsWith(text, "S66")) standing = macReply_;
  if (text == "S95") standing = "00" + std::string(44, '0') + serial_;
  if (startsWith(text, "S10")) {
    screen_ = "printer down";
    standing = printerDown_;
  }
  // An empty standing reply counts as none: a test that sets a status to "" makes the command fall
  // through to the return below.
  if (!standing.empty()) answer = standing;
  if (!answer) return false;  // a prompt without an answer waits; the scripts may answer
  FrameFault fault;
  // Reached only when there is something to send, so a prompt left waiting does not use up the
  // damage. Only the first sending is corrupted; the pad keeps an intact copy for the resend.
  if (damageNext_) fault.kind = FrameFault::Kind::CorruptLrc;
  damageNext_ = false;
  lock.unlock();
  pad.sendFrame(*answer, delay, fault);
  return true;
}

void SC5000PadSim::setCustomerDelayMs(uint32_t ms) {
  std::lock_guard lock(mutex_);
  delayMs_ = ms;
}

void SC5000PadSim::enterPin(char account, const std::string& mac, const std::string& pinBlock,
                            const std::string& serial, const std::string& tip) {
  answerPin("00" + std::string(1, account) + mac + pinBlock + serial + tip);
}
void SC5000PadSim::answerPin(const std::string& reply) {
  std::lock_guard lock(mutex_);
  pin_ = reply;
}
void SC5000PadSim::swipeCard(const std::string& cardData) { answerSwipe("00" + cardData); }
void SC5000PadSim::answerSwipe(const std::string& reply) {
  std::lock_guard lock(mutex_);
  swipe_ = reply;
}

void SC5000PadSim::damageNextReply() {
  std::lock_guard lock(mutex_);
  damageNext_ = true;
}

void SC5000PadSim::setValidationStatus(const std::string& status) {
  std::lock_guard lock(mutex_);
  validation_ = status;
}
void SC5000PadSim::setMacReply(const std::string& reply) {
  std::lock_guard lock(mutex_);
  macReply_ = reply;
}
void SC5000PadSim::setSerialNo(const std::string& serial) {
  std::lock_guard lock(mutex_);
  serial_ = serial;
}
void SC5000PadSim::setPrinterDownStatus(const std::string& status) {
  std::lock_guard lock(mutex_);
  printerDown_ = status;
}

std::string SC5000PadSim::screen() const {
  std::lock_guard lock(mutex_);
  return screen_;
}
int SC5000PadSim::cancels() const {
  std::lock_guard lock(mutex_);
  return cancels_;
}

}  // namespace sim
