/*
 * Plays a signature pad from a text script: Parse turns the text into settings and queues of
 * answers, and the calls use these up and log what they answered. Pen samples move from the script
 * into pen_ at SetArea and leave through Get; an echo is put into fromPad_ by SendVar, if
 * SendWordOpCode announced it, and leaves through ReadByte. One recursive mutex guards the state,
 * and the prompts and a hung GetFont release it while they wait, so other threads can go on. What
 * lies outside script_, such as the font or the connection, outlives a change of script.
 */
#include "sim/hhp/tt8810_pad_sim.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/paths.h"
#include "sim/outside_servers/com_script/com_script.h"
#include "platform/text.h"
#include "sim/hhp/sim_files.h"

namespace sim {
namespace {

std::string EnvPath(const char* variable) {
  const char* v = std::getenv(variable);
  return v ? v : "";
}

// Empty fields between tabs are kept, but a trailing tab adds none: "text\t" gives just {"text"}
// and so counts as a text directive without a value. A line that isn't empty gives at least one
// field, which Parse relies on when it reads f[0].
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

// Gives the fallback for a missing field as well as for one stol rejects. Leading digits are
// enough, so "12x" gives 12.
int32_t Number(const std::vector<std::string>& f, size_t i, int32_t fallback) {
  if (i >= f.size()) return fallback;
  try {
    return static_cast<int32_t>(std::stol(f[i]));
  } catch (...) {
    return fallback;
  }
}

// A file the pad is given, by its Windows path or a host path.
bool FileExists(const char* file) {
  if (!file) return false;
  auto host = platform::libraryHostPath(file);
  // The error_code form of is_regular_file reports a missing or unreadable path as false instead
  // of throwing.
  std::error_code ec;
  return host && std::filesystem::is_regular_file(*host, ec);
}

// Low byte first: 320 is 0x0140 and goes out as 40 01.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

}  // namespace

TT8810PadSim& Pad() {
  static TT8810PadSim pad;
  return pad;
}

TT8810PadSim::Script TT8810PadSim::Parse(const std::string& text) {
  Script s;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The script is read in binary mode, so a file with CRLF line ends still has its '\r' here;
    // left in, it would become part of the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto f = Fields(line);
    const std::string& d = f[0];
    // Tells a field left out (nullopt) from one given, which is how a bare "text" comes to mean
    // that nothing was entered.
    auto rest = [&](size_t i) {
      return i < f.size() ? std::optional<std::string>(f[i]) : std::nullopt;
    };
    if (d == "connect")
      s.connectOk = Number(f, 1, 1) != 0;
    else if (d == "silent")
      s.silent = true;
    else if (d == "delay")
      s.delayMs = Number(f, 1, 0);
    else if (d == "hang-screens")
      s.hangScreens = true;
    else if (d == "text")
      s.texts.push_back(rest(1));
    else if (d == "signature") {
      // A bare "signature" queues an unsigned answer. The length is stored only when its field
      // exists, so that PromptSignature can tell "report 0" from "report the real length".
      if (f.size() < 2)
        s.signatures.push_back(std::nullopt);
      else
        s.signatures.push_back(Script::Signature{
            f[1], f.size() > 2 ? std::optional<int32_t>(Number(f, 2, 0)) : std::nullopt});
    } else if (d == "pin")
      s.pins.push_back(rest(1).value_or(""));
    else if (d == "pin-fail")
      s.pins.push_back(std::nullopt);
    else if (d == "logo")
      s.logo = Number(f, 1, 1) != 0;
    else if (d == "swipe-polls")
      s.swipePolls = Number(f, 1, 2);
    else if (d == "memfree")
      s.memFreeKb = Number(f, 1, 512);
    else if (d == "object")
      s.objects.insert(Number(f, 1, 0));
    else if (d == "card") {
      Card c;
      // Tracks left out become empty strings, which GetMagTrack later reports as length 0.
      for (int k = 0; k < 3; ++k) c.tracks[k] = rest(k + 1).value_or("");
      s.cards.push_back(c);
    } else if (d == "touches") {
      std::vector<PadPenSample> samples;
      std::istringstream points(rest(1).value_or(""));
      for (std::string p; points >> p;) {
        PadPenSample sample;
        char c1 = 0, c2 = 0;
        // c1 and c2 only swallow the commas. "150,210,1" gives x 150, y 210, flag 1; for "100,200"
        // the stream ends before c2 and flag keeps its 0.
        std::istringstream one(p);
        one >> sample.x >> c1 >> sample.y >> c2 >> sample.flag;  // the flag may be left out
        samples.push_back(sample);
      }
      s.touches.push_back(samples);
    } else if (d == "echo-noise") {
      std::istringstream bytes(rest(1).value_or(""));
      for (std::string b; bytes >> b;)
        s.echoNoise.push_back(static_cast<uint8_t>(std::strtoul(b.c_str(), nullptr, 16)));
    }
  }
  return s;
}

