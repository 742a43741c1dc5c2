/*
 * Drives a script server through automation calls made by method name. Work that touches the
 * server is handed to thread_, and the methods ending in Here are the parts meant to run there;
 * the public ones wrap them and give a default answer while the client is stuck. ScriptServerCall
 * is the common way to the server and turns failures into platform::Error. A server has to be made
 * by Connect or StartConnectAndOpen before calls can succeed.
 */
#include "components/script_server/script_interface_client.h"

#include <dlfcn.h>

#include <QString>
#include <chrono>
#include <limits>
#include <string.h>
#include <thread>

#include "platform/com/activation.h"
#include "platform/com/hresult.h"
#include "platform/errors.h"

namespace scriptiface {
namespace {

using platform::com::Variant;

constexpr const char* kSource = "ScriptIface";

// A 2-byte argument: refused before the call when it does not fit.
Variant Short(int32_t v) {
  // The ends are included: 32767 passes, 32768 throws DISP_E_OVERFLOW.
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
    throw platform::Error(DISP_E_OVERFLOW, kSource, "Value out of range: " + std::to_string(v));
  return Variant(v);
}

}  // namespace

// Any value other than 0, negative ones included, selects the second name.
std::string_view ScriptServerProgId(int32_t connectionType) {
  return connectionType == 0 ? "ScriptIface.ScriptInterface" : "ScriptIfaceUSB.ScriptInterfaceUSB";
}

// Gives each UTF-16 unit as two bytes, low byte first: "A" becomes 41 00 and the euro sign AC 20
// in hex. A character beyond U+FFFF takes two units and so four bytes.
std::vector<uint8_t> SignaturePointBytes(std::string_view points) {
  const QString text = QString::fromUtf8(points.data(), static_cast<qsizetype>(points.size()));
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(text.size()) * 2);
  for (QChar unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit.unicode() & 0xff));
    bytes.push_back(static_cast<uint8_t>(unit.unicode() >> 8));
  }
  return bytes;
}

ScriptInterfaceClient::ScriptInterfaceClient(Hooks hooks) : hooks_(std::move(hooks)) {}

// The port is closed while the server is still held, and the reference is dropped last, on the
// thread that used it. There is no Stuck() check here, so a stuck client goes to Abandon() rather
// than being destroyed.
ScriptInterfaceClient::~ScriptInterfaceClient() {
  const bool held = thread_.run([&] { return static_cast<bool>(server_); });
  if (held) {
    hooks_.pump();
    ClosePort();
    hooks_.pump();
  }
  thread_.run([&] { server_.reset(); });
}

bool ScriptInterfaceClient::HasServer() const {
  if (Stuck() && !thread_.onThread()) return false;
  return thread_.run([&] { return static_cast<bool>(server_); });
}

// Without a server the answer is false, not an error. A failed call throws, so false otherwise
// means that the server itself answered no.
bool ScriptInterfaceClient::ScriptServerCall(std::string_view method, std::vector<Variant> args) {
  if (!server_) return false;
  Variant result;
  platform::com::ExcepInfo info;
  const HRESULT hr =
      platform::com::invokeByName(*server_, method, DISPATCH_METHOD, args, &result, &info);
  if (FAILED(hr)) {
    std::string text = hr == DISP_E_EXCEPTION && !info.description.empty()
                           ? info.description
                           : platform::com::hresultText(hr);
    // For DISP_E_EXCEPTION the server's own failing scode says more than the general code, so it
    // is reported when present; other failures keep hr. The text starts with the method name.
    throw platform::Error(hr == DISP_E_EXCEPTION && FAILED(info.scode) ? info.scode : hr, kSource,
                          std::string(method) + ": " + text);
  }
  bool value = false;
  if (FAILED(result.toBool(value)))
    throw platform::Error(DISP_E_TYPEMISMATCH, kSource, std::string(method) + ": not a result");
  return value;
}

