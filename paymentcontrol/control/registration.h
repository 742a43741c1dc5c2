#pragma once
// libVeltrix32.so as an in-process COM server: its 16 creatable classes, each
// under the ProgID "Veltrix32." + coclass name, in-process, threading model
// "Apartment", with the type library "Veltrix32 Library" 2.1; Linkwell also as
// an ActiveX control (Control, Programmable and MiscStatus keys). Proxy and Log
// have no factory.
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/server.h"

namespace paymentcontrol {

// The control's OLE miscellaneous status: the design's 0x12402 (simple frame,
// acts like a label, invisible at run time, only iconic) with the control
// framework's usual flags (recompose on resize, can't link inside, inside-out,
// activate when visible, set client site first).
inline constexpr uint32_t kLinkwellMiscStatus = 0x12402u | 0x20191u;

// The control's toolbox picture: a 16 by 16 bitmap file installed beside the library, whose
// path the control's ToolboxBitmap32 key holds.
inline constexpr const char* kLinkwellToolboxBitmap = "Linkwell.bmp";

const platform::com::ServerDeclaration& Veltrix32Server();
// Every entry that registration writes, in order, for a library at
// `serverPath` (the toolbox picture among the control's keys).
std::vector<platform::com::RegistryEntry> Veltrix32RegistryEntries(std::string_view serverPath);

HRESULT Veltrix32GetClassObject(const CLSID& clsid, const IID& id, void** out);
HRESULT Veltrix32CanUnloadNow();
HRESULT Veltrix32RegisterServer();
// Removes every class's keys and the type library's.
HRESULT Veltrix32UnregisterServer();

}  // namespace paymentcontrol