// Compares the whole text, so writing the same script again doesn't refill queues already used up.
// Replacing script_ drops the answers not yet taken, while pen_, fromPad_ and a card already
// present stay as they are.
void TT8810PadSim::Refresh() {
  const std::string text = ScriptFileText("KEL_SIM_PADCOM_SCRIPT");
  if (scriptRead_ && text == scriptText_) return;
  scriptRead_ = true;
  scriptText_ = text;
  script_ = Parse(text);
  // Images are added, never taken away, so those loaded or scripted earlier survive a new script.
  // One removed by MemDelete comes back if a later, changed script names it again.
  objects_.insert(script_.objects.begin(), script_.objects.end());
}

// Callers hold mutex_, which keeps log_ and its record of the last thread consistent.
void TT8810PadSim::Log(std::string_view entry, const std::string& args, const std::string& result) {
  log_.write(std::string(entry) + "\t" + args + "\t-> " + result);
}

// Writes to the file directly and not through log_, so a load line brings no thread line with it
// and doesn't count as the last call's thread.
void TT8810PadSim::LogLoad(const std::string& file) {
  std::lock_guard lock(mutex_);
  const std::string path = EnvPath("KEL_SIM_PADCOM_LOG");
  if (!path.empty()) std::ofstream(path, std::ios::app) << "load\t" << file << '\n';
}

// Call it without mutex_, or the other threads stay blocked for the whole wait. It reads the file
// itself and leaves script_ alone, so the caller must call Refresh afterwards to see the new
// script. With ms at 0 it returns without sleeping.
void TT8810PadSim::Wait(int32_t ms, const std::string& script) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  constexpr auto kStep = std::chrono::milliseconds(10);
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    // Sleeps in steps of 10 ms to notice a new script soon, and cuts the last step to what is
    // left: 25 ms is waited as about 10, 10 and 5.
    std::this_thread::sleep_for(std::min<Clock::duration>(kStep, end - now));
    if (ScriptFileText("KEL_SIM_PADCOM_SCRIPT") != script) return;
  }
}

// Serves the calls that need no state of their own: the caller's result is returned and logged as
// given, except that a silent pad turns it into 0.
int32_t TT8810PadSim::Plain(std::string_view entry, std::string args, int32_t result) {
  std::lock_guard lock(mutex_);
  Refresh();
  if (script_.silent) result = 0;
  Log(entry, args, std::to_string(result));
  return result;
}

int32_t TT8810PadSim::Connect() {
  std::lock_guard lock(mutex_);
  Refresh();
  // connected_ is settled here and stays until the next Connect. A later silent script doesn't
  // clear it, which is why the send calls test both; once the script is no longer silent, they
  // work again without a new Connect.
  connected_ = script_.connectOk && !script_.silent;
  // Input left from before would otherwise be read as belonging to the new connection.
  pen_.clear();
  fromPad_.clear();
  Log("pad8800Connect", "", connected_ ? "1" : "0");
  return connected_ ? 1 : 0;
}

