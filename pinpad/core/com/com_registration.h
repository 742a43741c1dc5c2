#pragma once
// libKeystrel.so as an in-process COM server: its one class PINPad, the registry entries it
// writes, and the bodies of the four COM exports.
//
// Registration writes, under HKEY_CLASSES_ROOT:
//   CLSID\{2E46D751-3F49-4C71-858F-AF523BA2C899}          = "Keystrel control object"
//     \InprocServer32                                      = the library's host path
//     \InprocServer32, ThreadingModel                      = "Apartment"
//     \ProgID                                              = "Keystrel.PINPad"
//     \Typelib                                             = {27738B6A-4C50-4D65-9C21-C13D28B2FD4F}
//     \Version                                             = "1.0"
//   Keystrel.PINPad                                        = "Keystrel control object"
//     \CLSID                                               = {2E46D751-3F49-4C71-858F-AF523BA2C899}
//   TypeLib\{27738B6A-4C50-4D65-9C21-C13D28B2FD4F}\1.0     = "Keystrel Library" (and its \0\win32,
//                                                            \FLAGS, \HELPDIR)
// Unregistering removes the class key and the ProgID key with everything below them; the type
// library stays registered. A key already gone counts as removed; a refused delete is a failure.
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/server.h"

namespace pinpad {

const platform::com::ServerDeclaration& KeystrelServer();
// Every entry that registration writes, in order, for a library at `serverPath`.
std::vector<platform::com::RegistryEntry> KeystrelRegistryEntries(std::string_view serverPath);

HRESULT KeystrelGetClassObject(const CLSID& clsid, const IID& id, void** out);
// S_OK only when no object or lock of the server, no device and no slide show lives.
HRESULT KeystrelCanUnloadNow();
HRESULT KeystrelRegisterServer();
HRESULT KeystrelUnregisterServer();

}  // namespace pinpad
