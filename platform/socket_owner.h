#pragma once
// Who listens behind a loopback TCP connection: the listening socket's owner and the processes
// holding it, found through the operating system (the kernel's socket diagnostics over netlink,
// or /proc/net/tcp and tcp6 where those cannot be asked, for the socket's user and inode;
// /proc/<pid>/fd for the processes holding that inode; /proc/<pid>/exe for their programs).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of /proc/net/tcp or /proc/net/tcp6.
struct TcpSocketEntry {
  bool v6 = false;
  std::array<uint8_t, 16> localAddress{};  // network order; IPv4 in the first 4 bytes
  uint16_t localPort = 0;
  int state = 0;  // 0x0A: listening
  uint32_t uid = 0;
  uint64_t inode = 0;
};
inline constexpr int kTcpListen = 0x0A;

// The entries of a /proc/net/tcp (v6 false) or tcp6 text; lines that do not parse are skipped.
std::vector<TcpSocketEntry> ParseProcNetTcp(std::string_view text, bool v6);
// The entries of one datagram of the kernel's answer to a socket-diagnostics dump (inet_diag
// messages); messages that do not parse are skipped. `done` is set by the dump's last message,
// `failed` by an error message, which ends the dump too.
std::vector<TcpSocketEntry> ParseSockDiag(std::string_view datagram, bool& done, bool& failed);

// A listening socket that a connection may have reached.
struct ListeningSocket {
  uint32_t uid = 0;  // its owner
  uint64_t inode = 0;
  std::vector<int> pids;  // the processes that hold it (those this process may look into)
};

// The listening sockets on the port that the connected socket `fd` reached, on an address that
// accepts connections to the peer address (the address itself or the wildcard, in IPv4 or
// IPv6), with the processes that hold each. Empty when none can be found.
std::vector<ListeningSocket> ListenersBehind(int fd);
// The same without the processes (pids empty), as it looks into no process.
std::vector<ListeningSocket> ListeningSocketsBehind(int fd);
// The one listening socket that takes connections to the connected socket's peer address now,
// as the kernel looks it up for a new connection (without processes). Nothing when the kernel's
// socket diagnostics cannot tell. It names the listener a connection reaches, not every one
// that could share its port.
std::optional<ListeningSocket> ListenerReachedBy(int fd);
// Whether process `pid` holds a descriptor of socket `inode` (it looks into that process only).
bool ProcessHoldsSocket(int pid, uint64_t inode);

// The program file a process runs (the target of /proc/<pid>/exe); "" when it cannot be read or
// the file has been deleted or replaced since the process started it.
std::string ProcessProgramPath(int pid);

}  // namespace platform
