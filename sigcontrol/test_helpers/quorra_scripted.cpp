// The control library over the scripted tablet, for the tests that embed Quorra.UserControl1 as
// a host does. Message boxes are recorded, not shown. KelQuorraScript drives the last tablet
// made: "sign N", "touch A", "tap X Y"; "messages" gives the recorded message texts, one a line.
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "platform/com/server.h"
#include "sim/tablet/scripted_tablet.h"
#include "sigcontrol/user_control1.h"
#include "testing/recording_ui.h"

namespace {
sim::ScriptedTablet* g_last = nullptr;

testing_support::RecordingUi& Ui() {
  static testing_support::RecordingUi ui;
  return ui;
}

const bool kTabletChosen = [] {
  sigcontrol::SetTabletFactory([] {
    Ui();
    auto tablet = std::make_unique<sim::ScriptedTablet>();
    g_last = tablet.get();
    return tablet;
  });
  return true;
}();
}  // namespace

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return platform::com::serverGetClassObject(sigcontrol::QuorraServer(), clsid, id, out);
}
extern "C" HRESULT DllCanUnloadNow() { return platform::com::serverCanUnloadNow(); }
extern "C" HRESULT DllRegisterServer() {
  return platform::com::serverRegister(sigcontrol::QuorraServer());
}
extern "C" HRESULT DllUnregisterServer() {
  return platform::com::serverUnregister(sigcontrol::QuorraServer());
}

// Runs one step on the last tablet made and writes its answer into `out` (always ends with a
// zero byte). Returns 0 when the step ran.
extern "C" int KelQuorraScript(const char* step, char* out, size_t outSize) {
  std::istringstream words(step ? step : "");
  std::string verb;
  words >> verb;
  std::string answer;
  if (verb == "messages") {
    for (const auto& m : Ui().messages) answer += m.text + "\n";
  } else if (!g_last) {
    return 1;
  } else if (verb == "sign") {
    int n = 0;
    words >> n;
    g_last->sign(n);
  } else if (verb == "touch") {
    int a = 0;
    words >> a;
    g_last->touch(a);
  } else if (verb == "calls") {
    for (const auto& c : g_last->calls()) answer += c + "\n";
  } else {
    return 1;
  }
  if (outSize) {
    std::strncpy(out, answer.c_str(), outSize - 1);
    out[outSize - 1] = '\0';
  }
  return 0;
}
