/*
 * Plays the pad's side of the conversation: the framing layer pad_ passes each command text to
 * handle(), which updates the simulated state and sends the replies. Customer actions are set up
 * beforehand by a test and wait until a command asks for them: a swipe for "Q13", a PIN for
 * "Z62.", buttons and tips for a shown form, a signature for "S00". Files arrive as an SFL command
 * followed by numbered XDAT chunks. The state is shared between the test and the pad's callbacks
 * under mutex_, which is released before each call on the pad.
 */
#include "sim/verifone/mx_pad_sim.h"

#include <cstdio>

namespace sim {
namespace {

constexpr char kFS = '\x1C';

// Empty fields are kept, and the result has at least one entry even for empty text, so handle()
// can read f[0] without a check.
std::vector<std::string> fieldsOf(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto fs = text.find(kFS, start);
    fields.push_back(text.substr(start, fs == std::string::npos ? std::string::npos : fs - start));
    if (fs == std::string::npos) return fields;
    start = fs + 1;
  }
}

bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string reply(std::string_view command, bool ok) {
  std::string r(command);
  r += kFS;
  r += ok ? '1' : '0';
  return r;
}

// The check byte is the XOR of everything after the leading 02, the closing 03 included: "72"
// becomes 02 37 32 03 06.
std::string frameBytes(const std::string& text) {
  std::string f = "\x02" + text + "\x03";
  unsigned char lrc = 0;
  for (std::size_t i = 1; i < f.size(); ++i) lrc ^= static_cast<unsigned char>(f[i]);
  return f + static_cast<char>(lrc);
}

// Empty text is refused too, so the number conversions that follow have a digit to read.
bool isDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

}  // namespace

MxPadSim::MxPadSim() {
  pad_.setPayloadRule(&MxPadSim::payloadOf);
  pad_.setHandler(
      [this](VeriFonePadSim& pad, const std::string& text) { return handle(pad, text); });
}

// "XDAT" FS, "Y" or "N", 4 digits of count, 4 of number: the count's bytes are raw data.
std::size_t MxPadSim::payloadOf(std::string_view frameSoFar) {
  // Fires at exactly one length: the leading 02, "XDAT", the separator and nine head characters
  // make 15. For a head of "Y04500001" it returns 450.
  if (frameSoFar.size() != 15 || frameSoFar.substr(0, 6) != "\x02XDAT\x1C") return 0;
  if (frameSoFar[6] != 'Y' && frameSoFar[6] != 'N') return 0;
  if (!isDigits(frameSoFar.substr(7, 8))) return 0;
  return static_cast<std::size_t>(std::stoul(std::string(frameSoFar.substr(7, 4))));
}

