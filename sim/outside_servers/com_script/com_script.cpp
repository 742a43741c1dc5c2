/*
 * Loads a tab-separated script into one queue of answers per key, hands them out call by call and
 * appends calls to a log. The environment variables are read when a CallScript or CallLog is
 * built, so later changes do not reach it. A caller takes an answer, reads its outputs, and passes
 * it to CallLog::write, which prints the response or "fail".
 */
#include "sim/outside_servers/com_script/com_script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string.h>

namespace sim {
namespace {

std::string EnvPath(const char* variable) {
  const char* v = std::getenv(variable);
  return v ? v : "";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void WipeSecret(std::string& text) noexcept {
  ::explicit_bzero(text.data(), text.capacity());
  text.clear();
}

void RevealSecret(std::string_view scripted, std::string& out) {
  WipeSecret(out);
  constexpr std::string_view kHex = "hex:";
  if (!scripted.starts_with(kHex)) {
    out.assign(scripted);
    return;
  }
  scripted.remove_prefix(kHex.size());
  out.reserve(scripted.size() / 2);  // never grown: no partial copy is left behind
  // Decoding stops at the first bad pair and ignores an odd last digit: "hex:414" and "hex:41zz42"
  // both give "A".
  for (size_t i = 0; i + 1 < scripted.size(); i += 2) {
    const int hi = HexValue(scripted[i]), lo = HexValue(scripted[i + 1]);
    if (hi < 0 || lo < 0) break;
    out.push_back(static_cast<char>(hi << 4 | lo));
  }
}

std::string ScriptedAnswer::out(const std::string& name, std::string fallback) const {
  auto it = outputs.find(name);
  return it == outputs.end() ? fallback : it->second;
}

// Falls back both when the output is absent and when std::stol throws on its text.
int32_t ScriptedAnswer::outNumber(const std::string& name, int32_t fallback) const {
  auto it = outputs.find(name);
  if (it == outputs.end()) return fallback;
  try {
    return static_cast<int32_t>(std::stol(it->second));
  } catch (...) {
    return fallback;
  }
}

CallScript::CallScript(const char* scriptVariable) {
  std::string path = EnvPath(scriptVariable);
  if (path.empty()) return;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key, response, field;
    if (!std::getline(fields, key, '\t') || !std::getline(fields, response, '\t')) continue;
    ScriptedAnswer a;
    if (response == "fail") {
      a.status = E_FAIL;
    } else if (response == "block") {
      a.blocks = true;
    } else {
      try {
        a.response = static_cast<int32_t>(std::stol(response));
      } catch (...) {
        // A response that is neither a keyword nor a number drops the whole line, so its key gains
        // no answer.
        continue;
      }
    }
    while (std::getline(fields, field, '\t')) {
      size_t eq = field.find('=');
      // Splits at the first "=" only, so a value may contain more: "a=b=c" stores "b=c" under "a".
      if (eq != std::string::npos) a.outputs[field.substr(0, eq)] = field.substr(eq + 1);
    }
    answers_[key].push_back(std::move(a));
  }
}

ScriptedAnswer CallScript::next(const std::string& key) {
  return nextScripted(key).value_or(ScriptedAnswer{});
}

std::optional<ScriptedAnswer> CallScript::nextScripted(const std::string& key) {
  auto it = answers_.find(key);
  if (it == answers_.end() || it->second.empty()) return std::nullopt;
  ScriptedAnswer a = it->second.front();
  // The last answer is never popped: a key scripted with 1 then 2 answers 1, 2, 2.
  if (it->second.size() > 1) it->second.pop_front();
  return a;
}

CallLog::CallLog(const char* logVariable) : path_(EnvPath(logVariable)) {}

void CallLog::write(std::string_view method, std::string_view args,
                    const ScriptedAnswer& answer) const {
  if (path_.empty()) return;
  // Opened and closed per call, so each line is handed to the file before write returns.
  std::ofstream out(path_, std::ios::app);
  out << method << '\t' << args << "\t-> "
      << (FAILED(answer.status) ? std::string("fail") : std::to_string(answer.response)) << '\n';
}

std::string MaskedNumber(std::string_view number) {
  std::string masked(number);
  // For 16 characters this masks positions 6 to 11, giving "411111******1111"; 10 or fewer come
  // back unchanged.
  for (size_t i = 6; i + 4 < masked.size(); ++i) masked[i] = '*';
  return masked;
}

}  // namespace sim
