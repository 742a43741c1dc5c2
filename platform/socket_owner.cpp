#include "platform/socket_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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

std::vector<ListeningSocket> ListenersBehind(int fd) {
  std::vector<ListeningSocket> listeners;
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return listeners;
  const uint16_t port = PortOf(peer);
  for (bool v6 : {false, true}) {
    for (const auto& e :
         ParseProcNetTcp(ReadProcFile(v6 ? "/proc/net/tcp6" : "/proc/net/tcp"), v6)) {
      if (e.state != kTcpListen || e.localPort != port || !Accepts(e, peer)) continue;
      listeners.push_back(ListeningSocket{e.uid, e.inode, {}});
    }
  }
  if (listeners.empty()) return listeners;

  // The processes holding each socket: a descriptor that links to "socket:[<inode>]".
  std::error_code ec;
  for (const auto& proc : fs::directory_iterator("/proc", ec)) {
    const std::string name = proc.path().filename().string();
    uint64_t pid = 0;
    if (!Dec(name, pid) || pid > 0x7fffffff) continue;
    std::error_code fdEc;
    for (const auto& entry : fs::directory_iterator(proc.path() / "fd", fdEc)) {
      char target[64];
      ssize_t n = ::readlink(entry.path().c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      std::string_view link(target, static_cast<std::size_t>(n));
      if (link.rfind("socket:[", 0) != 0 || link.back() != ']') continue;
      uint64_t inode = 0;
      if (!Dec(link.substr(8, link.size() - 9), inode)) continue;
      for (auto& l : listeners)
        if (l.inode == inode && (l.pids.empty() || l.pids.back() != static_cast<int>(pid)))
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
