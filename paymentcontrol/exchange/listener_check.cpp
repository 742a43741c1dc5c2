#include "paymentcontrol/exchange/listener_check.h"

#include <unistd.h>

#include <mutex>
#include <optional>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/common/signed_programs.h"
#include "paymentcontrol/exchange/vlx_socket.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/socket_owner.h"

namespace paymentcontrol {
namespace {

std::string Refuse(const std::string& reason) {
  return std::string(kListenerRefused) + " (" + reason + ").";
}

// The listener that passed last: its socket, the one process that held it (held by a handle,
// so that its id names no other process) and the session it passed for.
struct Passed {
  uint64_t inode = 0;
  platform::ProcessHandle process;
  int session = 0;
  // The program file it runs, as it was when its signature was verified, and whom it was
  // verified against.
  std::string program;
  platform::FileStamp file;
  std::string signer;
  std::string trustStore;
};

std::mutex& PassedMutex() {
  static std::mutex m;
  return m;
}
std::optional<Passed>& LastPassed() {
  static std::optional<Passed> passed;
  return passed;
}

// Whether the listener the connection reached is the one that passed last, still held by the
// same process in the same session, and that process's program is still signed as it should
// be: then no other process needs a look.
bool PassedBefore(int connectedFd, int session, const std::string& signer) {
  std::lock_guard lock(PassedMutex());
  std::optional<Passed>& last = LastPassed();
  if (!last) return false;
  const std::optional<platform::ListeningSocket> reached = platform::ListenerReachedBy(connectedFd);
  // The socket that passed, while the process that held it runs: whoever holds it now had it
  // from that process. The same process runs the same bytes for good: its verdict stands while
  // its program file is still the one in place and nobody asks for another signer or trust
  // store.
  return reached && reached->inode == last->inode && reached->uid == ::geteuid() &&
         last->session == session && last->process.running() && last->signer == signer &&
         last->trustStore == ControlSettingValue(ControlSetting::TrustStore) &&
         ProgramFileStamp(last->program) == last->file;
}

void RememberPassed(const std::vector<platform::ListeningSocket>& listeners, int session,
                    const std::string& signer) {
  std::optional<Passed> passed;
  if (listeners.size() == 1 && listeners[0].pids.size() == 1) {
    const int pid = listeners[0].pids[0];
    platform::ProcessHandle process = platform::ProcessHandle::open(pid);
    const std::string program = platform::ProcessProgramPath(pid);
    const std::optional<platform::FileStamp> file =
        platform::fileStamp("/proc/" + std::to_string(pid) + "/exe");
    // Held now, and still holding the socket and running its file: the handle is of the
    // process that passed.
    if (process.valid() && platform::ProcessHoldsSocket(pid, listeners[0].inode) &&
        !program.empty() && file && platform::fileStamp(program) == file)
      passed = Passed{listeners[0].inode,
                      std::move(process),
                      session,
                      program,
                      *file,
                      signer,
                      ControlSettingValue(ControlSetting::TrustStore)};
  }
  std::lock_guard lock(PassedMutex());
  LastPassed() = std::move(passed);
}

}  // namespace

std::string CheckLocalServerListener(int connectedFd) {
  const std::string signer = ControlSettingValue(ControlSetting::ExpectedSigner);
  const int session = SessionNumber();
  if (PassedBefore(connectedFd, session, signer)) return {};
  const std::vector<platform::ListeningSocket> listeners = platform::ListenersBehind(connectedFd);
  if (listeners.empty()) return Refuse("its listening socket cannot be found");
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
  RememberPassed(listeners, session, signer);
  return {};
}

}  // namespace paymentcontrol
