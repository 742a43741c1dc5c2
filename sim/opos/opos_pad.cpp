#include "sim/opos/opos_pad.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "components/opos/opos_constants.h"
#include "platform/files.h"

namespace sim {
namespace {

constexpr const char* kScriptVariable = "KEL_SIM_OPOS_SCRIPT";
constexpr const char* kLogVariable = "KEL_SIM_OPOS_LOG";
constexpr const char* kMemoryVariable = "KEL_SIM_OPOS_MEMORY";

std::mutex g_padMutex;
std::weak_ptr<OposPad> g_pad;

// The script, kept while its file stays the same.
struct Script {
  std::string path, content;
  std::optional<CallScript> answers;
};
std::mutex g_scriptMutex;
Script g_script;

std::string FileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The pad's form memory: a folder when the tests name one, else the loaded library's.
std::mutex g_memoryMutex;
std::map<int32_t, std::string> g_memory;

std::filesystem::path MemoryFolder() {
  const char* folder = std::getenv(kMemoryVariable);
  return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::filesystem::path MemoryFile(const std::filesystem::path& folder, int32_t index) {
  return folder / ("form" + std::to_string(index) + ".icg");
}

void Remember(int32_t index, const std::string& bytes) {
  const std::filesystem::path folder = MemoryFolder();
  if (folder.empty()) {
    std::lock_guard lock(g_memoryMutex);
    g_memory[index] = bytes;
    return;
  }
  std::ofstream(MemoryFile(folder, index), std::ios::binary | std::ios::trunc) << bytes;
}

std::optional<std::string> Recall(int32_t index) {
  const std::filesystem::path folder = MemoryFolder();
  if (folder.empty()) {
    std::lock_guard lock(g_memoryMutex);
    auto it = g_memory.find(index);
    return it == g_memory.end() ? std::nullopt : std::optional(it->second);
  }
  platform::ReadResult read =
      platform::readHostFile(MemoryFile(folder, index), {.maxBytes = kMaxFormFileBytes});
  return read.ok() ? std::optional(std::move(read.bytes)) : std::nullopt;
}

void Forget() {
  const std::filesystem::path folder = MemoryFolder();
  if (folder.empty()) {
    std::lock_guard lock(g_memoryMutex);
    g_memory.clear();
    return;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".icg") std::filesystem::remove(entry.path(), ec);
}

void PutWord(std::string& bytes, uint16_t word) {
  bytes.push_back(static_cast<char>(word & 0xFF));
  bytes.push_back(static_cast<char>(word >> 8));
}

// "x,y x,y|x,y": strokes separated by "|", points by blanks, as OPOS point data (each point two
// little-endian words, 0xFFFF 0xFFFF after each stroke). Points that do not read are skipped.
std::string PointData(std::string_view text) {
  std::string bytes;
  while (!text.empty()) {
    const size_t bar = text.find('|');
    std::string_view stroke = text.substr(0, bar);
    text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    bool any = false;
    while (!stroke.empty()) {
      const size_t blank = stroke.find(' ');
      const std::string_view point = stroke.substr(0, blank);
      stroke = blank == std::string_view::npos ? std::string_view() : stroke.substr(blank + 1);
      const size_t comma = point.find(',');
      if (comma == std::string_view::npos) continue;
      uint16_t x = 0, y = 0;
      const std::string_view xs = point.substr(0, comma), ys = point.substr(comma + 1);
      if (std::from_chars(xs.data(), xs.data() + xs.size(), x).ec != std::errc() ||
          std::from_chars(ys.data(), ys.data() + ys.size(), y).ec != std::errc())
        continue;
      PutWord(bytes, x);
      PutWord(bytes, y);
      any = true;
    }
    if (any) {
      PutWord(bytes, 0xFFFF);
      PutWord(bytes, 0xFFFF);
    }
  }
  return bytes;
}

bool Has(const ScriptedAnswer& a, const std::string& name) { return a.outputs.count(name) > 0; }

uint32_t AfterMs(const ScriptedAnswer& a) {
  const int32_t after = a.outNumber("after", 0);
  return after > 0 ? static_cast<uint32_t>(after) : 0;
}

}  // namespace

const char* OposDeviceClass(OposDevice device) {
  switch (device) {
    case OposDevice::MSR: return "MSR";
    case OposDevice::PINPad: return "PINPad";
    case OposDevice::SignatureCapture: return "SignatureCapture";
  }
  return "";
}

std::shared_ptr<OposPad> OposPad::Use() {
  std::lock_guard lock(g_padMutex);
  std::shared_ptr<OposPad> pad = g_pad.lock();
  if (!pad) {
    pad = std::shared_ptr<OposPad>(new OposPad);
    g_pad = pad;
  }
  return pad;
}

OposPad::OposPad() : log_(kLogVariable) {
  customer_ = std::thread([this] { Run(); });
}

OposPad::~OposPad() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  customer_.join();
}

int32_t OposPad::Answer(const std::string& key, const std::string& args, int32_t fallback) {
  if (std::optional<int32_t> scripted = Scripted(key, args)) return *scripted;
  Log(key, args, fallback);
  return fallback;
}

std::optional<ScriptedAnswer> OposPad::NextScripted(const std::string& key) {
  std::lock_guard lock(g_scriptMutex);
  const char* variable = std::getenv(kScriptVariable);
  const std::string path = variable ? variable : "";
  std::string content = FileContent(path);
  if (!g_script.answers || path != g_script.path || content != g_script.content)
    g_script = {path, std::move(content), CallScript(kScriptVariable)};
  return g_script.answers->nextScripted(key);
}

std::optional<int32_t> OposPad::Scripted(const std::string& key, const std::string& args) {
  const std::optional<ScriptedAnswer> a = NextScripted(key);
  if (!a) return std::nullopt;
  const int32_t result = FAILED(a->status) ? opos::OPOS_E_FAILURE : a->response;
  Log(key, args, result);
  return result;
}

void OposPad::Log(const std::string& key, const std::string& args, int32_t result) {
  ScriptedAnswer logged;
  logged.response = result;
  std::lock_guard lock(logMutex_);
  log_.write(key, args, logged);
}

void OposPad::Connect(OposDevice device, IOposServiceSink* sink) {
  std::lock_guard lock(mutex_);
  sinks_[device] = sink;
  enabled_[device] = false;
}

void OposPad::Disconnect(OposDevice device) {
  platform::com::ComPtr<IOposServiceSink> sink;
  {
    std::lock_guard lock(mutex_);
    sink = std::move(sinks_[device]);
    sinks_.erase(device);
    enabled_[device] = false;
    if (device == OposDevice::PINPad) pinEntry_ = false;
  }
}

void OposPad::SetEnabled(OposDevice device, bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_[device] = enabled;
  if (device == OposDevice::PINPad && !enabled) pinEntry_ = false;
}

void OposPad::SetTracksToRead(int32_t tracks) {
  std::lock_guard lock(mutex_);
  tracksToRead_ = tracks;
}

void OposPad::StartPINEntry() {
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    pinEntry_ = true;
    generation = ++pinGeneration_;
  }
  CustomerAtPIN(generation);
}

