#include "platform/socket_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <poll.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

bool Hex(std::string_view text, uint64_t& out) {
  if (text.empty() || text.size() > 16) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}
bool Dec(std::string_view text, uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out, 10);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// "0100007F:1F90": the address as the kernel prints it (each 32-bit word in this machine's byte
// order, as hexadecimal) and the port.
bool ParseEndpoint(std::string_view text, bool v6, std::array<uint8_t, 16>& address,
                   uint16_t& port) {
  auto colon = text.find(':');
  const std::size_t hexDigits = v6 ? 32 : 8;
  if (colon != hexDigits) return false;
  uint64_t value = 0;
  for (std::size_t word = 0; word < hexDigits / 8; ++word) {
    if (!Hex(text.substr(word * 8, 8), value)) return false;
    uint32_t w = static_cast<uint32_t>(value);
    std::memcpy(address.data() + word * 4, &w, 4);
  }
  if (!Hex(text.substr(colon + 1), value) || value > 0xffff) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string ReadProcFile(const std::string& path) {
  ReadResult file = readHostFile(path, ReadLimits{});
  return file.ok() ? std::move(file.bytes) : std::string();
}

// Asks the kernel's socket diagnostics one request and reads its answer (a dump when `dump`):
// the entries, or nothing when it cannot be asked or answers with an error.
std::optional<std::vector<TcpSocketEntry>> AskSockDiag(const inet_diag_req_v2& request, bool dump) {
  // One socket, kept while it answers (every exchange asks); a process of its own (a fork)
  // opens its own.
  static std::mutex mutex;
  static int kept = -1;
  static pid_t keptFor = 0;
  std::lock_guard lock(mutex);
  if (kept >= 0 && keptFor != ::getpid()) kept = -1;
  if (kept < 0) {
    kept = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    keptFor = ::getpid();
  }
  const int fd = kept;
  if (fd < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST | (dump ? NLM_F_DUMP : 0);
  message.request = request;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<std::vector<TcpSocketEntry>> entries;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) == static_cast<ssize_t>(sizeof message)) {
    std::vector<TcpSocketEntry> found;
    // Kept with the socket: a datagram is read over whatever the last one left.
    constexpr std::size_t kBufferSize = 1 << 16;
    static const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    bool done = false, failed = false;
    // A dump of a few thousand listeners at most; a kernel that never ends it is not waited on.
    for (int datagrams = 0; !done && datagrams < 4096; ++datagrams) {
      // The kernel answers while the request is sent: the answer is usually there at once, and
      // the wait is only for the rest of a dump.
      ssize_t n = ::recv(fd, buffer.get(), kBufferSize, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;
        n = ::recv(fd, buffer.get(), kBufferSize, 0);
      }
      if (n <= 0) break;
      for (auto& e :
           ParseSockDiag(std::string_view(buffer.get(), static_cast<std::size_t>(n)), done, failed))
        found.push_back(e);
      // The answer to a single request is one message, without an end marker.
      if (!dump && !found.empty()) done = true;
    }
    if (done && !failed) entries = std::move(found);
  }
  // A socket that failed may hold a part of an answer: the next request gets a new one.
  if (!entries) {
    ::close(fd);
    kept = -1;
  }
  return entries;
}

// The listening TCP sockets of one address family, asked of the kernel's socket diagnostics.
// Nothing when they cannot be asked.
std::optional<std::vector<TcpSocketEntry>> DiagnosedListeners(int family) {
  inet_diag_req_v2 request{};
  request.sdiag_family = static_cast<uint8_t>(family);
  request.sdiag_protocol = IPPROTO_TCP;
  request.idiag_states = 1u << kTcpListen;
  return AskSockDiag(request, true);
}

