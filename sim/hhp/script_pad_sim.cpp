/*
 * Plays a pad from a text script: a call takes the next scripted answer for its method name, or a
 * default, leaves a log line and returns a COM status with a value. Variables live in vars_,
 * filled by the caller's setters and by labels that complete. GotoLabel stores a label's outcome
 * in pending_, and later GetNumVar reads of DIALOGRESULT count it down until its variables move
 * into vars_. A changed script replaces the answers but leaves vars_ and pending_ as they are.
 * Nothing here locks, so calls on one object must not overlap.
 */
#include "sim/hhp/script_pad_sim.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/paths.h"
#include "platform/text.h"
#include "sim/hhp/sim_files.h"

namespace sim {
namespace {

constexpr const char* kScriptVariable = "KEL_SIM_SCRIPTIFACE_SCRIPT";

std::optional<std::filesystem::path> HostFile(const std::string& file) {
  return platform::libraryHostPath(file);
}

// A path without a host equivalent and a file system error both count as no file; the error_code
// overload keeps the check from throwing.
bool Exists(const std::string& file) {
  auto host = HostFile(file);
  std::error_code ec;
  return host && std::filesystem::is_regular_file(*host, ec);
}

}  // namespace

ScriptPadSim::ScriptPadSim(std::string server) : server_(std::move(server)) {
  // Must come first: it creates script_, which the methods use without a null check.
  Refresh();
  Log("Create", "server=" + server_, {});
}

void ScriptPadSim::Refresh() {
  std::string text = ScriptFileText(kScriptVariable);
  // The null test makes the first call build a CallScript even when the text is empty. Afterwards
  // unchanged text keeps the current object, and with it the place reached in each list of
  // answers.
  if (script_ && text == scriptText_) return;
  scriptText_ = text;
  script_ = std::make_unique<CallScript>(kScriptVariable);
}

// Names are compared exactly, so a new sensitive variable has to be added to this list or its
// value is logged in full. A 16-digit ACCOUNT appears as "16 chars".
std::string ScriptPadSim::Shown(const std::string& name, const std::string& value) {
  static const char* secret[] = {"ACCOUNT", "PIN", "TRACK1", "TRACK2", "TRACK3", "SIGPOINTS"};
  for (const char* s : secret)
    if (name == s) return std::to_string(value.size()) + " chars";
  return platform::inQuotes(value);
}

void ScriptPadSim::Log(const std::string& method, const std::string& args,
                       const ScriptCallResult& r) {
  if (method == "Create") {
    log_.write(method + "\t" + args);
    return;
  }
  log_.write(method + "\t" + args + "\t-> " +
             (FAILED(r.status) ? std::string("fail") : std::to_string(r.value)));
}

// The fallback counts only when the script has no answer for the method. A script line
// "LoadScript", tab, "1" therefore reports success even for a file that does not exist.
ScriptCallResult ScriptPadSim::Answer(const std::string& method, const std::string& args,
                                      int32_t fallback) {
  Refresh();
  ScriptCallResult r{S_OK, fallback};
  if (auto a = script_->nextScripted(method)) {
    r.status = a->status;
    r.value = a->response;
    if (a->blocks) {
      // A server that hangs inside the call: it never returns; the process's end stops it.
      log_.write(method + "\t" + args + "\t-> block");
      // The log line is written before the wait because the Log call below is never reached on
      // this path.
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
  }
  Log(method, args, r);
  return r;
}

ScriptCallResult ScriptPadSim::OpenPort(int32_t port, int32_t baud) {
  return Answer("OpenPort", std::to_string(port) + "\t" + std::to_string(baud));
}

ScriptCallResult ScriptPadSim::ClosePort() { return Answer("ClosePort", ""); }

ScriptCallResult ScriptPadSim::DisplayObject(int32_t object, int32_t x, int32_t y) {
  return Answer("DisplayObject",
                std::to_string(object) + "\t" + std::to_string(x) + "," + std::to_string(y));
}

// Looks into the script twice: under "GotoLabel" for the result of the call itself, then under the
// label's name for how it completes. A call that fails at the COM level leaves a label already
// running untouched.
ScriptCallResult ScriptPadSim::GotoLabel(const std::string& label) {
  Refresh();
  ScriptCallResult r = Answer("GotoLabel", platform::inQuotes(label));
  if (FAILED(r.status)) return r;
  // Dropped before the lookup, so a label the script does not name cannot finish with the outcome
  // of the previous one.
  pending_.reset();
  if (auto a = script_->nextScripted(label)) pending_ = Pending{label, a->response, a->outputs};
  return r;
}

ScriptCallResult ScriptPadSim::GetNumVar(const std::string& name, int32_t* value) {
  Refresh();
  // The running label completes after its polls of the completion variable.
  if (name == "DIALOGRESULT" && pending_) {
    // With 2 polls scripted, the first two reads take the counter from 2 to 0 and still see the
    // old value; the third applies the variables and sees the new one. With 0 the first read
    // completes the label.
    if (pending_->pollsLeft <= 0) {
      for (const auto& [k, v] : pending_->sets) vars_[k] = v;
      pending_.reset();
    } else {
      --pending_->pollsLeft;
    }
  }
  // A variable that is unset, not a number or too large for stol reads as 0.
  int32_t n = 0;
  if (auto it = vars_.find(name); it != vars_.end()) {
    try {
      n = static_cast<int32_t>(std::stol(it->second));
    } catch (...) {
      n = 0;
    }
  }
  ScriptCallResult r = Answer("GetNumVar", platform::inQuotes(name) + "\t" + std::to_string(n));
  // A scripted result changes only what the method returns; the variable's own number is still
  // handed out unless the status is a failure.
  if (SUCCEEDED(r.status) && value) *value = n;
  return r;
}

ScriptCallResult ScriptPadSim::GetTextVar(const std::string& name, std::string* text) {
  auto it = vars_.find(name);
  const bool known = it != vars_.end();
  ScriptCallResult r =
      Answer("GetTextVar",
             platform::inQuotes(name) + "\t" + (known ? Shown(name, it->second) : "unset"), known);
  // The caller's text stays as it was when the variable is unset, the result is 0 or the call
  // failed.
  if (SUCCEEDED(r.status) && r.value && known && text) RevealSecret(it->second, *text);
  return r;
}

ScriptCallResult ScriptPadSim::LoadMemBitmap(int32_t object, int32_t mode,
                                             const std::string& file) {
  return Answer(
      "LoadMemBitmap",
      std::to_string(object) + "\t" + std::to_string(mode) + "\t" + platform::inQuotes(file),
      Exists(file));
}

ScriptCallResult ScriptPadSim::LoadScript(int32_t port, const std::string& name,
                                          const std::string& file, int32_t baud) {
  return Answer("LoadScript",
                std::to_string(port) + "\t" + platform::inQuotes(name) + "\t" +
                    platform::inQuotes(file) + "\t" + std::to_string(baud),
                Exists(file));
}

ScriptCallResult ScriptPadSim::PutText(int32_t x, int32_t y, const std::string& text) {
  return Answer("PutText",
                std::to_string(x) + "," + std::to_string(y) + "\t" + platform::inQuotes(text));
}

// Does not go through Answer, since its default result is known only after the drawing. A scripted
// answer is looked up first and returns without writing a file.
ScriptCallResult ScriptPadSim::SaveSigAs(const std::vector<uint8_t>& points, int32_t count,
                                         const std::string& file) {
  Refresh();
  const std::string args = std::to_string(points.size()) + " bytes\t" + std::to_string(count) +
                           "\t" + platform::inQuotes(file);
  if (auto a = script_->nextScripted("SaveSigAs")) {
    const ScriptCallResult scripted{a->status, a->response};
    Log("SaveSigAs", args, scripted);
    return scripted;
  }
  // The points are UTF-16 code units, little-endian; the count is the array's length.
  bool ok = count >= 0 && static_cast<size_t>(count) == points.size() && points.size() % 2 == 0;
  // The count is in bytes: "10,10" is 5 code units, so 10 bytes and a count of 10. A negative
  // count was ruled out before the cast, which would have made it a huge number.
  if (ok) {
    std::u16string units;
    for (size_t i = 0; i + 1 < points.size(); i += 2)
      units.push_back(static_cast<char16_t>(points[i] | (points[i + 1] << 8)));
    ok = WriteSignatureBitmap(QString::fromStdU16String(units).toStdString(), file);
  }
  ScriptCallResult r{S_OK, ok ? 1 : 0};
  Log("SaveSigAs", args, r);
  return r;
}

bool ScriptPadSim::WriteSignatureBitmap(const std::string& strokes, const std::string& file) {
  auto host = HostFile(file);
  if (!host) return false;
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The block ends the painter before the image is saved, so the drawing is finished by then.
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    std::istringstream in(strokes);
    for (std::string stroke; std::getline(in, stroke, ';');) {
      std::istringstream one(stroke);
      // Starts empty for each stroke, so strokes are not joined: "10,10 100,100;200,20 210,200"
      // draws two separate lines. A stroke of one point draws nothing.
      std::optional<QPoint> last;
      for (std::string p; one >> p;) {
        int x = 0, y = 0;
        char comma = 0;
        std::istringstream xy(p);
        // An unreadable point is skipped, and the next good one is joined to the last good one.
        if (!(xy >> x >> comma >> y)) continue;
        if (last) painter.drawLine(*last, QPoint(x, y));
        last = QPoint(x, y);
      }
    }
  }
  // The format is named, so the file's extension does not decide it. A missing folder makes the
  // save return false.
  return image.save(QString::fromStdString(host->string()), "BMP");
}

ScriptCallResult ScriptPadSim::SetFont(int32_t font) {
  return Answer("SetFont", std::to_string(font));
}

ScriptCallResult ScriptPadSim::SetNumVar(const std::string& name, int32_t value) {
  ScriptCallResult r = Answer("SetNumVar", platform::inQuotes(name) + "\t" + std::to_string(value));
  // Stored as text, so numbers and texts share one map and either getter can read them. The value
  // is kept even when the scripted result is 0; only a failed status prevents it.
  if (SUCCEEDED(r.status)) vars_[name] = std::to_string(value);
  return r;
}

ScriptCallResult ScriptPadSim::SetTextVar(const std::string& name, const std::string& value) {
  ScriptCallResult r = Answer("SetTextVar", platform::inQuotes(name) + "\t" + Shown(name, value));
  if (SUCCEEDED(r.status)) vars_[name] = value;
  return r;
}

}  // namespace sim