int32_t TT8810PadSim::Stop() {
  std::lock_guard lock(mutex_);
  Refresh();
  pen_.clear();
  Log("pad8800Stop", "", "1");
  return 1;
}

int32_t TT8810PadSim::Flush() {
  std::lock_guard lock(mutex_);
  Refresh();
  pen_.clear();
  Log("pad8800Flush", "", "1");
  return 1;
}

// The four values are only logged. One group of touches is used up per call and is added behind
// samples still waiting, so a screen that must start with none has to call Stop or Flush first.
int32_t TT8810PadSim::SetArea(int32_t a, int32_t b, int32_t c, int32_t d) {
  std::lock_guard lock(mutex_);
  Refresh();
  // A new screen: the customer's touches on it arrive.
  if (!script_.silent && !script_.touches.empty()) {
    for (const PadPenSample& s : script_.touches.front()) pen_.push_back(s);
    script_.touches.pop_front();
  }
  Log("pad8800SetArea",
      std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
          std::to_string(d),
      "1");
  return 1;
}

int32_t TT8810PadSim::Record(uint32_t window, int32_t message, int32_t w, int32_t l) {
  std::lock_guard lock(mutex_);
  Refresh();
  Log("pad8800Record",
      "window=" + std::to_string(window != 0) + "\tmessage=" + std::to_string(message) + "\t" +
          std::to_string(w) + "," + std::to_string(l),
      "1");
  return 1;
}

// Only looks: the sample stays in pen_ until Get takes it, so repeated calls keep answering 1.
int32_t TT8810PadSim::Update() {
  std::lock_guard lock(mutex_);
  Refresh();
  const int32_t waiting = script_.silent || pen_.empty() ? 0 : 1;
  Log("pad8800Update", "", std::to_string(waiting));
  return waiting;
}

int32_t TT8810PadSim::Get(int32_t* x, int32_t* y, int32_t* flag) {
  std::lock_guard lock(mutex_);
  Refresh();
  if (script_.silent || pen_.empty()) {
    Log("pad8800Get", "", "0");
    return 0;
  }
  // The sample is taken even when some of the pointers are null; those values show up in the log
  // only.
  const PadPenSample s = pen_.front();
  pen_.pop_front();
  if (x) *x = s.x;
  if (y) *y = s.y;
  if (flag) *flag = s.flag;
  Log("pad8800Get", std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.flag),
      "1");
  return 1;
}

int32_t TT8810PadSim::ResetMagCard() {
  std::lock_guard lock(mutex_);
  Refresh();
  // Dropping the card and the poll count together makes the next card wait its full number of
  // polls. Without this call the present card stays, and no other can replace it.
  presentCard_.reset();
  swipePolls_ = 0;
  Log("pad8800ResetMagCard", "", "1");
  return 1;
}

