#pragma once
// The workstation on the network: its computer name, its IPv4 address, host name resolution and
// the list of network adapters.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The computer name: HKLM "SYSTEM\CurrentControlSet\Control\ComputerName\ComputerName" value
// "ComputerName" when the installation sets one; otherwise the short host name (up to the first
// "."), in upper case, cut to 15 characters.
std::string computerName();

// The first IPv4 address (dotted decimal) of an interface that is up and not a loopback, in the
// order the system lists them; nothing when there is none.
std::optional<std::string> localIPv4Address();

// A dotted IPv4 text, else a host name looked up through the resolver: the address's four bytes
// in network order (first octet in the lowest byte, as they lie in memory); 0xFFFFFFFF when no
// address is found.
uint32_t resolveHost(std::string_view name);

// One network adapter as the system lists it.
struct NetworkAdapter {
  std::string name;                  // interface name
  int index = 0;                     // interface index
  int hardwareType = 0;              // ARPHRD_* (1 Ethernet, 772 loopback, ...)
  bool wireless = false;             // a radio (Wi-Fi) adapter
  bool physical = false;             // backed by a device, not a virtual interface
  std::array<uint8_t, 6> address{};  // hardware address
};

// The adapters under `sysClassNet` (default /sys/class/net), by interface index.
std::vector<NetworkAdapter> networkAdapters(
    const std::filesystem::path& sysClassNet = "/sys/class/net");

}  // namespace platform
