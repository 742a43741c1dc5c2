#pragma once
// Tests' hold on the HHP stand-ins: the TT8810 pad library installed into a prefix under its
// Windows name, and the script servers registered there; each with its script and call log as
// files named by its environment variables (tt8810_pad_sim.h, script_pad_sim.h).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"

namespace sim {

// A script and a call log in `folder`, named to the stand-in through its variables
// (<prefix>_SCRIPT, <prefix>_LOG) for the life of the object.
class ScriptedLog {
 public:
  ScriptedLog(const std::filesystem::path& folder, const std::string& variablePrefix);
  ~ScriptedLog();
  ScriptedLog(const ScriptedLog&) = delete;
  ScriptedLog& operator=(const ScriptedLog&) = delete;

  void script(const std::vector<std::string>& lines) const;
  std::vector<std::string> log() const;
  std::string logText() const;
  void clearLog() const;
  // The log's lines of one entry point or method ("pad8800PutText", "GotoLabel").
  std::vector<std::string> calls(std::string_view name) const;

 private:
  std::string scriptVar_, logVar_, script_, log_;
};

// Copies the built stand-in `library` into the prefix as "<winFolder>PadCom8810Serial.dll"
// (winFolder ends in "\"); the host file made.
std::filesystem::path InstallPadComLibrary(const std::string& library, std::string_view winFolder);
// Registers `clsid` as a server in `winFolder` (its InprocServer32), as an installation of the
// device library would, so that the binder's second folder is that one.
void RegisterServerFolder(const CLSID& clsid, std::string_view winFolder);

// The TT8810 stand-in: installed into `winFolder` of the current prefix, scripted and logged
// through files in `folder` ($KEL_SIM_PADCOM_SCRIPT, $KEL_SIM_PADCOM_LOG).
struct TT8810StandIn : ScriptedLog {
  TT8810StandIn(const std::filesystem::path& folder, const std::string& library,
                std::string_view winFolder)
      : ScriptedLog(folder, "KEL_SIM_PADCOM") {
    InstallPadComLibrary(library, winFolder);
  }
};

// The script servers, registered in the current prefix ($KEL_SIM_SCRIPTIFACE_SCRIPT, _LOG).
struct ScriptServerStandIn : ScriptedLog {
  ScriptServerStandIn(const std::filesystem::path& folder, const std::string& library);
};

}  // namespace sim
