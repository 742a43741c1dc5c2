#include "paymentcontrol/exchange/listener_check.h"

#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/common/signed_programs.h"
#include "paymentcontrol/exchange/vlx_socket.h"
#include "platform/socket_owner.h"

namespace paymentcontrol {
namespace {

// The login session of another process: the XDG_SESSION_ID it started with, read by the rule
// of SessionNumber. Nothing when its environment cannot be read.
std::optional<int> ProcessSession(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  const std::string env = text.str();
  const std::string key = "XDG_SESSION_ID=";
  for (std::size_t start = 0; start < env.size();) {
    std::size_t end = env.find('\0', start);
    if (end == std::string::npos) end = env.size();
    if (env.compare(start, key.size(), key) == 0) {
      std::string value = env.substr(start + key.size(), end - start - key.size());
      if (value.empty() || value.size() > 4 ||
          value.find_first_not_of("0123456789") != std::string::npos)
        return 0;
      return std::stoi(value);
    }
    start = end + 1;
  }
  return 0;
}

std::string Refuse(const std::string& reason) {
  return std::string(kListenerRefused) + " (" + reason + ").";
}

}  // namespace

std::string CheckLocalServerListener(int connectedFd) {
  const std::vector<platform::ListeningSocket> listeners = platform::ListenersBehind(connectedFd);
  if (listeners.empty()) return Refuse("its listening socket cannot be found");
  const std::string signer = ControlSettingValue(ControlSetting::ExpectedSigner);
  const int session = SessionNumber();
  for (const auto& listener : listeners) {
    if (listener.uid != ::geteuid()) return Refuse("it is run by another user");
    if (listener.pids.empty()) return Refuse("the program holding the port cannot be found");
    for (int pid : listener.pids) {
      std::optional<int> theirs = ProcessSession(pid);
      if (!theirs || *theirs != session) return Refuse("it runs in another session");
      const std::string program = platform::ProcessProgramPath(pid);
      if (program.empty()) return Refuse("its program file cannot be found");
      // The bytes the process runs, with the signature beside the file it was started from.
      if (!IsSignedBy("/proc/" + std::to_string(pid) + "/exe", program + ".sig", signer))
        return Refuse(program + " is not signed by " + signer);
    }
  }
  return {};
}

}  // namespace paymentcontrol