// True means the command is dealt with here, even if nothing is sent; false leaves it to the reply
// scripts.
bool MxPadSim::handle(VeriFonePadSim& pad, const std::string& text) {
  const std::vector<std::string> f = fieldsOf(text);
  const std::string& command = f[0];
  std::unique_lock lock(mutex_);
  if (mute_) return true;  // acknowledged by the framing, answered by nothing

  if (text == "72") {
    // Drops a half-received file, but stored files, forms and waiting customer actions survive.
    ++resets_;
    transfer_.reset();
    lock.unlock();
    pad.dropPendingSends();  // whatever it was sending is abandoned
    return true;
  }
  if (command == "XIFM" && f.size() >= 2) {
    loadedForm_ = f[1];
    lock.unlock();
    pad.sendFrame(reply("XIFM", true));
    return true;
  }
  if (text == "XSFM") {
    shownForm_ = loadedForm_;
    // Copied under the lock, since answerForm takes the lock itself and has to be called with it
    // free.
    const std::string form = shownForm_;
    lock.unlock();
    pad.sendFrame(reply("XSFM", true));
    answerForm(pad, form);
    return true;
  }
  if (command == "XCTT") {
    question_.clear();
    lock.unlock();
    pad.sendFrame(reply("XCTT", true));
    return true;
  }
  if (command == "XATT" && f.size() >= 3) {
    // The search starts past "XATT" and its separator, so it finds the second one. All that
    // follows is appended, further separators included, until XCTT clears the question.
    question_ += text.substr(text.find(kFS, 5) + 1);
    lock.unlock();
    pad.sendFrame(reply("XATT", true));
    return true;
  }
  if (command == "XSPV" && f.size() == 5) {
    // Showing an image takes two commands: one names a stored file, the next makes it visible
    // while FA_IMG is loaded. An unknown name is refused and the earlier choice stays.
    bool ok = true;
    if (f[2] == "IMAGE_FILE_NAME") {
      ok = files_.count(f[4]) > 0;
      if (ok) pendingImage_ = f[4];
    } else if (f[2] == "VISIBLE" && f[4] == "1" && loadedForm_ == "FA_IMG") {
      shownImage_ = pendingImage_;
    }
    lock.unlock();
    pad.sendFrame(reply("XSPV", ok));
    return true;
  }
  if (command == "XDTX") {
    drawn_.push_back(text.substr(5));
    lock.unlock();
    pad.sendFrame(reply("XDTX", true));
    return true;
  }
  if (text == "Q13") {
    // Moving from an optional does not empty it, so the reset is what makes the swipe single-use.
    // With none waiting, the command gets no answer, and a later swipe waits for the next "Q13".
    auto swipe = std::move(swipe_);
    swipe_.reset();
    const uint32_t delay = delayMs_;
    lock.unlock();
    if (swipe) pad.sendAnswer(*swipe, delay);
    return true;
  }
  if (text.rfind("Z62.", 0) == 0) {
    auto pin = std::move(pin_);
    pin_.reset();
    const uint32_t delay = delayMs_;
    lock.unlock();
    if (pin) pad.sendAnswer(*pin, delay);
    return true;
  }
  if (text == "S030600500000060sig.bmp" || text == "S040051104752350") return true;
  if (text == "S00") {
    auto signature = std::move(signature_);
    signature_.reset();
    lock.unlock();
    if (signature) upload(pad, signature->first, signature->second);
    return true;
  }
  if (command == "SFL" && f.size() == 5) {
    const bool ok = !refuseTransfer_ && isDigits(f[2]) && f[3] == "0450" && f[4] == "1";
    // The refusal is spent on this command whether or not its fields were valid.
    refuseTransfer_ = false;
    if (ok) transfer_ = Transfer{f[1], std::stoul(f[2]), {}, 1, false};
    lock.unlock();
    pad.sendFrame(reply("SFL", ok));
    return true;
  }
  if (command == "XDAT" && text.size() >= 14) {
    const char more = text[5];
    // Cut by position, not by field, because the data may contain separator bytes: flag at 5,
    // count at 6, number at 10, data from 14.
    const std::string head = text.substr(5, 9);
    const std::size_t count = std::stoul(text.substr(6, 4));
    const int number = std::stoi(text.substr(10, 4));
    const std::string bytes = text.substr(14);
    chunkHeads_.push_back(head);
    // Chunks must come in order from 1, and all but the last must hold 450 bytes. A 1000-byte file
    // arrives as 450, 450 and 100.
    bool ok = transfer_ && !transfer_->broken && number == transfer_->nextNumber &&
              bytes.size() == count && (more == 'N' || count == 450);
    if (ok) {
      transfer_->data += bytes;
      ++transfer_->nextNumber;
    } else if (transfer_) {
      // One bad chunk spoils the file: later ones are refused until the last chunk ends the
      // transfer.
      transfer_->broken = true;
    }
    bool stored = false;
    if (more == 'N' && ok && transfer_->data.size() == transfer_->size) {
      files_[transfer_->name] = transfer_->data;
      stored = true;
    }
    if (more == 'N') transfer_.reset();
    lock.unlock();
    pad.sendFrame(reply("XDAT", ok));
    // The last chunk gets two replies, one for itself and one telling whether the whole file was
    // stored.
    if (more == 'N') pad.sendFrame(reply("SFL", stored), 20);
    return true;
  }
  return false;  // anything else: acknowledged, and the reply scripts decide
}

void MxPadSim::answerForm(VeriFonePadSim& pad, const std::string& form) {
  std::unique_lock lock(mutex_);
  const uint32_t delay = delayMs_;
  std::optional<std::string> event;
  // Only the oldest button is looked at. One that does not fit the form stays queued and holds
  // back those behind it.
  const std::string button = buttons_.empty() ? std::string() : buttons_.front();
  if (endsWith(form, "_CBYN") && (button == "yes" || button == "no")) {
    event = (button == "yes" ? "XEVT210" : "XEVT211") + form;
    buttons_.pop_front();
  } else if (endsWith(form, "_TRANS") && (button == "debit" || button == "credit")) {
    // The Mx 870's own forms have events of their own.
    const bool own = form.rfind("FA_", 0) == 0;
    // Debit on "FA_TRANS" gives "XEVT2110FA_TRANS"; on a form without that prefix the event starts
    // with "XEVT260".
    if (button == "debit")
      event = (own ? "XEVT2110" : "XEVT260") + form;
    else
      event = (own ? "XEVT2100" : "XEVT250") + form;
    buttons_.pop_front();
  } else if ((endsWith(form, "_TIP") || endsWith(form, "_TIP2")) && tip_) {
    event = std::move(tip_);
    tip_.reset();
  }
  lock.unlock();
  if (event) pad.sendAnswer(*event, delay);
}

