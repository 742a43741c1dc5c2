#include "paymentcontrol/exchange/listener_check.h"

#include <unistd.h>

#include <optional>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/common/signed_programs.h"
#include "paymentcontrol/exchange/vlx_socket.h"
#include "platform/process.h"
#include "platform/socket_owner.h"

namespace paymentcontrol {
namespace {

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
      std::optional<int> theirs = platform::processSessionNumber(pid);
      if (!theirs || *theirs != session) return Refuse("it runs in another session");
      const std::string program = platform::ProcessProgramPath(pid);
      if (program.empty()) return Refuse("its program file cannot be found");
      // The bytes the process runs, with the signature beside the file it was started from.
      if (!IsSignedBy("/proc/" + std::to_string(pid) + "/exe", program + ".sig", signer))
        return Refuse(program + " is not signed by the expected signer");
    }
  }
  return {};
}

}  // namespace paymentcontrol
