// Stand-ins for the TT8500 and TT8501 pads' script servers, "ScriptIface.ScriptInterface"
// (serial) and "ScriptIfaceUSB.ScriptInterfaceUSB" (USB): in-process servers of our runtime whose
// objects answer late-bound calls by name, each over its own scripted pad
// (sim/hhp/script_pad_sim.h), which logs every call. For tests and the demo only.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/com.h"
#include "sim/hhp/script_pad_sim.h"

using namespace platform::com;

namespace {

// The two class ids differ only in the last digit of their first group, so take care when copying
// one.
constexpr CLSID CLSID_SerialScriptInterface = makeGuid("{6A1F3C52-9E0B-4D7A-8C25-3B14E7D90A61}");
constexpr CLSID CLSID_UsbScriptInterface = makeGuid("{6A1F3C53-9E0B-4D7A-8C25-3B14E7D90A61}");

// The methods the device library calls, each answering the server's result as its retval.
struct IScriptInterface : IDispatch {
  static constexpr IID iid = makeGuid("{6A1F3C54-9E0B-4D7A-8C25-3B14E7D90A61}");
  virtual HRESULT OpenPort(int32_t port, int32_t baud, int32_t* result) = 0;
  virtual HRESULT ClosePort(int32_t* result) = 0;
  virtual HRESULT DisplayObject(int16_t object, int16_t x, int16_t y, int32_t* result) = 0;
  // Two outputs with different meanings: value receives the variable's number, while result tells
  // whether the call worked. GetTextVar follows the same pattern.
  virtual HRESULT GetNumVar(const std::string& name, int32_t* value, int32_t* result) = 0;
  virtual HRESULT GetTextVar(const std::string& name, std::string* text, int32_t* result) = 0;
  virtual HRESULT GotoLabel(const std::string& label, int32_t* result) = 0;
  virtual HRESULT LoadMemBitmap(int16_t object, int16_t mode, const std::string& file,
                                int32_t* result) = 0;
  virtual HRESULT LoadScript(int16_t port, const std::string& name, const std::string& file,
                             int32_t baud, int32_t* result) = 0;
  virtual HRESULT PutText(int16_t x, int16_t y, const std::string& text, int32_t* result) = 0;
  virtual HRESULT SaveSigAs(std::vector<uint8_t> points, int32_t count, const std::string& file,
                            int32_t* result) = 0;
  virtual HRESULT SetFont(int16_t font, int32_t* result) = 0;
  virtual HRESULT SetNumVar(const std::string& name, int32_t value, int32_t* result) = 0;
  virtual HRESULT SetTextVar(const std::string& name, const std::string& value,
                             int32_t* result) = 0;
};

// Declared ahead of its definition because the class template below takes its address as a
// template argument, while the table itself needs only the interface.
const DispatchTable<IScriptInterface>& scriptTable();

// Keeps two kinds of failure apart. A failed status becomes a COM error and result is not written;
// a scripted 0, as from "OpenPort", tab, "0", is a successful call that hands back 0.
HRESULT Done(const sim::ScriptCallResult& r, int32_t* result) {
  if (FAILED(r.status)) return reportError(r.status, "ScriptIface", "The pad did not answer.");
  *result = r.value;
  return S_OK;
}

// A real server's objects may use its library's statics to their end. The stand-in ends the
// process when an object is released after those statics went (the process's exit ran them
// first), so that a host releasing its object too late is caught.
std::atomic<bool> g_staticsGone{false};
// Its destructor runs with the library's other statics and does nothing but raise the flag. The
// flag is an atomic bool with a trivial destructor, so an object released later can still read it.
struct StaticsEnd {
  ~StaticsEnd() { g_staticsGone = true; }
} g_staticsEnd;

// Usb chooses the server name the pad logs and makes the two servers distinct types, each with its
// own factory. Both kinds read the same script variable and write to the same log variable, so the
// "Create" line is what tells them apart.
template <bool Usb>
class ScriptInterface final
    : public ComObject<ScriptInterface<Usb>, DispatchImpl<IScriptInterface, &scriptTable>> {
 public:
  // An object released in time returns at once. Otherwise the message goes out through C stdio,
  // and abort ends the process without running further exit handlers, so the late release cannot
  // pass as a normal exit.
  ~ScriptInterface() override {
    if (!g_staticsGone) return;
    std::fputs("ScriptIface: an object released after its library's statics went\n", stderr);
    std::abort();
  }
  HRESULT OpenPort(int32_t port, int32_t baud, int32_t* result) override {
    return Done(pad_.OpenPort(port, baud), result);
  }
  HRESULT ClosePort(int32_t* result) override { return Done(pad_.ClosePort(), result); }
  // The 16-bit arguments widen to the pad's 32-bit ones without loss, so the log shows the numbers
  // the caller sent, negative ones included.
  HRESULT DisplayObject(int16_t object, int16_t x, int16_t y, int32_t* result) override {
    return Done(pad_.DisplayObject(object, x, y), result);
  }
  HRESULT GetNumVar(const std::string& name, int32_t* value, int32_t* result) override {
    return Done(pad_.GetNumVar(name, value), result);
  }
  HRESULT GetTextVar(const std::string& name, std::string* text, int32_t* result) override {
    return Done(pad_.GetTextVar(name, text), result);
  }
  HRESULT GotoLabel(const std::string& label, int32_t* result) override {
    return Done(pad_.GotoLabel(label), result);
  }
  HRESULT LoadMemBitmap(int16_t object, int16_t mode, const std::string& file,
                        int32_t* result) override {
    return Done(pad_.LoadMemBitmap(object, mode, file), result);
  }
  HRESULT LoadScript(int16_t port, const std::string& name, const std::string& file, int32_t baud,
                     int32_t* result) override {
    return Done(pad_.LoadScript(port, name, file, baud), result);
  }
  HRESULT PutText(int16_t x, int16_t y, const std::string& text, int32_t* result) override {
    return Done(pad_.PutText(x, y, text), result);
  }
  HRESULT SaveSigAs(std::vector<uint8_t> points, int32_t count, const std::string& file,
                    int32_t* result) override {
    return Done(pad_.SaveSigAs(points, count, file), result);
  }
  HRESULT SetFont(int16_t font, int32_t* result) override {
    return Done(pad_.SetFont(font), result);
  }
  HRESULT SetNumVar(const std::string& name, int32_t value, int32_t* result) override {
    return Done(pad_.SetNumVar(name, value), result);
  }
  HRESULT SetTextVar(const std::string& name, const std::string& value, int32_t* result) override {
    return Done(pad_.SetTextVar(name, value), result);
  }

 private:
  // Built together with the object, so creating one writes the "Create" line. Variables and a
  // running label belong to this object alone and are gone when it is released.
  sim::ScriptPadSim pad_{Usb ? "usb" : "serial"};
};

// Ties each method name and dispatch id to a member function. The parameter list must follow the
// C++ signature in order and number, with retVal() standing for the trailing result pointer. Value
// and Text are marked inOut because the caller passes a variable that the call fills. A method
// added to the interface needs an entry here with an id of its own to be reachable by name.
const DispatchTable<IScriptInterface>& scriptTable() {
  using I = IScriptInterface;
  // A function-local static is built on first use, so it does not depend on the order in which the
  // file's globals are initialised.
  static const DispatchTable<I> table{
      method("OpenPort", 1, &I::OpenPort, {in("Port"), in("BaudRate"), retVal()}),
      method("ClosePort", 2, &I::ClosePort, {retVal()}),
      method("DisplayObject", 3, &I::DisplayObject, {in("Object"), in("X"), in("Y"), retVal()}),
      method("GetNumVar", 4, &I::GetNumVar, {in("Name"), inOut("Value"), retVal()}),
      method("GetTextVar", 5, &I::GetTextVar, {in("Name"), inOut("Text"), retVal()}),
      method("GotoLabel", 6, &I::GotoLabel, {in("Label"), retVal()}),
      method("LoadMemBitmap", 7, &I::LoadMemBitmap,
             {in("Object"), in("Mode"), in("FileName"), retVal()}),
      method("LoadScript", 8, &I::LoadScript,
             {in("Port"), in("Name"), in("FileName"), in("BaudRate"), retVal()}),
      method("PutText", 9, &I::PutText, {in("X"), in("Y"), in("Text"), retVal()}),
      method("SaveSigAs", 10, &I::SaveSigAs, {in("Points"), in("Count"), in("FileName"), retVal()}),
      method("SetFont", 11, &I::SetFont, {in("Font"), retVal()}),
      method("SetNumVar", 12, &I::SetNumVar, {in("Name"), in("Value"), retVal()}),
      method("SetTextVar", 13, &I::SetTextVar, {in("Name"), in("Value"), retVal()}),
  };
  return table;
}

// The declaration below stores the addresses of these factories, so they have to live as long as
// the library does and cannot be locals.
ClassFactory<ScriptInterface<false>> g_serialFactory;
ClassFactory<ScriptInterface<true>> g_usbFactory;

// The single list of what this library serves: class lookup, registration and removal all use it,
// so a class added here is known to all three. Each entry must pair a class id with the factory of
// the matching Usb value, or a client asking for the serial server would get the USB one.
const ServerDeclaration& server() {
  static const ServerDeclaration declaration{
      .classes = {{.registration = {.clsid = CLSID_SerialScriptInterface,
                                    .description = "Pad script server, serial (simulated)",
                                    .progId = "ScriptIface.ScriptInterface"},
                   .factory = &g_serialFactory},
                  {.registration = {.clsid = CLSID_UsbScriptInterface,
                                    .description = "Pad script server, USB (simulated)",
                                    .progId = "ScriptIfaceUSB.ScriptInterfaceUSB"},
                   .factory = &g_usbFactory}},
  };
  return declaration;
}

}  // namespace

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return serverGetClassObject(server(), clsid, id, out);
}
extern "C" HRESULT DllCanUnloadNow() { return serverCanUnloadNow(); }
// Registers from the same declaration that DllUnregisterServer removes by, so both work on the
// same two classes.
extern "C" HRESULT DllRegisterServer() { return serverRegister(server()); }
extern "C" HRESULT DllUnregisterServer() { return serverUnregister(server()); }
