#pragma once
// What the simulated outside COM servers share: a script of answers and a call log, both files
// named by environment variables, so a test scripts a server that lives in another process (a
// C host that loaded the device library) as easily as one in its own.
//
// Script: one answer a line, fields separated by tabs:
//   <key> <TAB> <response> [<TAB> <name>=<value> ...]
// <key> is the method's name, or "<method>:<number>" for an answer to one argument value (the
// feature of SupportsFeature). <response> is the method's result code, "fail" for a call that
// fails at the COM level (E_FAIL), or "block" for a call that never returns (a server that hangs;
// only the servers that say so honour it). The answers of one key are used in order and the last
// stays; a method without an answer gives response 0 and its default outputs. Lines starting with
// "#" are comments.
//
// Log: one line per call, appended: "<method><TAB><argument>=<value>...<TAB>-> <response>".
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/hresult.h"

namespace sim {

// A scripted secret (a track, an account) as the pad hands it out, written into `out` (wiped
// first): a value "hex:<digits>" gives the bytes its hexadecimal digits spell, any other value
// is itself. A stand-in living in a host keeps the scripted form only, so a test that scripts a
// card in "hex:" form finds no plain copy of it in the host's memory but the ones the host made.
void RevealSecret(std::string_view scripted, std::string& out);
// Overwrites the whole buffer of a stand-in's copy of a secret and empties it.
void WipeSecret(std::string& text) noexcept;

struct ScriptedAnswer {
  HRESULT status = S_OK;
  int32_t response = 0;
  bool blocks = false;  // "block": the call never returns
  std::map<std::string, std::string> outputs;

  // The scripted output, else `fallback`.
  std::string out(const std::string& name, std::string fallback = {}) const;
  int32_t outNumber(const std::string& name, int32_t fallback) const;
};

class CallScript {
 public:
  // Reads the script file named by the environment variable (none: every answer is the default).
  explicit CallScript(const char* scriptVariable);
  ScriptedAnswer next(const std::string& key);
  // The next answer of a key that has one in the script; nothing (and nothing used) otherwise.
  std::optional<ScriptedAnswer> nextScripted(const std::string& key);

 private:
  std::map<std::string, std::deque<ScriptedAnswer>> answers_;
};

class CallLog {
 public:
  explicit CallLog(const char* logVariable);
  // Appends "<method>\t<args>\t-> <response>" (or "-> fail").
  void write(std::string_view method, std::string_view args, const ScriptedAnswer& answer) const;

 private:
  std::string path_;
};

// A card number as the logs show it: the first six and last four digits, the rest "*".
std::string MaskedNumber(std::string_view number);

}  // namespace sim
