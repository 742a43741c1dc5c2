/*
 * Answers questions about this machine and its network: its name, its IPv4 address, the address of
 * a host, and its adapters. The functions share no state and ask the system anew on each call.
 * Failure shows in the return value, as an empty string, nullopt, 0xFFFFFFFF or a shorter list.
 */
#include "platform/workstation.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/registry.h"
#include "platform/text.h"

namespace platform {

std::string computerName() {
  if (auto set = regReadString(HKEY_LOCAL_MACHINE,
                               "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                               "ComputerName");
      set && !set->empty())
    return *set;
  char host[256] = {};
  // The buffer is zeroed and its last byte withheld, so a cut-off name still ends in NUL.
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  std::string name(host);
  name = name.substr(0, name.find('.'));
  // A host called counter-terminal-2.lan has lost its domain by now and becomes COUNTER-TERMINA,
  // 15 characters.
  return toUpper(name).substr(0, 15);
}

std::optional<std::string> localIPv4Address() {
  struct ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (auto* a = list; a && !found; a = a->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before the family.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = {};
    auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found = text;
  }
  ::freeifaddrs(list);
  return found;
}

uint32_t resolveHost(std::string_view name) {
  std::string n(name);
  in_addr addr{};
  // An IPv4 literal is answered without a lookup. c_str() would cut a name at an inner NUL and
  // look up a different one, so such names are refused.
  if (!n.empty() && n.find('\0') == std::string::npos &&
      ::inet_pton(AF_INET, n.c_str(), &addr) == 1)
    return addr.s_addr;
  if (n.empty() || n.find('\0') != std::string::npos) return 0xFFFFFFFFu;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (::getaddrinfo(n.c_str(), nullptr, &hints, &result) != 0 || !result) return 0xFFFFFFFFu;
  uint32_t out = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(result);
  return out;
}

namespace {

std::string readLine(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  return line;
}

bool parseMac(const std::string& text, std::array<uint8_t, 6>& out) {
  unsigned b[6];
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4],
                  &b[5]) != 6)
    return false;
  // Two hex digits give at most 255, so each number fits its byte.
  for (int i = 0; i < 6; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(b[i]);
  return true;
}

}  // namespace

std::vector<NetworkAdapter> networkAdapters(const std::filesystem::path& sysClassNet) {
  namespace fs = std::filesystem;
  std::vector<NetworkAdapter> out;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(sysClassNet, ec)) {
    NetworkAdapter a;
    a.name = entry.path().filename().string();
    const fs::path dir = entry.path();
    a.index = std::atoi(readLine(dir / "ifindex").c_str());
    a.hardwareType = std::atoi(readLine(dir / "type").c_str());
    a.wireless = fs::exists(dir / "wireless", ec) || fs::exists(dir / "phy80211", ec);
    a.physical = fs::exists(dir / "device", ec);
    // An adapter whose address is missing or has fewer than six hex parts is left out.
    if (!parseMac(readLine(dir / "address"), a.address)) continue;
    out.push_back(std::move(a));
  }
  std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.index < y.index; });
  return out;
}

}  // namespace platform
