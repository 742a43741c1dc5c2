// A stand-in for the pad maker's OPOS services: an in-process COM server of our runtime with the
// card reader, PIN pad and signature-capture services of one simulated pad (sim/opos/opos_pad.h,
// where the script and the log are described). Registering it also registers the services for
// the logical device "Ing6XXX" under HKLM, as the services' installer does. For tests and the demo
// only.
#include <string>

#include "components/opos/opos_constants.h"
#include "components/opos/opos_service.h"
#include "platform/com/com.h"
#include "platform/registry.h"
#include "sim/opos/opos_pad.h"

using namespace platform::com;
using sim::OposDevice;
using sim::OposPad;

namespace {

constexpr const char* kDeviceName = "Ing6XXX";

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out + "\"";
}

std::string Value(const std::string& key, const char* name) {
  if (auto text = platform::regReadString(HKEY_LOCAL_MACHINE, key, name)) return "text:" + *text;
  if (auto number = platform::regReadDword(HKEY_LOCAL_MACHINE, key, name))
    return "dword:" + std::to_string(*number);
  return "missing";
}

// The settings a service finds under its keys when it opens, for the log.
std::string Settings(OposDevice device, const std::string& name) {
  std::string args;
  auto add = [&](const std::string& key, const char* value) {
    args += std::string("\t") + value + "=" + Value(key, value);
  };
  if (device == OposDevice::SignatureCapture) {
    const std::string capture = opos::ServiceKey(opos::kDeviceClassSignatureCapture, name);
    for (const char* v : {"ConnectType", "Port", "IPAddress", "IPPort"}) add(capture, v);
    const std::string display = opos::ServiceKey("LineDisplay", name);
    for (const char* v : {"DeviceModel", "DisplayMode"}) add(display, v);
  } else if (device == OposDevice::PINPad) {
    const std::string pin = opos::ServiceKey(opos::kDeviceClassPINPad, name);
    for (const char* v : {"UseFormFile", "FormFile"}) add(pin, v);
  }
  return args;
}

template <class Derived, class Interface>
class Service : public ComObject<Derived, Interface> {
 public:
  ~Service() override {
    Detach();
    sim::CallLog("KEL_SIM_OPOS_LOG").write(cls() + ".Destroyed", "", {});
  }

  HRESULT OpenService(const std::string&, const std::string& deviceName, IOposServiceSink* sink,
                      int32_t* result) override {
    if (pad_) return answer(result, opos::OPOS_E_ILLEGAL);
    std::shared_ptr<OposPad> pad = OposPad::Use();
    *result = pad->Answer(cls() + ".Open", "device=" + deviceName + Settings(device_, deviceName));
    if (*result != opos::OPOS_SUCCESS) return S_OK;
    pad_ = std::move(pad);
    pad_->Connect(device_, sink);
    return S_OK;
  }
  HRESULT CloseService(int32_t* result) override {
    if (!pad_) return answer(result, opos::OPOS_E_CLOSED);
    Detach();
    *result = opos::OPOS_SUCCESS;
    return S_OK;
  }
  HRESULT ClaimDevice(int32_t timeoutMs, int32_t* result) override {
    if (!pad_) return answer(result, opos::OPOS_E_CLOSED);
    *result = pad_->Answer(cls() + ".ClaimDevice", "timeout=" + std::to_string(timeoutMs));
    claimed_ = *result == opos::OPOS_SUCCESS;
    return S_OK;
  }
  HRESULT ReleaseDevice(int32_t* result) override {
    if (!pad_) return answer(result, opos::OPOS_E_CLOSED);
    pad_->SetEnabled(device_, false);
    claimed_ = false;
    *result = pad_->Answer(cls() + ".ReleaseDevice", "");
    return S_OK;
  }
  HRESULT SetDeviceEnabled(bool enabled, int32_t* result) override {
    if (!pad_) return answer(result, opos::OPOS_E_CLOSED);
    if (!claimed_) return answer(result, opos::OPOS_E_NOTCLAIMED);
    *result = pad_->Answer(cls() + ".SetDeviceEnabled", enabled ? "true" : "false");
    if (*result == opos::OPOS_SUCCESS) pad_->SetEnabled(device_, enabled);
    return S_OK;
  }
  HRESULT ClearInput(int32_t* result) override { return simple(result, "ClearInput", ""); }

 protected:
  explicit Service(OposDevice device) : device_(device) {}

