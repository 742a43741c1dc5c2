/*
 * Picks the hardware address of a wired Ethernet adapter and offers it both as a plain function
 * and through a COM class. A client's call goes by way of the dispatch table to the class's
 * method, which asks the free function, which in turn filters the workstation's adapter list.
 */
#include "recordengine/mac_address.h"

#include <net/if_arp.h>

namespace recordengine {

std::string MacAddressOf(const std::vector<platform::NetworkAdapter>& adapters) {
  static const char* digits = "0123456789ABCDEF";
  std::string result;
  for (const auto& a : adapters) {
    if (a.hardwareType != ARPHRD_ETHER || a.wireless || !a.physical) continue;
    // Each match starts the text afresh, so the last one wins and two addresses never run
    // together. The high half of a byte goes first: 0x1A gives "1A".
    result.clear();
    for (uint8_t b : a.address) {
      result += digits[b >> 4];
      result += digits[b & 15];
    }
  }
  return result;
}

std::string GetMACAddress() { return MacAddressOf(platform::networkAdapters()); }

const platform::com::DispatchTable<_clsMACAddress>& MACAddressDispatchTable() {
  using namespace platform::com;
  static const DispatchTable<_clsMACAddress> table{
      method("GetMACAddress", DISPID_GetMACAddress, &_clsMACAddress::GetMACAddress, {retVal()}),
  };
  return table;
}

HRESULT clsMACAddress::GetMACAddress(std::string* result) {
  if (!result) return E_POINTER;
  *result = recordengine::GetMACAddress();
  return S_OK;
}

platform::com::CoClass MACAddressCoClass() {
  static platform::com::ClassFactory<clsMACAddress> factory;
  return {.registration = {.clsid = CLSID_clsMACAddress,
                           .description = "Quorra.clsMACAddress",
                           .progId = "Quorra.clsMACAddress",
                           .threadingModel = "Apartment",
                           .typeLib = LIBID_Quorra,
                           .version = "1.0"},
          .factory = &factory};
}

}  // namespace recordengine