// Returns the number of characters copied, without the terminator. Tracks 2 and 3 never bring a
// card in, so a reader has to poll track 1 first.
int32_t TT8810PadSim::GetMagTrack(int32_t track, char* buffer, int32_t size) {
  std::lock_guard lock(mutex_);
  Refresh();
  if (track < 1 || track > 3 || !buffer || size <= 0) {
    Log("pad8800GetMagTrack", std::to_string(track), "0");
    return 0;
  }
  // Each read of track 1 is one poll of the reader; the card arrives after the scripted polls.
  if (track == 1 && !presentCard_ && !script_.silent && !script_.cards.empty() &&
      ++swipePolls_ > script_.swipePolls) {
    presentCard_ = script_.cards.front();
    script_.cards.pop_front();
  }
  int32_t n = 0;
  if (presentCard_) {
    std::string t;
    RevealSecret(presentCard_->tracks[track - 1], t);
    // Room for the terminator is taken off first: a 12-character track and size 5 give n = 4 and
    // the zero at buffer[4].
    n = static_cast<int32_t>(std::min<size_t>(t.size(), static_cast<size_t>(size - 1)));
    std::memcpy(buffer, t.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    WipeSecret(t);
  }
  // The track's text is left out on purpose, since the log must hold no card data.
  Log("pad8800GetMagTrack", std::to_string(track) + "\tsize=" + std::to_string(size),
      std::to_string(n));
  return n;
}

int32_t TT8810PadSim::SendWordOpCode(uint16_t op, uint16_t arg) {
  std::lock_guard lock(mutex_);
  Refresh();
  const bool sent = !script_.silent && connected_;
  // Set again at each op code, so another one sent in between, or a failed send, cancels the
  // announced echo.
  opCodeSent_ = sent && op == 0x1240;
  char args[32];
  std::snprintf(args, sizeof args, "0x%04X,%u", op, arg);
  Log("pad8800SendWordOpCode", args, sent ? "1" : "0");
  return sent ? 1 : 0;
}

// A null pointer is accepted only with length 0. Without a preceding 0x1240 the variable is still
// taken with result 1, but nothing comes back.
int32_t TT8810PadSim::SendVar(uint16_t length, const uint8_t* bytes) {
  std::lock_guard lock(mutex_);
  Refresh();
  const bool sent = !script_.silent && connected_ && (length == 0 || bytes);
  std::string hex;
  // The log shows at most the first 16 bytes; the length written before them is the full one.
  for (uint16_t i = 0; sent && i < length && i < 16; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", bytes[i]);
    hex += (i ? " " : "") + std::string(b);
  }
  if (sent && opCodeSent_) {
    // The echo: the pad sends the variable back behind 04 00, after whatever noise it had.
    for (uint8_t b : script_.echoNoise) fromPad_.push_back(b);
    fromPad_.push_back(0x04);
    fromPad_.push_back(0x00);
    for (uint16_t i = 0; i < length; ++i) fromPad_.push_back(bytes[i]);
  }
  // Cleared even when the send failed, so one op code gives one echo at most.
  opCodeSent_ = false;
  Log("pad8800SendVar", std::to_string(length) + "\t" + hex, sent ? "1" : "0");
  return sent ? 1 : 0;
}

// Gives one byte a call, and 0 once fromPad_ is empty, which lets a caller read until 0. A null
// pointer also gives 0 and leaves the byte in the queue.
int32_t TT8810PadSim::ReadByte(uint8_t* b) {
  std::lock_guard lock(mutex_);
  Refresh();
  if (script_.silent || fromPad_.empty() || !b) {
    Log("pad8800ReadByte", "", "0");
    return 0;
  }
  *b = fromPad_.front();
  fromPad_.pop_front();
  char v[8];
  std::snprintf(v, sizeof v, "%02X", *b);
  Log("pad8800ReadByte", v, "1");
  return 1;
}

int32_t TT8810PadSim::GetFont() {
  std::unique_lock lock(mutex_);
  Refresh();
  if (script_.hangScreens) {
    // Copied while the lock is held: afterwards another thread's Refresh may replace scriptText_,
    // and Wait needs the text that caused the hang to notice that it changed.
    const std::string script = scriptText_;
    lock.unlock();
    Wait(24 * 60 * 60 * 1000, script);
    lock.lock();
    // hangScreens isn't tested again, so the call returns after one wait even if the new script
    // hangs screens too. The font returned is the current one, including a SetFont made meanwhile.
    Refresh();
  }
  Log("pad8800GetFont", "", std::to_string(font_));
  return font_;
}

int32_t TT8810PadSim::SetFont(int32_t font) {
  std::lock_guard lock(mutex_);
  Refresh();
  font_ = font;
  Log("pad8800SetFont", std::to_string(font), "1");
  return 1;
}

// The caller must hold the lock exactly once: the mutex is recursive, and with a second level
// held, unlock wouldn't let other threads in. The pointer to member lets one body serve the texts,
// signatures and pins. A queued nullopt and an empty queue look the same to the caller.
template <class Queue>
auto TT8810PadSim::TakeAfterDelay(std::unique_lock<std::recursive_mutex>& lock,
                                  Queue Script::*queue) -> typename Queue::value_type {
  Refresh();
  // Delay and text are taken together before the lock is released, so both belong to the script
  // that was in force when the prompt began.
  const int32_t delay = script_.delayMs;
  const std::string script = scriptText_;
  lock.unlock();
  Wait(delay, script);
  lock.lock();
  // The answer comes from the script as it stands after the wait, so one written during the delay
  // decides the outcome.
  Refresh();
  Queue& q = script_.*queue;
  if (script_.silent || q.empty()) return std::nullopt;
  auto next = q.front();
  q.pop_front();
  return next;
}

int32_t TT8810PadSim::PromptString(const char* prompt, int32_t max, char* reply) {
  std::unique_lock lock(mutex_);
  const std::optional<std::string> text = TakeAfterDelay(lock, &Script::texts);
  int32_t result = 0;
  if (text && reply && max > 0) {
    // Here max counts characters without the terminator, so reply must have room for max + 1
    // bytes. When nothing was entered, reply is left untouched.
    const size_t n = std::min<size_t>(text->size(), static_cast<size_t>(max));
    std::memcpy(reply, text->data(), n);
    reply[n] = '\0';
    result = 1;
  }
  Log("pad8800PromptString", platform::inQuotes(prompt ? prompt : "") + "\t" + std::to_string(max),
      std::to_string(result));
  return result;
}

// Builds a 16-byte header followed by the points. Each stroke opens with a 4-byte marker and each
// point takes 4 bytes, so "10,10 20,20" gives 4 + 8 = 12 bytes of points and a blob of 28. Empty
// strokes give the header alone.
std::vector<uint8_t> TT8810PadSim::SignatureBlob(std::string_view strokes) {
  std::vector<uint8_t> points;
  std::istringstream in{std::string(strokes)};
  for (std::string stroke; std::getline(in, stroke, ';');) {
    Put16(points, 0x4000);
    Put16(points, 0x4000);
    std::istringstream one(stroke);
    for (std::string p; one >> p;) {
      int32_t x = 0, y = 0;
      char comma = 0;
      std::istringstream xy(p);
      xy >> x >> comma >> y;
      // The mask keeps the top bit of each coordinate clear and the value within 15 bits.
      Put16(points, static_cast<uint32_t>(x) & 0x7fff);
      Put16(points, static_cast<uint32_t>(y) & 0x7fff);
    }
  }
  // The points are built first because the header carries their size in bytes.
  std::vector<uint8_t> blob{'M', 'P'};
  Put16(blob, 16);
  Put16(blob, static_cast<uint32_t>(points.size()));
  blob.push_back(2);
  blob.push_back(0);
  Put16(blob, 320);
  Put16(blob, 240);
  Put16(blob, 512);
  Put16(blob, 512);
  blob.insert(blob.end(), points.begin(), points.end());
  return blob;
}

int32_t TT8810PadSim::PromptSignature(const char* prompt, int32_t a, uint8_t* blob, int32_t size,
                                      uint16_t* length) {
  std::unique_lock lock(mutex_);
  const std::optional<Script::Signature> signature = TakeAfterDelay(lock, &Script::signatures);
  int32_t result = 0;
  if (signature && blob && size > 0) {
    const std::vector<uint8_t> bytes = SignatureBlob(signature->strokes);
    // A blob longer than the buffer is cut off without an error; the caller can tell by comparing
    // the reported length with size.
    const size_t n = std::min(bytes.size(), static_cast<size_t>(size));
    std::memcpy(blob, bytes.data(), n);
    // The blob's whole length, also when the buffer took only its start.
    if (length)
      *length = static_cast<uint16_t>(
          signature->reportedLength.value_or(static_cast<int32_t>(bytes.size())));
    result = 1;
  }
  Log("pad8800PromptSignature",
      platform::inQuotes(prompt ? prompt : "") + "\t" + std::to_string(a) +
          "\tsize=" + std::to_string(size),
      std::to_string(result));
  return result;
}

// The results run the other way round from the other prompts: 0 means a PIN was entered, 1 that
// none was. The terminator counts within n, so at most n - 1 characters are copied.
int32_t TT8810PadSim::GetDUKPTtextPIN(const char* prompt, const char* account, char* reply,
                                      int32_t n) {
  std::unique_lock lock(mutex_);
  const std::optional<std::string> pin = TakeAfterDelay(lock, &Script::pins);
  int32_t result = 1;
  if (pin && reply && n > 0) {
    const size_t k = std::min(pin->size(), static_cast<size_t>(n - 1));
    std::memcpy(reply, pin->data(), k);
    reply[k] = '\0';
    result = 0;
  }
  // Only the lengths of account and reply are logged, never their text.
  const std::string acct = account ? account : "";
  Log("pad8800GetDUKPTtextPIN",
      platform::inQuotes(prompt ? prompt : "") + "\taccount=" + std::to_string(acct.size()) +
          " digits\t" + std::to_string(n) + "\treply=" + std::to_string(pin ? pin->size() : 0) +
          " chars",
      std::to_string(result));
  return result;
}

int32_t TT8810PadSim::SetLogoBmpFile(const char* file) {
  std::lock_guard lock(mutex_);
  Refresh();
  // value_or evaluates its argument first, so the file is looked up even when the script fixes the
  // answer.
  const bool stored = !script_.silent && script_.logo.value_or(FileExists(file));
  Log("pad8800SetLogoBmpFile", platform::inQuotes(file ? file : ""), stored ? "1" : "0");
  return stored ? 1 : 0;
}

int32_t TT8810PadSim::MemGetFree(int32_t* kb) {
  std::lock_guard lock(mutex_);
  Refresh();
  const bool ok = !script_.silent && kb;
  if (ok) *kb = script_.memFreeKb;
  Log("pad8800MemGetFree", "", ok ? "1" : "0");
  return ok ? 1 : 0;
}

// The result says whether the pad answered; whether the image exists is in *found. A missing image
// therefore gives result 1 with *found 0.
int32_t TT8810PadSim::MemFind(int16_t n, uint8_t* found) {
  std::lock_guard lock(mutex_);
  Refresh();
  const bool ok = !script_.silent && found;
  if (ok) *found = objects_.count(n) ? 1 : 0;
  Log("pad8800MemFind", std::to_string(n), ok ? "1" : "0");
  return ok ? 1 : 0;
}

int32_t TT8810PadSim::MemDelete(int16_t n) {
  std::lock_guard lock(mutex_);
  Refresh();
  // A silent pad stops the condition before erase, so the image stays stored.
  const bool ok = !script_.silent && objects_.erase(n) > 0;
  Log("pad8800MemDelete", std::to_string(n), ok ? "1" : "0");
  return ok ? 1 : 0;
}

// Only the number is remembered, not the picture, and loading to a number already in use succeeds
// without changing anything.
int32_t TT8810PadSim::MemLoadBitmapFile(int16_t n, const char* file) {
  std::lock_guard lock(mutex_);
  Refresh();
  const bool ok = !script_.silent && FileExists(file);
  if (ok) objects_.insert(n);
  Log("pad8800MemLoadBitmapFile", std::to_string(n) + "\t" + platform::inQuotes(file ? file : ""),
      ok ? "1" : "0");
  return ok ? 1 : 0;
}

int32_t TT8810PadSim::DisplayObject(int16_t n, int16_t x, int16_t y) {
  std::lock_guard lock(mutex_);
  Refresh();
  const bool ok = !script_.silent && objects_.count(n);
  Log("pad8800DisplayObject",
      std::to_string(n) + "\t" + std::to_string(x) + "," + std::to_string(y), ok ? "1" : "0");
  return ok ? 1 : 0;
}

}  // namespace sim