  std::string cls() const { return sim::OposDeviceClass(device_); }
  static HRESULT answer(int32_t* result, int32_t code) {
    *result = code;
    return S_OK;
  }
  // A call of an open service: its scripted result (0 when none), logged.
  HRESULT simple(int32_t* result, const std::string& method, const std::string& args) {
    if (!pad_) return answer(result, opos::OPOS_E_CLOSED);
    *result = pad_->Answer(cls() + "." + method, args);
    return S_OK;
  }

  std::shared_ptr<OposPad> pad_;

 private:
  void Detach() {
    if (!pad_) return;
    pad_->Disconnect(device_);
    pad_->Log(cls() + ".CloseService", "", opos::OPOS_SUCCESS);
    claimed_ = false;
    pad_.reset();
  }

  OposDevice device_;
  bool claimed_ = false;
};

class MSRService final : public Service<MSRService, IMSRService> {
 public:
  MSRService() : Service(OposDevice::MSR) {}
  HRESULT SetTracksToRead(int32_t tracks, int32_t* result) override {
    simple(result, "SetTracksToRead", "tracks=" + std::to_string(tracks));
    if (*result == opos::OPOS_SUCCESS) pad_->SetTracksToRead(tracks);
    return S_OK;
  }
};

class PINPadService final : public Service<PINPadService, IPINPadService> {
 public:
  PINPadService() : Service(OposDevice::PINPad) {}
  HRESULT BeginEFTTransaction(const std::string& system, int32_t host, int32_t* result) override {
    return simple(result, "BeginEFTTransaction",
                  "system=" + Quoted(system) + "\thost=" + std::to_string(host));
  }
  HRESULT EnablePINEntry(const std::string& account, int64_t amount, int32_t* result) override {
    const std::string cents = std::to_string(amount % 10000 + 10000).substr(1);
    simple(result, "EnablePINEntry",
           "account=" + sim::MaskedNumber(account) + "\tamount=" + std::to_string(amount / 10000) +
               "." + cents);
    if (*result == opos::OPOS_SUCCESS) pad_->StartPINEntry();
    return S_OK;
  }
  HRESULT EndEFTTransaction(int32_t completionCode, int32_t* result) override {
    simple(result, "EndEFTTransaction", "completion=" + std::to_string(completionCode));
    if (pad_) pad_->EndPINEntry();
    return S_OK;
  }
};

class FormService final : public Service<FormService, IFormService> {
 public:
  FormService() : Service(OposDevice::SignatureCapture) {}

  HRESULT DirectIO(int32_t command, int32_t* data, std::string* text, int32_t* result) override {
    if (!pad_) return answer(result, opos::OPOS_E_CLOSED);
    const std::string args = "command=" + std::to_string(command) +
                             "\tdata=" + std::to_string(*data) + "\ttext=" + Quoted(*text);
    int32_t code = opos::OPOS_E_ILLEGAL;
    switch (command) {
      case 1:  // clear the text screen
      case 9:  // text colours
      case 10: code = opos::OPOS_SUCCESS; break;
      case 2: code = opos::OPOS_SUCCESS; break;
      case 12: code = pad_->FormStored(*data) ? opos::OPOS_SUCCESS : opos::OPOS_E_NOEXIST; break;
      default: break;
    }
    *result = scriptedOr("DirectIO:" + std::to_string(command), args, code);
    if (command == 2 && *result == opos::OPOS_SUCCESS) pad_->ClearForms();
    return S_OK;
  }
  HRESULT StoreFormOnDevice(int32_t index, const std::string& path, const std::string& form,
                            int32_t* result) override {
    if (!pad_) return answer(result, opos::OPOS_E_CLOSED);
    const std::string args = "index=" + std::to_string(index) + "\tpath=" + Quoted(path) +
                             "\tbytes=" + std::to_string(form.size());
    if (auto scripted = scriptedOnly("StoreFormOnDevice", args)) return answer(result, *scripted);
    *result = pad_->StoreForm(index, form);
    pad_->Log(cls() + ".StoreFormOnDevice", args, *result);
    return S_OK;
  }
  HRESULT DisplayFormOnDevice(int32_t index, const std::string& path, int32_t* result) override {
    if (!pad_) return answer(result, opos::OPOS_E_CLOSED);
    const std::string args = "index=" + std::to_string(index) + "\tpath=" + Quoted(path);
    if (auto scripted = scriptedOnly("DisplayFormOnDevice", args)) return answer(result, *scripted);
    *result = pad_->ShowForm(index);
    pad_->Log(cls() + ".DisplayFormOnDevice", args, *result);
    return S_OK;
  }
  HRESULT DisplayText(const std::string& text, int32_t attribute, int32_t typeface,
                      int32_t* result) override {
    return simple(result, "DisplayText",
                  "text=" + Quoted(text) + "\tattribute=" + std::to_string(attribute) +
                      "\ttypeface=" + std::to_string(typeface));
  }
  HRESULT DisplayTextAt(int32_t line, int32_t column, const std::string& text, int32_t attribute,
                        int32_t typeface, int32_t* result) override {
    return simple(result, "DisplayTextAt",
                  "line=" + std::to_string(line) + "\tcolumn=" + std::to_string(column) +
                      "\ttext=" + Quoted(text) + "\tattribute=" + std::to_string(attribute) +
                      "\ttypeface=" + std::to_string(typeface));
  }
  HRESULT QuerySignatureBoxData(std::string* points, int32_t* result) override {
    if (!pad_) return answer(result, opos::OPOS_E_CLOSED);
    std::string signature = pad_->SignaturePoints();
    const int32_t code = signature.empty() ? opos::OPOS_E_NOEXIST : opos::OPOS_SUCCESS;
    *result = scriptedOr("QuerySignatureBoxData", "", code);
    if (*result == opos::OPOS_SUCCESS) *points = std::move(signature);
    return S_OK;
  }

