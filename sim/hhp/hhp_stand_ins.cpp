/*
 * Keeps a script file and a call log on disk, names both to a simulated device through environment
 * variables, and lets a test rewrite the one and read the other. The ScriptedLog base is built
 * before a derived constructor's body runs, so the variables are in place before a library is
 * installed or registered. The free functions put a library file under a Windows folder and write
 * a class's registry key.
 */
#include "sim/hhp/hhp_stand_ins.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/com/activation.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace sim {

ScriptedLog::ScriptedLog(const std::filesystem::path& folder, const std::string& variablePrefix)
    : scriptVar_(variablePrefix + "_SCRIPT"),
      logVar_(variablePrefix + "_LOG"),
      script_((folder / (variablePrefix + ".script")).string()),
      log_((folder / (variablePrefix + ".log")).string()) {
  // Both files are emptied before the variables name them, so lines left by an earlier object in
  // the same folder are not read again.
  std::ofstream(script_, std::ios::trunc).flush();
  std::ofstream(log_, std::ios::trunc).flush();
  ::setenv(scriptVar_.c_str(), script_.c_str(), 1);
  ::setenv(logVar_.c_str(), log_.c_str(), 1);
}

// The variables are removed, not put back to earlier values, so objects with the same prefix must
// not overlap in time. The files stay on disk.
ScriptedLog::~ScriptedLog() {
  ::unsetenv(scriptVar_.c_str());
  ::unsetenv(logVar_.c_str());
}

void ScriptedLog::script(const std::vector<std::string>& lines) const {
  // Written aside and renamed into place: a stand-in reading it meanwhile (a call waiting for the
  // script to change) sees the old script or the new one, never a part.
  const std::string written = script_ + ".new";
  {
    // The block closes the stream, and so flushes it, before the rename makes the file visible.
    std::ofstream out(written, std::ios::trunc);
    for (const std::string& l : lines) out << l << '\n';
  }
  std::filesystem::rename(written, script_);
}

std::vector<std::string> ScriptedLog::log() const {
  std::ifstream in(log_);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string ScriptedLog::logText() const {
  std::ostringstream all;
  for (const std::string& l : log()) all << l << '\n';
  return all.str();
}

void ScriptedLog::clearLog() const { std::ofstream(log_, std::ios::trunc).flush(); }

// The tab belongs to the match: asking for "pad8800Set" does not return the lines of
// "pad8800SetFont".
std::vector<std::string> ScriptedLog::calls(std::string_view name) const {
  std::vector<std::string> out;
  const std::string head = std::string(name) + "\t";
  for (const std::string& l : log())
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

std::filesystem::path InstallPadComLibrary(const std::string& library, std::string_view winFolder) {
  auto host = platform::toHostPath(std::string(winFolder) + "PadCom8810Serial.dll");
  if (!host) throw std::runtime_error("not a Windows folder: " + std::string(winFolder));
  std::filesystem::create_directories(host->parent_path());
  // A new file, never rewritten in place: a library loaded from the old one keeps its pages.
  std::filesystem::remove(*host);
  // Without options copy_file fails on an existing target, which is a second reason for the
  // removal above.
  std::filesystem::copy_file(library, *host);
  return *host;
}

void RegisterServerFolder(const CLSID& clsid, std::string_view winFolder) {
  const std::string key = "CLSID\\" + platform::com::formatGuid(clsid) + "\\InprocServer32";
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot register " + key);
  const std::string server = std::string(winFolder) + "libKeystrel.so";
  // The size counts the terminating null, which c_str() supplies.
  RegSetValueExA(handle, "", 0, REG_SZ, reinterpret_cast<const uint8_t*>(server.c_str()),
                 static_cast<DWORD>(server.size() + 1));
  RegCloseKey(handle);
}

ScriptServerStandIn::ScriptServerStandIn(const std::filesystem::path& folder,
                                         const std::string& library)
    : ScriptedLog(folder, "KEL_SIM_SCRIPTIFACE") {
  if (FAILED(platform::com::registerServerLibrary(library)))
    throw std::runtime_error("cannot register " + library);
}

}  // namespace sim