// An open port is closed first, while server_ is still the one that opened it. The new settings
// are stored even if no server can be made.
void ScriptInterfaceClient::ConnectHere(int32_t type, int32_t port, int32_t baud) {
  try {
    if (portOpen_ && server_) ClosePortHere();
    connectionType_ = type;
    port_ = port;
    baudRate_ = baud;
    platform::com::ComPtr<IDispatch> made;
    if (SUCCEEDED(platform::com::createInstance(ScriptServerProgId(type), made)) && made) {
      // Replaced only once the new server exists. An exception from the hook is swallowed below
      // and leaves the new server in place.
      server_ = made;
      hooks_.serverMade(type);
    }
  } catch (...) {
    // A server that cannot be made leaves what the client held.
  }
}

void ScriptInterfaceClient::Connect(int32_t type, int32_t port, int32_t baud) {
  if (Stuck() && !thread_.onThread()) return;
  thread_.run([&] { ConnectHere(type, port, baud); });
}

bool ScriptInterfaceClient::OpenPortHere() {
  if (ScriptServerCall("OpenPort", {Variant(port_), Variant(baudRate_)})) {
    portOpen_ = true;
    return true;
  }
  // A refused opening is followed by a close on the server as well. If OpenPort throws instead,
  // neither this call nor the change of portOpen_ happens.
  ScriptServerCall("ClosePort", {});
  portOpen_ = false;
  return false;
}

bool ScriptInterfaceClient::OpenPort() {
  return RunUnlessStuck([&] { return OpenPortHere(); }, false);
}

// True also means there was nothing to close. The flag is cleared before the call, so a close that
// fails is not tried again by a later ClosePort.
bool ScriptInterfaceClient::ClosePortHere() {
  if (!portOpen_ || hooks_.closing()) return true;
  portOpen_ = false;
  if (!server_) return true;
  try {
    return ScriptServerCall("ClosePort", {});
  } catch (...) {
    return false;
  }
}

bool ScriptInterfaceClient::ClosePort() {
  if (Stuck() && !thread_.onThread()) return true;
  if (!thread_.run([&] { return portOpen_; })) return true;
  // Read before closing, to decide on the pump and the short pause afterwards. Both run in the
  // caller, outside the work given to thread_.
  const bool held = thread_.run([&] { return static_cast<bool>(server_); });
  const bool closed = thread_.run([&] { return ClosePortHere(); });
  if (held && !hooks_.closing()) {
    hooks_.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return closed;
}

// Lets the server go without sending it ClosePort; clearing the flag makes a later ClosePort
// return at once.
void ScriptInterfaceClient::ReleaseServer() {
  if (Stuck() && !thread_.onThread()) return;
  thread_.run([&] {
    server_.reset();
    portOpen_ = false;
  });
}

// Returns without waiting for the connection. The job uses this client, which therefore has to
// outlive it; the settings are copied because the call may be over before the job reads them.
std::future<bool> ScriptInterfaceClient::StartConnectAndOpen(int32_t type, int32_t port,
                                                             int32_t baud) {
  if (Stuck()) {
    std::promise<bool> refused;
    refused.set_value(false);
    return refused.get_future();
  }
  // Set before the job starts; set afterwards, it could overwrite the job's own reset and stay
  // true.
  connecting_ = true;
  return thread_.start([this, type, port, baud] {
    bool opened = false;
    try {
      ConnectHere(type, port, baud);
      // ConnectHere does not throw when no server can be made. If none is held either, the calls
      // in OpenPortHere answer false, and so does the future.
      opened = OpenPortHere();
    } catch (...) {
    }
    connecting_ = false;
    return opened;
  });
}

// Takes the client over for the rest of the process; it is not deleted here, and the caller must
// not delete it either.
void ScriptInterfaceClient::Abandon(ScriptInterfaceClient* client) {
  // Kept where the leak check finds it, and with it this code, which the stuck thread returns
  // into should its call ever come back.
  static std::vector<ScriptInterfaceClient*>* const abandoned =
      new std::vector<ScriptInterfaceClient*>;
  abandoned->push_back(client);
  // Finds the module holding this function. RTLD_NOLOAD takes a handle only if it is already
  // loaded, RTLD_NODELETE keeps it loaded from then on, and dlclose merely gives the extra handle
  // back.
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&ScriptInterfaceClient::Abandon), &info) &&
      info.dli_fname)
    if (void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(self);
}

