#pragma once
// The control's proxy to the local payment server: it keeps the setup document the host loads,
// builds each command's request document from it and the field objects, and runs the exchange
// over the local server link. One command at a time: a command that arrives while another one
// is under way is answered "Busy".
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "paymentcontrol/control/linkwell.h"
#include "paymentcontrol/exchange/vlx_socket.h"

namespace paymentcontrol {

// The ResultMessage of a command refused because another one is under way.
inline constexpr const char* kBusy = "Busy";
// The ResultMessage of a command whose wait for the starting server was cancelled.
inline constexpr const char* kServerStartCanceled = "TollbrookLWServer Execution Canceled by User";
// How long the stop command is given to reach a running server; its reply is not awaited.
inline constexpr uint32_t kStopServerTimeoutMs = 1000;

// The library's one show-exception flag: set when the server program fails its signer test,
// cleared whenever a proxy is made. While it is set, every failure of a command is also shown
// in the control's message box.
bool& ShowExceptionFlag();

// Whether this process has tried to fetch the missing updater program (it tries once).
bool& UpdaterFetchTried();

class TProxy;
// How a proxy makes sure the local server runs before a command (StartLocalServer when none is
// set). The tests of the exchange against a server inside the test process set one.
using LocalServerStart = std::function<bool(TProxy& proxy)>;
void SetLocalServerStart(LocalServerStart start);

const platform::com::DispatchTable<IProxy>& ProxyDispatchTable();

class TProxy final
    : public platform::com::ComObject<TProxy,
                                      platform::com::DispatchImpl<IProxy, &ProxyDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{0E4B3C55-2F7A-4D8B-9C61-6B1D4A7E2F30}");
  explicit TProxy(OwnerLinkRef link);
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  HRESULT get_LWPort(int32_t* Value) override;
  HRESULT put_LWPort(int32_t) override { return S_OK; }
  HRESULT LoadSetup(const std::string& XmlParams, bool* Result) override;
  HRESULT TransFieldsToXml(const std::string& Trans) override;
  HRESULT CustomerFieldsToXml() override;
  HRESULT SendCommand(const std::string& Command, bool LoadSetup, std::string* Result) override;
  HRESULT SetDocRequest(const std::string& xmlString) override;
  HRESULT setField(const std::string& Field, const platform::com::Variant& Value) override;
  HRESULT LoadDevices(const std::string& XmlParams, bool* Result) override;
  HRESULT FSATransFieldsToXML(const std::string& Trans) override;

  // The time limit of every exchange: the ExchangeTimeLimitSeconds setting, read at each
  // exchange, unless one is given here (the tests' short limits).
  void SetExchangeTimeoutMs(uint32_t ms) { timeoutMs_ = ms; }
  bool IsBusy() const { return isBusy_; }
  // The documents as XML texts (no declaration, no formatting).
  std::string SetupText() const;
  std::string RequestText() const;

 private:
  TLinkwell& Control() const;
  pugi::xml_node SetupElement();
  void NewRequestFromSetup();
  pugi::xml_node WriteRequestFields(const std::string& Trans);
  void WriteProxyLocation();
  void Log(HRESULT (ILog::*write)(const std::string&), const std::string& line);
  // Makes sure the local server runs in this session (installing or starting it); false when
  // the wait for it was cancelled. Raises when a step of the start fails. `wasRunning` is set
  // when the server it knew from an earlier command still runs, unchanged, and nothing was done.
  bool StartLocalServer(bool* wasRunning = nullptr);
  // The updater program is fetched when it is missing, once per process, and only when the
  // server had to be started (a command to a running server never waits for the download).
  void FetchUpdaterOnce(ILinkwell& control, const std::string& userPath);
  // Sends the stop command to the server of this session when it runs; nothing is awaited.
  void StopLocalServer(pugi::xml_document& request);
  static bool IsServerRunningInSession(const std::string& exeName, int session);
  static int CurrentSessionId();
  // The program names of every running process, each followed by ". \n".
  static std::string ListRunningProcesses();

  OwnerLinkRef lw_;
  pugi::xml_document docRequest_;
  pugi::xml_document docSetup_;
  bool isBusy_ = false;
  // True while StartLocalServer runs: the wait for the starting server's answer sends its
  // connection tests through this proxy, and only they pass the busy guard.
  bool startingServer_ = false;
  std::optional<uint32_t> timeoutMs_;
};

// Replaces every line of the text file at `winPath` that contains "LWPort" by `line` (appends it
// when none does), keeping the file's other lines and its byte-order mark; lines end in CR LF.
// The file is written whole or not at all. False, leaving the file alone, when it cannot be read
// (larger than kMaxProxyLocationBytes, no regular file) or written.
bool ReplaceLWPortLine(const std::string& winPath, const std::string& line);
inline constexpr uint64_t kMaxProxyLocationBytes = 1u << 20;

}  // namespace paymentcontrol
