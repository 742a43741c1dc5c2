#pragma once
// What every copy of this runtime in one process shares (internal to platform/com).
//
// The runtime is a static library, so each in-process server carries its own copy. The copy
// in the program is the process's: when it loads a server it hands that server its services
// (through the server's KelComAttach export), and the server's copy then forwards the
// thread's error information and every class lookup to them. So error information set in a
// server reaches its caller, and a library is loaded once per process whichever copy asks. The
// window-handle table of the program's platform layer travels with them.
#include <optional>

#include "platform/com/error_info.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/window_handles.h"

struct IClassFactory;

namespace platform::com::detail {

struct ProcessServices {
  unsigned version;                             // kServicesVersion of the copy that made it
  void (*setErrorInfo)(const ErrorInfo* info);  // null clears
  bool (*takeErrorInfo)(ErrorInfo* out);
  HRESULT (*getClassObject)(const CLSID& clsid, const IID& iid, void** out);
  void (*freeUnusedLibraries)();
  // The class factory fetched and the server locked in one step, so that no unload comes
  // between; the caller unlocks it once the object is made.
  HRESULT (*getLockedClassFactory)(const CLSID& clsid, IClassFactory** out);
  // The process's table of window handles (platform/window_handles.h).
  const platform::detail::WindowTable* windows;
};
// Bumped whenever ProcessServices or ErrorInfo change shape.
constexpr unsigned kServicesVersion = 2;

// The services this copy uses: the attached ones, else its own.
const ProcessServices& processServices();
// This copy's own services (the thread's slot, this copy's library table).
const ProcessServices& localServices();

// The pieces of localServices(), defined beside the code they belong to.
void localSetErrorInfo(const ErrorInfo* info);
bool localTakeErrorInfo(ErrorInfo* out);
HRESULT localGetClassObject(const CLSID& clsid, const IID& iid, void** out);
void localFreeUnusedLibraries();
HRESULT localGetLockedClassFactory(const CLSID& clsid, IClassFactory** out);

// For tests only: runs between fetching a class factory and making the object in
// CoCreateInstance (none by default).
void setCreateInstanceHookForTest(void (*hook)());

}  // namespace platform::com::detail

// Exported by every in-process server built with this runtime (it is defined beside the
// server helpers): the loader calls it right after loading the library. Services whose version
// differs are ignored, and the server then keeps its own.
extern "C" void KelComAttach(const platform::com::detail::ProcessServices* services);