bool ScriptInterfaceClient::DisplayObject(int32_t object, int32_t x, int32_t y) {
  return RunUnlessStuck(
      [&] {
        return ScriptServerCall("DisplayObject", {Short(object), Short(x), Short(y)});
      },
      false);
}

bool ScriptInterfaceClient::ShowLogoObject() { return DisplayObject(100, 1, 1); }

// The server writes through a reference to out, which starts with the caller's value. Whatever it
// holds afterwards is copied back if it converts to a number, even when the answer is false.
bool ScriptInterfaceClient::GetNumVar(const std::string& name, int32_t& value) {
  return RunUnlessStuck(
      [&] {
        Variant out(value);
        const bool ok = ScriptServerCall("GetNumVar", {Variant(name), Variant::byRef(&out)});
        int32_t v = 0;
        if (SUCCEEDED(out.toInt32(v))) value = v;
        return ok;
      },
      false);
}

bool ScriptInterfaceClient::GetTextVar(const std::string& name, std::string& text) {
  return RunUnlessStuck(
      [&] {
        Variant out(std::string{});
        const bool ok = ScriptServerCall("GetTextVar", {Variant(name), Variant::byRef(&out)});
        std::string got;
        // Unlike GetNumVar, the caller's text changes only on success. The wipe below covers the
        // capacity, not the length, because a moved-from string can have length 0 and still hold
        // the characters.
        if (ok && SUCCEEDED(out.toText(got))) text = std::move(got);
        // The value may be card data or a PIN (the Variants wipe their own copies).
        ::explicit_bzero(got.data(), got.capacity());
        return ok;
      },
      false);
}

bool ScriptInterfaceClient::GotoLabel(const std::string& label) {
  return RunUnlessStuck([&] { return ScriptServerCall("GotoLabel", {Variant(label)}); }, false);
}

bool ScriptInterfaceClient::LoadMemBitmap(int32_t object, int32_t mode, const std::string& file) {
  return RunUnlessStuck(
      [&] {
        return ScriptServerCall("LoadMemBitmap", {Short(object), Short(mode), Variant(file)});
      },
      false);
}

bool ScriptInterfaceClient::LoadScript(const std::string& file, const std::string& name) {
  return RunUnlessStuck(
      [&] {
        // The server takes the name before the file, the reverse of this method's parameters. The
        // baud rate skips Short because common rates such as 115200 exceed 32767.
        return ScriptServerCall("LoadScript",
                                {Short(port_), Variant(name), Variant(file), Variant(baudRate_)});
      },
      false);
}

bool ScriptInterfaceClient::PutText(const std::string& text, int32_t x, int32_t y) {
  return RunUnlessStuck(
      [&] {
        return ScriptServerCall("PutText", {Short(x), Short(y), Variant(text)});
      },
      false);
}

bool ScriptInterfaceClient::SaveSigAs(const std::string& points, const std::string& file) {
  std::vector<uint8_t> bytes = SignaturePointBytes(points);
  // Counts bytes, not characters: "AB" gives 4. It is taken before the vector is moved into the
  // call, which leaves bytes unusable afterwards.
  const auto count = static_cast<int32_t>(bytes.size());
  return RunUnlessStuck(
      [&] {
        return ScriptServerCall("SaveSigAs",
                                {Variant(std::move(bytes)), Variant(count), Variant(file)});
      },
      false);
}

bool ScriptInterfaceClient::SetFont(int32_t font) {
  return RunUnlessStuck([&] { return ScriptServerCall("SetFont", {Short(font)}); }, false);
}

bool ScriptInterfaceClient::SetNumVar(const std::string& name, int32_t value) {
  return RunUnlessStuck(
      [&] {
        // The value goes as a full 32-bit number, without the range check that SetFont makes.
        return ScriptServerCall("SetNumVar", {Variant(name), Variant(value)});
      },
      false);
}

bool ScriptInterfaceClient::SetTextVar(const std::string& name, const std::string& value) {
  return RunUnlessStuck(
      [&] {
        return ScriptServerCall("SetTextVar", {Variant(name), Variant(value)});
      },
      false);
}

}  // namespace scriptiface