void OposPad::EndPINEntry() {
  std::lock_guard lock(mutex_);
  pinEntry_ = false;
  ++pinGeneration_;
}

int32_t OposPad::StoreForm(int32_t index, const std::string& bytes) {
  if (!ReadFormFile(bytes).form) return opos::OPOS_E_FAILURE;
  Remember(index, bytes);
  return opos::OPOS_SUCCESS;
}

std::optional<FormFile> OposPad::LoadForm(int32_t index) {
  const std::optional<std::string> bytes = Recall(index);
  if (!bytes) return std::nullopt;
  return ReadFormFile(*bytes).form;
}

bool OposPad::FormStored(int32_t index) { return LoadForm(index).has_value(); }

void OposPad::ClearForms() { Forget(); }

int32_t OposPad::ShowForm(int32_t index) {
  const std::optional<FormFile> form = LoadForm(index);
  if (!form) return opos::OPOS_E_NOEXIST;
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    shown_ = index;
    signature_.clear();
    generation = ++showGeneration_;
  }
  CustomerOnForm(index, *form, generation);
  return opos::OPOS_SUCCESS;
}

std::string OposPad::SignaturePoints() {
  std::lock_guard lock(mutex_);
  return signature_;
}

void OposPad::Schedule(uint32_t afterMs, std::function<void()> act) {
  {
    std::lock_guard lock(mutex_);
    Due due{std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs), std::move(act)};
    auto it = due_.begin();
    while (it != due_.end() && it->at <= due.at) ++it;
    due_.insert(it, std::move(due));
  }
  wake_.notify_all();
}