 private:
  // The scripted result of the call when the script has one (logged), else nothing.
  std::optional<int32_t> scriptedOnly(const std::string& method, const std::string& args);
  int32_t scriptedOr(const std::string& method, const std::string& args, int32_t code) {
    return pad_->Answer(cls() + "." + method, args, code);
  }
};

std::optional<int32_t> FormService::scriptedOnly(const std::string& method,
                                                 const std::string& args) {
  return pad_->Scripted(cls() + "." + method, args);
}

ClassFactory<MSRService> g_msrFactory;
ClassFactory<PINPadService> g_pinPadFactory;
ClassFactory<FormService> g_formFactory;

struct ServiceClass {
  OposDevice device;
  CLSID clsid;
  const char* progId;
  IClassFactory* factory;
};

const ServiceClass kServices[] = {
    {OposDevice::MSR, makeGuid("{99C8E9F8-F738-4D92-908B-C0D548E80A2F}"), "KelSimOPOS.MSR",
     &g_msrFactory},
    {OposDevice::PINPad, makeGuid("{679549A0-A3F6-4E32-9733-EFEA23688E26}"), "KelSimOPOS.PINPad",
     &g_pinPadFactory},
    {OposDevice::SignatureCapture, makeGuid("{D2EB84D7-35F6-4F0C-AB20-D67415E287E6}"),
     "KelSimOPOS.SignatureCapture", &g_formFactory},
};

const ServerDeclaration& server() {
  static const ServerDeclaration declaration = [] {
    ServerDeclaration d;
    for (const ServiceClass& s : kServices)
      d.classes.push_back({.registration = {.clsid = s.clsid,
                                            .description = std::string("Simulated OPOS ") +
                                                           sim::OposDeviceClass(s.device),
                                            .progId = s.progId},
                           .factory = s.factory});
    return d;
  }();
  return declaration;
}

}  // namespace

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return serverGetClassObject(server(), clsid, id, out);
}
extern "C" HRESULT DllCanUnloadNow() { return serverCanUnloadNow(); }
extern "C" HRESULT DllRegisterServer() {
  if (HRESULT hr = serverRegister(server()); FAILED(hr)) return hr;
  for (const ServiceClass& s : kServices) {
    const LONG status = platform::regWriteString(
        HKEY_LOCAL_MACHINE, opos::ServiceKey(sim::OposDeviceClass(s.device), kDeviceName), "",
        s.progId);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  return S_OK;
}
extern "C" HRESULT DllUnregisterServer() {
  HRESULT result = serverUnregister(server());
  // The services' registration goes; the settings written beside it stay.
  for (const ServiceClass& s : kServices) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExA(
        HKEY_LOCAL_MACHINE, opos::ServiceKey(sim::OposDeviceClass(s.device), kDeviceName).c_str(),
        0, KEY_ALL_ACCESS, &key);
    if (status == ERROR_SUCCESS) {
      status = RegDeleteValueA(key, "");
      RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && SUCCEEDED(result))
      result = HRESULT_FROM_WIN32(status);
  }
  return result;
}
