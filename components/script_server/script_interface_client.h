#pragma once
// The client of the TT8500 and TT8501 pads' script servers ("ScriptIface.ScriptInterface" for a
// serial connection, "ScriptIfaceUSB.ScriptInterfaceUSB" for USB): it makes the server object,
// opens and closes the pad's port and forwards each script operation to the server by method
// name (late-bound). The server object lives on a thread of the client's own, which creates it
// and makes every call on it, so it is never used from another thread (the host's, a connect
// job's, the slide show's). Calls are made one at a time, in the order given.
//
// Arguments as the servers take them: 2-byte integers (object numbers, positions, fonts, the
// port of LoadScript) are checked to fit 16 bits and passed as integers, texts as UTF-8, the
// signature points as a byte array. Each result converts to a boolean (non-zero is true). A
// method the server lacks or that fails raises platform::Error with the server's text; only
// Connect and ClosePort keep their errors to themselves. Without a server object nothing is
// called and every operation reports false.
//
// A connect job (StartConnectAndOpen) whose caller stopped waiting may never come back (a server
// hung in "OpenPort"). Until it does, nothing queues behind it: every other operation answers at
// once without a call (false; ClosePort true), and the client is let go only through LetGo, which
// leaves a stuck client to the process's end instead of waiting for its thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/owner_thread.h"

namespace scriptiface {

// The server's ProgID by connection type: 0 the serial server, any other value the USB one.
std::string_view ScriptServerProgId(int32_t connectionType);

// The signature points as SaveSigAs passes them: the text's UTF-16 code units, little-endian.
std::vector<uint8_t> SignaturePointBytes(std::string_view points);

class ScriptInterfaceClient {
 public:
  struct Hooks {
    // True while the host library unloads: ClosePort then makes no call.
    std::function<bool()> closing = [] { return false; };
    // Lets the caller's pending window messages run (ClosePort and the destructor do).
    std::function<void()> pump = [] {};
    // Runs on the server's thread each time a server object of `type` was made, its library
    // loaded: an owner that must let the object go before that library's statics do (at the
    // process's exit) arms its release here.
    std::function<void(int32_t type)> serverMade = [](int32_t) {};
  };

  explicit ScriptInterfaceClient(Hooks hooks);
  // Closes the port (pumping messages before and after) and lets the server object go.
  virtual ~ScriptInterfaceClient();
  ScriptInterfaceClient(const ScriptInterfaceClient&) = delete;
  ScriptInterfaceClient& operator=(const ScriptInterfaceClient&) = delete;

  // Closes an open port, then makes the server object for `type` (replacing the one held) and
  // keeps type, port and baud rate. Errors are swallowed: a server that cannot be made leaves
  // the object holding what it held (nothing, for a new client).
  void Connect(int32_t type, int32_t port, int32_t baud);
  // "OpenPort"(Port, BaudRate); false makes one "ClosePort" call and leaves the port closed.
  bool OpenPort();
  // "ClosePort"(); true at once without a call when no port is open or the library unloads,
  // and without a server object; false when the call fails.
  bool ClosePort();
  // Connect and OpenPort as one job on the server's thread, for a caller that keeps its
  // messages flowing meanwhile: the future gives OpenPort's result (false on any error).
  std::future<bool> StartConnectAndOpen(int32_t type, int32_t port, int32_t baud);
  // Releases the server object on its own thread without calling a method of it (no
  // ClosePort), for a host library that unloads or a process that exits; the caller does it while
  // the server's library is still whole (see Hooks::serverMade). The port counts as closed; the
  // destructor then calls nothing. Nothing is done while a connect job is stuck.
  void ReleaseServer();
  // True while a connect job has not come back.
  bool Stuck() const { return connecting_.load(); }

  // Deletes the client, or, while its connect job is stuck, lets it go without a call or a wait:
  // the object, its thread and the code they run stay to the process's end (the stuck call still
  // uses them, and its thread cannot be ended).
  template <class Client>
  static void LetGo(std::unique_ptr<Client>& client) {
    if (client && client->Stuck()) {
      Abandon(client.release());
      return;
    }
    client.reset();
  }

  bool DisplayObject(int32_t object, int32_t x, int32_t y);
  // Object 100, the logo, at (1, 1).
  bool ShowLogoObject();
  bool GetNumVar(const std::string& name, int32_t& value);
  // `text` receives the variable only when the server reports true.
  bool GetTextVar(const std::string& name, std::string& text);
  bool GotoLabel(const std::string& label);
  bool LoadMemBitmap(int32_t object, int32_t mode, const std::string& file);
  // "LoadScript"(Port, name, file, BaudRate).
  bool LoadScript(const std::string& file, const std::string& name);
  bool PutText(const std::string& text, int32_t x, int32_t y);
  // "SaveSigAs"(the points' bytes, their byte count, file).
  bool SaveSigAs(const std::string& points, const std::string& file);
  bool SetFont(int32_t font);
  bool SetNumVar(const std::string& name, int32_t value);
  bool SetTextVar(const std::string& name, const std::string& value);

  int32_t ConnectionType() const { return connectionType_; }
  int32_t Port() const { return port_; }
  int32_t BaudRate() const { return baudRate_; }
  bool PortOpen() const { return portOpen_; }
  bool HasServer() const;

 private:
  // One late-bound call on the server's thread: the result as a boolean; false without a server.
  bool ScriptServerCall(std::string_view method, std::vector<platform::com::Variant> args);
  // `fn` on the server's thread; `whileStuck` at once, without queueing, while a connect job is
  // stuck (on the thread itself `fn` runs, as OwnerThread::run does).
  template <class F>
  std::invoke_result_t<F&> RunUnlessStuck(F fn, std::invoke_result_t<F&> whileStuck) {
    if (Stuck() && !thread_.onThread()) return whileStuck;
    return thread_.run(std::move(fn));
  }
  static void Abandon(ScriptInterfaceClient* client);
  void ConnectHere(int32_t type, int32_t port, int32_t baud);
  bool OpenPortHere();
  bool ClosePortHere();

  Hooks hooks_;
  int32_t connectionType_ = 0;
  int32_t port_ = 1;
  int32_t baudRate_ = 38400;
  bool portOpen_ = false;
  std::atomic<bool> connecting_{false};
  platform::com::ComPtr<IDispatch> server_;
  mutable platform::OwnerThread thread_;  // last: ends before the members its jobs use
};

}  // namespace scriptiface