// Every listening TCP socket: from the socket diagnostics, else from /proc/net/tcp and tcp6.
std::vector<TcpSocketEntry> AllListeners() {
  auto v4 = DiagnosedListeners(AF_INET);
  auto v6 = DiagnosedListeners(AF_INET6);
  if (v4 && v6) {
    v4->insert(v4->end(), v6->begin(), v6->end());
    return std::move(*v4);
  }
  std::vector<TcpSocketEntry> entries;
  for (bool inet6 : {false, true})
    for (const auto& e :
         ParseProcNetTcp(ReadProcFile(inet6 ? "/proc/net/tcp6" : "/proc/net/tcp"), inet6))
      if (e.state == kTcpListen) entries.push_back(e);
  return entries;
}

// The socket inode a descriptor link ("socket:[4242]") names.
std::optional<uint64_t> SocketInode(const fs::path& descriptor) {
  char target[64];
  const ssize_t n = ::readlink(descriptor.c_str(), target, sizeof target - 1);
  if (n <= 0) return std::nullopt;
  std::string_view link(target, static_cast<std::size_t>(n));
  if (link.rfind("socket:[", 0) != 0 || link.back() != ']') return std::nullopt;
  uint64_t inode = 0;
  if (!Dec(link.substr(8, link.size() - 9), inode)) return std::nullopt;
  return inode;
}

// Whether a listener bound to `entry`'s address receives connections made to `peer`.
bool Accepts(const TcpSocketEntry& entry, const sockaddr_storage& peer) {
  static const std::array<uint8_t, 16> any{};
  if (peer.ss_family == AF_INET) {
    const auto& p = reinterpret_cast<const sockaddr_in&>(peer);
    uint8_t v4[4];
    std::memcpy(v4, &p.sin_addr, 4);
    if (!entry.v6)
      return std::memcmp(entry.localAddress.data(), v4, 4) == 0 ||
             std::memcmp(entry.localAddress.data(), any.data(), 4) == 0;
    // An IPv6 socket takes IPv4 connections on "::" or on the mapped address.
    static const uint8_t mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (entry.localAddress == any) return true;
    return std::memcmp(entry.localAddress.data(), mappedPrefix, 12) == 0 &&
           (std::memcmp(entry.localAddress.data() + 12, v4, 4) == 0 ||
            std::memcmp(entry.localAddress.data() + 12, any.data(), 4) == 0);
  }
  if (peer.ss_family == AF_INET6) {
    if (!entry.v6) return false;
    const auto& p = reinterpret_cast<const sockaddr_in6&>(peer);
    return entry.localAddress == any ||
           std::memcmp(entry.localAddress.data(), &p.sin6_addr, 16) == 0;
  }
  return false;
}

uint16_t PortOf(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
  if (peer.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
  return 0;
}

}  // namespace

std::vector<TcpSocketEntry> ParseProcNetTcp(std::string_view text, bool v6) {
  std::vector<TcpSocketEntry> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
    auto w = Words(line);
    if (w.size() < 10 || w[0].empty() || w[0].back() != ':') continue;
    TcpSocketEntry e;
    e.v6 = v6;
    uint64_t state = 0, uid = 0, inode = 0;
    if (!ParseEndpoint(w[1], v6, e.localAddress, e.localPort) || !Hex(w[3], state) ||
        state > 0xff || !Dec(w[7], uid) || uid > 0xffffffffu || !Dec(w[9], inode))
      continue;
    e.state = static_cast<int>(state);
    e.uid = static_cast<uint32_t>(uid);
    e.inode = inode;
    entries.push_back(e);
  }
  return entries;
}