void MxPadSim::upload(VeriFonePadSim& pad, const std::string& bitmap, std::size_t packetSize) {
  char head[32];
  // 2500 bytes in packets of 1000 give "S01025001000BL096", then payloads of 1000, 1000 and 500.
  // The packet size must not be 0, or the loop below would never advance; sign() sees to that.
  std::snprintf(head, sizeof head, "S01%05zu%04zuBL096", bitmap.size(), packetSize);
  std::vector<std::string> frames = {frameBytes(head)};
  for (std::size_t at = 0; at < bitmap.size(); at += packetSize) {
    const std::string payload = bitmap.substr(at, packetSize);
    char length[8];
    std::snprintf(length, sizeof length, "%04zu", payload.size());
    frames.push_back(frameBytes("S021" + std::string(length) + payload));
  }
  std::unique_lock lock(mutex_);
  const uint32_t delay = delayMs_;
  const std::optional<std::size_t> stall = stallAfter_;
  stallAfter_.reset();
  std::size_t sent = 0;
  for (const std::string& frame : frames) {
    std::string bytes = frame;
    // The limit counts framing bytes too. The first frame has 20, so a limit of 25 lets it through
    // with 5 bytes of the next. The break below keeps the subtraction from going negative.
    if (stall && sent + bytes.size() > *stall) bytes.resize(*stall - sent);
    sent += bytes.size();
    uploadBytes_ += bytes.size();
    lock.unlock();
    pad.sendRaw(bytes, delay);
    lock.lock();
    if (stall && sent >= *stall) break;
  }
}

// --- Setters and views -------------------------------------------------------------------------

void MxPadSim::setCustomerDelayMs(uint32_t ms) {
  std::lock_guard lock(mutex_);
  delayMs_ = ms;
}

void MxPadSim::swipeCard(std::string track1, std::string track2, std::string track3) {
  std::lock_guard lock(mutex_);
  // Shares one slot with sendCardData and cancelSwipe, so the latest call replaces what was
  // waiting.
  swipe_ = "81." + track1 + kFS + track2 + kFS + track3 + kFS + "M";
}

void MxPadSim::sendCardData(std::string text) {
  std::lock_guard lock(mutex_);
  swipe_ = std::move(text);
}

void MxPadSim::setMute(bool mute) {
  std::lock_guard lock(mutex_);
  mute_ = mute;
}

void MxPadSim::cancelSwipe() {
  std::lock_guard lock(mutex_);
  swipe_ = std::string("XEVT") + kFS + "013";
}

void MxPadSim::enterPin(std::string reply) {
  std::lock_guard lock(mutex_);
  pin_ = std::move(reply);
}

void MxPadSim::pressYes() {
  std::lock_guard lock(mutex_);
  // Buttons queue up, unlike swipes, PINs and tips, so a test can press several ahead for
  // successive forms.
  buttons_.push_back("yes");
}
void MxPadSim::pressNo() {
  std::lock_guard lock(mutex_);
  buttons_.push_back("no");
}
void MxPadSim::pressDebit() {
  std::lock_guard lock(mutex_);
  buttons_.push_back("debit");
}
void MxPadSim::pressCredit() {
  std::lock_guard lock(mutex_);
  buttons_.push_back("credit");
}

void MxPadSim::enterTip(std::string amountField) {
  std::lock_guard lock(mutex_);
  tip_ = "XEVT012" + std::string(1, kFS) + amountField;
}

void MxPadSim::cancelTip() {
  std::lock_guard lock(mutex_);
  tip_ = "XEVT013";
}

void MxPadSim::sign(std::string bitmap, std::size_t packetSize) {
  std::lock_guard lock(mutex_);
  signature_ = std::make_pair(std::move(bitmap), packetSize == 0 ? std::size_t{1000} : packetSize);
}

void MxPadSim::stallUploadAfter(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  stallAfter_ = bytes;
}

void MxPadSim::storeFile(const std::string& name, std::string bytes) {
  std::lock_guard lock(mutex_);
  // Makes the file known without a transfer, so an XSPV command can name it.
  files_[name] = std::move(bytes);
}

std::map<std::string, std::string> MxPadSim::files() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, which the caller can read after the lock is gone.
  return files_;
}

void MxPadSim::refuseNextTransfer() {
  std::lock_guard lock(mutex_);
  refuseTransfer_ = true;
}

std::string MxPadSim::loadedForm() const {
  std::lock_guard lock(mutex_);
  return loadedForm_;
}
std::string MxPadSim::shownForm() const {
  std::lock_guard lock(mutex_);
  return shownForm_;
}
std::string MxPadSim::shownImage() const {
  std::lock_guard lock(mutex_);
  return shownImage_;
}
std::string MxPadSim::question() const {
  std::lock_guard lock(mutex_);
  return question_;
}
std::vector<std::string> MxPadSim::drawnTexts() const {
  std::lock_guard lock(mutex_);
  return drawn_;
}
std::vector<std::string> MxPadSim::chunkHeads() const {
  std::lock_guard lock(mutex_);
  // Includes the heads of refused chunks.
  return chunkHeads_;
}
std::size_t MxPadSim::uploadBytesSent() const {
  std::lock_guard lock(mutex_);
  // A running total over all uploads, raised just before each frame is handed to the pad.
  return uploadBytes_;
}
int MxPadSim::resets() const {
  std::lock_guard lock(mutex_);
  return resets_;
}

}  // namespace sim
