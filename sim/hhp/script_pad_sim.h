#pragma once
// The TT8500/TT8501 pad behind the simulated script servers (script_server/): the device script's
// variables, its labels and the picture objects stored on the pad, scripted and logged through
// files (sim/outside_servers/com_script):
//
// Script ($KEL_SIM_SCRIPTIFACE_SCRIPT, read again when its content changed):
//   <label> TAB <polls> [TAB <NAME>=<value> ...]  the label completes once DIALOGRESULT has been
//       read <polls> times after it started, and then sets the variables (DIALOGRESULT among
//       them); the answers of a label are used in order and the last is kept. A label the
//       script does not name never completes: a pad that stops answering.
//   <Method> TAB <result>                          a method's result (default 1), or "fail" for a
//       call that fails at the COM level ("OpenPort 0": the pad is not there), or "block" for a
//       call that never returns (a hung server).
// Log ($KEL_SIM_SCRIPTIFACE_LOG): "Create\tserver=<serial|usb>" for each server object,
// "<Method>\t<arguments>\t-> <result>" for each call, "thread\t<id>" whenever a call comes from
// another thread than the call before it. Card data, the PIN and the signature points are
// logged by length only.
//
// "SIGPOINTS" carries strokes as "x,y x,y;x,y ..."; SaveSigAs draws them into a 320 x 240
// bitmap file.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "sim/hhp/sim_files.h"
#include "sim/outside_servers/com_script/com_script.h"

namespace sim {

struct ScriptCallResult {
  HRESULT status = S_OK;
  int32_t value = 1;  // the method's result: non-zero is true
};

class ScriptPadSim {
 public:
  explicit ScriptPadSim(std::string server);

  ScriptCallResult OpenPort(int32_t port, int32_t baud);
  ScriptCallResult ClosePort();
  ScriptCallResult DisplayObject(int32_t object, int32_t x, int32_t y);
  ScriptCallResult GetNumVar(const std::string& name, int32_t* value);
  ScriptCallResult GetTextVar(const std::string& name, std::string* text);
  ScriptCallResult GotoLabel(const std::string& label);
  ScriptCallResult LoadMemBitmap(int32_t object, int32_t mode, const std::string& file);
  ScriptCallResult LoadScript(int32_t port, const std::string& name, const std::string& file,
                              int32_t baud);
  ScriptCallResult PutText(int32_t x, int32_t y, const std::string& text);
  ScriptCallResult SaveSigAs(const std::vector<uint8_t>& points, int32_t count,
                             const std::string& file);
  ScriptCallResult SetFont(int32_t font);
  ScriptCallResult SetNumVar(const std::string& name, int32_t value);
  ScriptCallResult SetTextVar(const std::string& name, const std::string& value);

  // Draws strokes "x,y x,y;x,y" into a 320 x 240 bitmap file (a Windows or host path).
  static bool WriteSignatureBitmap(const std::string& strokes, const std::string& file);

 private:
  struct Pending {
    std::string label;
    int32_t pollsLeft = 0;
    std::map<std::string, std::string> sets;
  };

  void Refresh();
  // The method's scripted result (or the default), logged with its arguments.
  ScriptCallResult Answer(const std::string& method, const std::string& args, int32_t fallback = 1);
  void Log(const std::string& method, const std::string& args, const ScriptCallResult& r);
  static std::string Shown(const std::string& name, const std::string& value);

  std::string server_;
  std::string scriptText_;
  std::unique_ptr<CallScript> script_;
  std::map<std::string, std::string> vars_;
  std::optional<Pending> pending_;
  ThreadMarkingLog log_{"KEL_SIM_SCRIPTIFACE_LOG"};
};

}  // namespace sim