std::vector<TcpSocketEntry> ParseSockDiag(std::string_view datagram, bool& done, bool& failed) {
  std::vector<TcpSocketEntry> entries;
  std::size_t at = 0;
  // `at` passes the end when the last message's length is no multiple of four.
  while (at < datagram.size() && datagram.size() - at >= sizeof(nlmsghdr)) {
    nlmsghdr header;
    std::memcpy(&header, datagram.data() + at, sizeof header);
    if (header.nlmsg_len < sizeof header || header.nlmsg_len > datagram.size() - at) break;
    if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
      done = true;
      failed = header.nlmsg_type == NLMSG_ERROR;
      break;
    }
    if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        header.nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      inet_diag_msg m;
      std::memcpy(&m, datagram.data() + at + NLMSG_HDRLEN, sizeof m);
      if (m.idiag_family == AF_INET || m.idiag_family == AF_INET6) {
        TcpSocketEntry e;
        e.v6 = m.idiag_family == AF_INET6;
        std::memcpy(e.localAddress.data(), m.id.idiag_src, e.v6 ? 16 : 4);
        e.localPort = ntohs(m.id.idiag_sport);
        e.state = m.idiag_state;
        e.uid = m.idiag_uid;
        e.inode = m.idiag_inode;
        entries.push_back(e);
      }
    }
    at += NLMSG_ALIGN(header.nlmsg_len);
  }
  return entries;
}

std::vector<ListeningSocket> ListeningSocketsBehind(int fd) {
  std::vector<ListeningSocket> listeners;
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return listeners;
  const uint16_t port = PortOf(peer);
  for (const auto& e : AllListeners()) {
    if (e.state != kTcpListen || e.localPort != port || !Accepts(e, peer)) continue;
    listeners.push_back(ListeningSocket{e.uid, e.inode, {}});
  }
  return listeners;
}

std::optional<ListeningSocket> ListenerReachedBy(int fd) {
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return std::nullopt;
  // A lookup of the peer address with no remote end finds the listener a new connection to it
  // reaches, as the kernel's own lookup does.
  inet_diag_req_v2 request{};
  request.sdiag_family = static_cast<uint8_t>(peer.ss_family);
  request.sdiag_protocol = IPPROTO_TCP;
  request.idiag_states = 1u << kTcpListen;
  request.id.idiag_sport = htons(PortOf(peer));
  if (peer.ss_family == AF_INET)
    std::memcpy(request.id.idiag_src, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, 4);
  else if (peer.ss_family == AF_INET6)
    std::memcpy(request.id.idiag_src, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, 16);
  else
    return std::nullopt;
  request.id.idiag_cookie[0] = request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  const auto found = AskSockDiag(request, false);
  if (!found || found->size() != 1 || (*found)[0].state != kTcpListen ||
      (*found)[0].localPort != PortOf(peer))
    return std::nullopt;
  return ListeningSocket{(*found)[0].uid, (*found)[0].inode, {}};
}

bool ProcessHoldsSocket(int pid, uint64_t inode) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    if (SocketInode(entry.path()) == inode) return true;
  return false;
}

std::vector<ListeningSocket> ListenersBehind(int fd) {
  std::vector<ListeningSocket> listeners = ListeningSocketsBehind(fd);
  if (listeners.empty()) return listeners;

  // The processes holding each socket: a descriptor that links to "socket:[<inode>]".
  std::error_code ec;
  for (const auto& proc : fs::directory_iterator("/proc", ec)) {
    const std::string name = proc.path().filename().string();
    uint64_t pid = 0;
    if (!Dec(name, pid) || pid > 0x7fffffff) continue;
    std::error_code fdEc;
    for (const auto& entry : fs::directory_iterator(proc.path() / "fd", fdEc)) {
      const std::optional<uint64_t> inode = SocketInode(entry.path());
      if (!inode) continue;
      for (auto& l : listeners)
        if (l.inode == *inode && (l.pids.empty() || l.pids.back() != static_cast<int>(pid)))
          l.pids.push_back(static_cast<int>(pid));
    }
  }
  return listeners;
}

std::string ProcessProgramPath(int pid) {
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  std::error_code ec;
  fs::path target = fs::read_symlink(link, ec);
  if (ec || target.empty()) return {};
  // The program's file must still be the one the process runs.
  struct stat running {
  }, onDisk{};
  if (::stat(link.c_str(), &running) != 0 || ::stat(target.c_str(), &onDisk) != 0 ||
      running.st_dev != onDisk.st_dev || running.st_ino != onDisk.st_ino)
    return {};
  return target.string();
}

}  // namespace platform
