// A second process for the registration tests: creates "Keystrel.PINPad" by its ProgID through
// the registry of the prefix in $KEL_PREFIX, calls it late-bound by DISPID and through its method
// table, checks the interfaces it answers and that the library can be unloaded only once the
// object is gone. Links our COM runtime only, none of the library's code.
//
//   keystrel_com_client <expected DeviceType> <library path as registered>
//
// Exit code 0 when everything answered as expected; otherwise the number of the failed step,
// with a line on stderr.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pinpad/core/com/ipinpad10.h"
#include "platform/com/com.h"

using namespace platform::com;

namespace {

int fail(int step, const std::string& what) {
  std::fprintf(stderr, "keystrel_com_client step %d: %s\n", step, what.c_str());
  return step;
}

// The library's own answer to DllCanUnloadNow, asked of the copy this process has loaded.
HRESULT canUnloadNow(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return E_FAIL;
  auto fn = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
  HRESULT hr = fn ? fn() : E_FAIL;
  dlclose(handle);
  return hr;
}

bool loaded(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail(1, "usage: keystrel_com_client <expected DeviceType> <library>");
  const int32_t expectedType = std::atoi(argv[1]);
  const char* library = argv[2];
  {
    ComPtr<IDispatch> pad;
    if (HRESULT hr = createInstance("Keystrel.PINPad", pad); FAILED(hr))
      return fail(2, "create: " + hresultHex(hr) + " " + hresultText(hr));

    struct {
      int32_t code;
      const char* text;
    } messages[] = {{20, "Unknown error code:  20"}, {4, "Function Failed"}, {0, "Success"}};
    for (const auto& m : messages) {
      Variant message;
      Variant args[] = {Variant(m.code)};
      HRESULT hr = pad->Invoke(12, DISPATCH_METHOD, args, &message, nullptr, nullptr);
      if (FAILED(hr) || message != Variant(m.text))
        return fail(3,
                    "GetResultMessage(" + std::to_string(m.code) + ") gave " + message.debugText());
    }

    Variant device, result;
    Variant args[] = {Variant::byRef(&device)};
    if (HRESULT hr = pad->Invoke(5, DISPATCH_METHOD, args, &result, nullptr, nullptr);
        FAILED(hr) || result != Variant(int32_t{0}) || device != Variant(expectedType))
      return fail(4,
                  "GetConfiguredDevice gave " + result.debugText() + " and " + device.debugText());

    ComPtr<IUnknown> other;
    if (pad->QueryInterface(pinpad::IID_IPINPad, other.putVoid()) != E_NOINTERFACE || other)
      return fail(5, "the class answers IPINPad");
    ComPtr<pinpad::IPINPad10> early = pad.as<pinpad::IPINPad10>();
    if (!early || identityOf(early.get()) != identityOf(pad.get()))
      return fail(6, "no IPINPad10 on the object");
    std::string text;
    if (FAILED(early->GetResultMessage(7, &text)) || text != "Device initialization error")
      return fail(7, "GetResultMessage through the method table gave \"" + text + "\"");

    if (HRESULT hr = canUnloadNow(library); hr != S_FALSE)
      return fail(8, "DllCanUnloadNow while the object lives gave " + hresultHex(hr));
  }
  if (HRESULT hr = canUnloadNow(library); hr != S_OK)
    return fail(9, "DllCanUnloadNow after the release gave " + hresultHex(hr));
  CoFreeUnusedLibraries();
  if (loaded(library)) return fail(10, "the library stayed loaded");
  return 0;
}
