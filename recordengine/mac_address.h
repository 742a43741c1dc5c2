#pragma once
// clsMACAddress: the creatable class of the control library that answers the hardware address of
// the workstation's wired Ethernet adapter as twelve hexadecimal digits. MacAddressServer walks
// the adapter list; the class is registered by the library that carries it.
#include <string>
#include <vector>

#include "platform/com/class_factory.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/object.h"
#include "platform/com/server.h"
#include "platform/workstation.h"

namespace recordengine {

inline constexpr GUID LIBID_Quorra =
    platform::com::makeGuid("{AD4B0331-DD31-4460-87FE-EFC3CE75F0C2}");
inline constexpr CLSID CLSID_clsMACAddress =
    platform::com::makeGuid("{3A6CBDAC-25BC-43E0-B95A-F5E56504AD7A}");
inline constexpr DISPID DISPID_GetMACAddress = 0x60030000;

struct _clsMACAddress : IDispatch {
  static constexpr IID iid = platform::com::makeGuid("{FC453A87-6246-4C4C-B6AC-D8D7E093F99D}");
  virtual HRESULT GetMACAddress(std::string* result) = 0;
};

// The address of the last wired Ethernet adapter in the list (a physical adapter of type
// Ethernet that is no radio), as twelve upper-case hexadecimal digits; the empty text when the
// list holds none.
std::string MacAddressOf(const std::vector<platform::NetworkAdapter>& adapters);
// The same over the workstation's adapters.
std::string GetMACAddress();

const platform::com::DispatchTable<_clsMACAddress>& MACAddressDispatchTable();

class clsMACAddress final
    : public platform::com::ComObject<
          clsMACAddress, platform::com::DispatchImpl<_clsMACAddress, &MACAddressDispatchTable>> {
 public:
  HRESULT GetMACAddress(std::string* result) override;
};

// What the library's server declaration lists for the class.
platform::com::CoClass MACAddressCoClass();

}  // namespace recordengine
