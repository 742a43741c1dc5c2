#pragma once
// The control's proxy to the local payment server: it keeps the setup document the host loads,
// builds each command's request document from it and the field objects, and runs the exchange
// over the local server link. One command at a time: a command that arrives while another one
// is under way is answered "Busy".
#include <pugixml.hpp>
#include <string>

#include "paymentcontrol/control/linkwell.h"
#include "paymentcontrol/exchange/vlx_socket.h"

namespace paymentcontrol {

// The ResultMessage of a command refused because another one is under way.
inline constexpr const char* kBusy = "Busy";

const platform::com::DispatchTable<IProxy>& ProxyDispatchTable();

class TProxy final
    : public platform::com::ComObject<TProxy, platform::com::DispatchImpl<IProxy, &ProxyDispatchTable>> {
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

  // The time limit of every exchange.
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

  OwnerLinkRef lw_;
  pugi::xml_document docRequest_;
  pugi::xml_document docSetup_;
  bool isBusy_ = false;
  uint32_t timeoutMs_ = kDefaultExchangeTimeoutMs;
};

// Replaces every line of the text file at `path` that contains "LWPort" by `line` (appends it
// when none does), keeping the file's other lines and its byte-order mark; lines end in CR LF.
// False when the file cannot be written.
bool ReplaceLWPortLine(const std::string& path, const std::string& line);

}  // namespace paymentcontrol