void OposPad::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (due_.empty()) {
      wake_.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() < due_.front().at) {
      wake_.wait_until(lock, due_.front().at);
      continue;
    }
    std::function<void()> act = std::move(due_.front().act);
    due_.pop_front();
    lock.unlock();
    act();
    lock.lock();
  }
}

void OposPad::Report(OposDevice device, const std::function<void(IOposServiceSink&)>& report) {
  platform::com::ComPtr<IOposServiceSink> sink;
  {
    std::lock_guard lock(mutex_);
    auto it = sinks_.find(device);
    if (it == sinks_.end() || !enabled_[device]) return;
    sink = it->second;
  }
  if (sink) report(*sink);
}

void OposPad::CustomerOnForm(int32_t index, const FormFile& form, uint64_t generation) {
  const std::optional<ScriptedAnswer> a = NextScripted("Customer.Form" + std::to_string(index));
  if (!a || a->outputs.empty()) return;
  // Each customer action is logged before the control hears of it, so the log keeps the order
  // in which the host saw things happen.
  Schedule(AfterMs(*a), [this, index, form, generation, a = *a] {
    const std::string what = "Customer.Form" + std::to_string(index);
    int32_t tracks;
    {
      std::lock_guard lock(mutex_);
      if (showGeneration_ != generation) return;
      tracks = tracksToRead_;
    }
    const bool swipe = Has(a, "track1") || Has(a, "track2");
    const OposDevice device = swipe ? OposDevice::MSR : OposDevice::SignatureCapture;
    if (a.response != 0) {
      Log(what, "error", a.response);
      Report(device, [&](IOposServiceSink& s) { s.SOError(a.response, 0, opos::OPOS_EL_INPUT); });
      return;
    }
    if (swipe) {
      opos::InputData data{{"Track1Data", {}}, {"Track2Data", {}}};
      std::string &t1 = data[0].second, &t2 = data[1].second;
      if (tracks & opos::MSR_TR_1) RevealSecret(a.out("track1"), t1);
      if (tracks & opos::MSR_TR_2) RevealSecret(a.out("track2"), t2);
      const int32_t status = static_cast<int32_t>((t1.size() & 0xFF) | ((t2.size() & 0xFF) << 8));
      Log(what,
          "swipe\ttrack1=" + std::to_string(t1.size()) +
              " characters\ttrack2=" + std::to_string(t2.size()) + " characters",
          0);
      Report(OposDevice::MSR, [&](IOposServiceSink& s) { s.SOData(status, data); });
      WipeSecret(t1);
      WipeSecret(t2);
    }
    if (Has(a, "points") && form.signature) {
      std::string points = PointData(a.out("points"));
      Log(what, "signed\t" + std::to_string(points.size() / 4) + " points and stroke ends", 0);
      std::lock_guard lock(mutex_);
      signature_ = std::move(points);
    }
    std::optional<int32_t> code;
    if (Has(a, "key")) code = form.codeOf(a.out("key"));
    if (!code && Has(a, "code")) code = a.outNumber("code", 0);
    if (code) {
      Log(what, "pressed\tcode=" + std::to_string(*code), 0);
      Report(OposDevice::SignatureCapture, [&](IOposServiceSink& s) { s.SOData(*code, {}); });
    }
  });
}

void OposPad::CustomerAtPIN(uint64_t generation) {
  const std::optional<ScriptedAnswer> a = NextScripted("Customer.PIN");
  if (!a || (a->outputs.empty() && a->response == 0)) return;
  if (a->outputs.size() == 1 && Has(*a, "after") && a->response == 0) return;
  Schedule(AfterMs(*a), [this, generation, a = *a] {
    {
      std::lock_guard lock(mutex_);
      if (pinGeneration_ != generation || !pinEntry_) return;
      pinEntry_ = false;
    }
    if (a.response != 0) {
      Log("Customer.PIN", "error", a.response);
      Report(OposDevice::PINPad,
             [&](IOposServiceSink& s) { s.SOError(a.response, 0, opos::OPOS_EL_INPUT); });
      return;
    }
    Log("Customer.PIN", "entered", 0);
    Report(OposDevice::PINPad, [&](IOposServiceSink& s) {
      s.SOData(0,
               {{"EncryptedPIN", a.out("pin")}, {"AdditionalSecurityInformation", a.out("info")}});
    });
  });
}

}  // namespace sim
