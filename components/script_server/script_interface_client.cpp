#include "components/script_server/script_interface_client.h"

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
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
    throw platform::Error(DISP_E_OVERFLOW, kSource, "Value out of range: " + std::to_string(v));
  return Variant(v);
}

}  // namespace

std::string_view ScriptServerProgId(int32_t connectionType) {
  return connectionType == 0 ? "ScriptIface.ScriptInterface" : "ScriptIfaceUSB.ScriptInterfaceUSB";
}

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
  return thread_.run([&] { return static_cast<bool>(server_); });
}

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
    throw platform::Error(hr == DISP_E_EXCEPTION && FAILED(info.scode) ? info.scode : hr, kSource,
                          std::string(method) + ": " + text);
  }
  bool value = false;
  if (FAILED(result.toBool(value)))
    throw platform::Error(DISP_E_TYPEMISMATCH, kSource, std::string(method) + ": not a result");
  return value;
}

void ScriptInterfaceClient::ConnectHere(int32_t type, int32_t port, int32_t baud) {
  try {
    if (portOpen_ && server_) ClosePortHere();
    connectionType_ = type;
    port_ = port;
    baudRate_ = baud;
    platform::com::ComPtr<IDispatch> made;
    if (SUCCEEDED(platform::com::createInstance(ScriptServerProgId(type), made)) && made) {
      server_ = made;
      hooks_.serverMade(type);
    }
  } catch (...) {
    // A server that cannot be made leaves what the client held.
  }
}

void ScriptInterfaceClient::Connect(int32_t type, int32_t port, int32_t baud) {
  thread_.run([&] { ConnectHere(type, port, baud); });
}

bool ScriptInterfaceClient::OpenPortHere() {
  if (ScriptServerCall("OpenPort", {Variant(port_), Variant(baudRate_)})) {
    portOpen_ = true;
    return true;
  }
  ScriptServerCall("ClosePort", {});
  portOpen_ = false;
  return false;
}

bool ScriptInterfaceClient::OpenPort() {
  return thread_.run([&] { return OpenPortHere(); });
}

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
  if (!thread_.run([&] { return portOpen_; })) return true;
  const bool held = thread_.run([&] { return static_cast<bool>(server_); });
  const bool closed = thread_.run([&] { return ClosePortHere(); });
  if (held && !hooks_.closing()) {
    hooks_.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return closed;
}

void ScriptInterfaceClient::ReleaseServer() {
  thread_.run([&] {
    server_.reset();
    portOpen_ = false;
  });
}

std::future<bool> ScriptInterfaceClient::StartConnectAndOpen(int32_t type, int32_t port,
                                                             int32_t baud) {
  return thread_.start([this, type, port, baud] {
    try {
      ConnectHere(type, port, baud);
      return OpenPortHere();
    } catch (...) {
      return false;
    }
  });
}

bool ScriptInterfaceClient::DisplayObject(int32_t object, int32_t x, int32_t y) {
  return thread_.run([&] {
    return ScriptServerCall("DisplayObject", {Short(object), Short(x), Short(y)});
  });
}

bool ScriptInterfaceClient::ShowLogoObject() { return DisplayObject(100, 1, 1); }

bool ScriptInterfaceClient::GetNumVar(const std::string& name, int32_t& value) {
  return thread_.run([&] {
    Variant out(value);
    const bool ok = ScriptServerCall("GetNumVar", {Variant(name), Variant::byRef(&out)});
    int32_t v = 0;
    if (SUCCEEDED(out.toInt32(v))) value = v;
    return ok;
  });
}

bool ScriptInterfaceClient::GetTextVar(const std::string& name, std::string& text) {
  return thread_.run([&] {
    Variant out(std::string{});
    const bool ok = ScriptServerCall("GetTextVar", {Variant(name), Variant::byRef(&out)});
    std::string got;
    if (ok && SUCCEEDED(out.toText(got))) text = std::move(got);
    // The value may be card data or a PIN (the Variants wipe their own copies).
    ::explicit_bzero(got.data(), got.capacity());
    return ok;
  });
}

bool ScriptInterfaceClient::GotoLabel(const std::string& label) {
  return thread_.run([&] { return ScriptServerCall("GotoLabel", {Variant(label)}); });
}

bool ScriptInterfaceClient::LoadMemBitmap(int32_t object, int32_t mode, const std::string& file) {
  return thread_.run([&] {
    return ScriptServerCall("LoadMemBitmap", {Short(object), Short(mode), Variant(file)});
  });
}

bool ScriptInterfaceClient::LoadScript(const std::string& file, const std::string& name) {
  return thread_.run([&] {
    return ScriptServerCall("LoadScript",
                            {Short(port_), Variant(name), Variant(file), Variant(baudRate_)});
  });
}

bool ScriptInterfaceClient::PutText(const std::string& text, int32_t x, int32_t y) {
  return thread_.run([&] {
    return ScriptServerCall("PutText", {Short(x), Short(y), Variant(text)});
  });
}

bool ScriptInterfaceClient::SaveSigAs(const std::string& points, const std::string& file) {
  std::vector<uint8_t> bytes = SignaturePointBytes(points);
  const auto count = static_cast<int32_t>(bytes.size());
  return thread_.run([&] {
    return ScriptServerCall("SaveSigAs",
                            {Variant(std::move(bytes)), Variant(count), Variant(file)});
  });
}

bool ScriptInterfaceClient::SetFont(int32_t font) {
  return thread_.run([&] { return ScriptServerCall("SetFont", {Short(font)}); });
}

bool ScriptInterfaceClient::SetNumVar(const std::string& name, int32_t value) {
  return thread_.run([&] {
    return ScriptServerCall("SetNumVar", {Variant(name), Variant(value)});
  });
}

bool ScriptInterfaceClient::SetTextVar(const std::string& name, const std::string& value) {
  return thread_.run([&] {
    return ScriptServerCall("SetTextVar", {Variant(name), Variant(value)});
  });
}

}  // namespace scriptiface
