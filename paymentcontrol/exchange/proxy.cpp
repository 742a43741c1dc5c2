#include "paymentcontrol/exchange/proxy.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/server/local_server_management.h"
#include "paymentcontrol/server/pending_seams.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace paymentcontrol {
namespace {

std::string ElementText(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

}  // namespace

namespace {
LocalServerStart g_localServerStart;
}  // namespace

bool& UpdaterFetchTried() {
  static bool tried = false;
  return tried;
}

bool& ShowExceptionFlag() {
  static bool flag = false;
  return flag;
}

void SetLocalServerStart(LocalServerStart start) { g_localServerStart = std::move(start); }

TProxy::TProxy(OwnerLinkRef link) : lw_(std::move(link)) {
  docSetup_.load_string("<Document />");
  ShowExceptionFlag() = false;
}

TLinkwell& TProxy::Control() const {
  if (!lw_) throw ControlError("The proxy has no Linkwell control");
  ComPtr<TLinkwell> control = ImplOf<TLinkwell>(static_cast<IUnknown*>(&lw_->control()));
  if (!control) throw ControlError("The proxy's control is not a Linkwell control");
  return *control;  // the control owns the proxy, so it outlives this call
}

pugi::xml_node TProxy::SetupElement() {
  if (!docSetup_.document_element()) docSetup_.load_string("<Document />");
  return docSetup_.document_element();
}

std::string TProxy::SetupText() const { return ElementText(docSetup_.document_element()); }
std::string TProxy::RequestText() const { return ElementText(docRequest_.document_element()); }

void TProxy::Log(HRESULT (ILog::*write)(const std::string&), const std::string& line) {
  if (!lw_) return;
  ComPtr<ILog> log;
  try {
    if (FAILED(lw_->control().get_OcxLog(&log)) || !log) return;
  } catch (const std::exception&) {
    return;
  }
  (log.get()->*write)(line);
}

HRESULT TProxy::get_LWPort(int32_t* Value) {
  *Value = 0;
  return S_OK;
}

HRESULT TProxy::LoadSetup(const std::string& XmlParams, bool* Result) {
  *Result = false;
  Log(&ILog::writeLog, ListRunningProcesses());
  Log(&ILog::writeLogRequest, XmlParams);
  pugi::xml_document loaded;
  if (!loaded.load_string(XmlParams.c_str())) return S_OK;
  pugi::xml_node document = FindNodeByName(loaded.document_element(), "Document");
  docSetup_.reset(loaded);
  if (!document) return S_OK;
  *Result = true;
  document = FindNodeByName(docSetup_.document_element(), "Document");
  try {
    SetAttribute(document, "ProxyVersion", "ocx " + TLinkwell::ProxyVersionText());
    WriteProxyLocation();
  } catch (const std::exception&) {
    // The setup stays loaded; what could not be done after it is left out.
  }
  return S_OK;
}

void TProxy::WriteProxyLocation() {
  TLinkwell& control = Control();
  std::string userPath;
  control.Config().get_UserPath(&userPath);
  int32_t port = 0;
  control.Communication().get_LWPort(&port);
  auto host = platform::toHostPath(userPath + "ProxyLocation.txt");
  if (host) ReplaceLWPortLine(host->string(), "LWPort: " + std::to_string(port));
}

bool ReplaceLWPortLine(const std::string& path, const std::string& line) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Lines are split on LF (a CR before it dropped); the ANSI and UTF-8 texts both hold "LWPort"
  // as the same bytes. A UTF-8 byte-order mark is kept as it was.
  std::string bom;
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    bom = bytes.substr(0, 3);
    bytes.erase(0, 3);
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    std::string l = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  bool replaced = false;
  for (auto& l : lines) {
    if (l.find("LWPort") != std::string::npos) {
      l = line;
      replaced = true;
    }
  }
  if (!replaced) lines.push_back(line);
  std::string out = bom;
  for (const auto& l : lines) out += l + "\r\n";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out;
  return static_cast<bool>(file.flush());
}

void TProxy::NewRequestFromSetup() {
  docRequest_.reset(docSetup_);
  if (!docRequest_.document_element()) docRequest_.load_string("<Document />");
}

HRESULT TProxy::TransFieldsToXml(const std::string& Trans) {
  return platform::com::guarded("Proxy", IProxy::iid, [&] {
    TLinkwell& control = Control();
    NewRequestFromSetup();
    pugi::xml_node trans = control.Trans().setTransFields(docRequest_.document_element(), Trans);
    SetAttribute(trans, "CustomerRef", control.CustomerObject().CustomerRef());
    SetAttribute(trans, "PaymentID", control.CustomerObject().PaymentID());
    return S_OK;
  });
}

HRESULT TProxy::CustomerFieldsToXml() {
  return platform::com::guarded("Proxy", IProxy::iid, [&] {
    Control().CustomerObject().OwnCustomerFields()->writeRequest(docRequest_.document_element());
    return S_OK;
  });
}

HRESULT TProxy::FSATransFieldsToXML(const std::string& Trans) {
  HRESULT hr = TransFieldsToXml(Trans);
  if (FAILED(hr)) return hr;
  return platform::com::guarded("Proxy", IProxy::iid, [&] {
    TLinkwell& control = Control();
    control.FSA().setFSATransFields(docRequest_.document_element(), Trans);
    control.Form().setFormFields(docRequest_.document_element(), Trans);
    return S_OK;
  });
}

HRESULT TProxy::SetDocRequest(const std::string& xmlString) {
  // An empty text resets the request document; the loaded setup stays.
  docRequest_.reset();
  if (!xmlString.empty()) docRequest_.load_string(xmlString.c_str());
  return S_OK;
}

HRESULT TProxy::setField(const std::string& Field, const platform::com::Variant& Value) {
  std::string text;
  if (FAILED(Value.toText(text))) return S_OK;
  pugi::xml_node params = FindNodeByName(SetupElement(), "Params");
  if (params && !Field.empty()) SetAttribute(params, Field.c_str(), text);
  return S_OK;
}

HRESULT TProxy::LoadDevices(const std::string& XmlParams, bool* Result) {
  *Result = false;
  pugi::xml_document given;
  if (!given.load_string(XmlParams.c_str())) return S_OK;
  pugi::xml_node devices = FindNodeByName(given.document_element(), "Devices");
  if (!devices) return S_OK;
  pugi::xml_node root = SetupElement();
  pugi::xml_node old = FindNodeByName(root, "Devices");
  pugi::xml_node parent = old ? old.parent() : root;
  pugi::xml_node added = old ? parent.insert_copy_before(devices, old) : parent.append_copy(devices);
  if (old) parent.remove_child(old);
  *Result = static_cast<bool>(added);
  return S_OK;
}

HRESULT TProxy::SendCommand(const std::string& Command, bool LoadSetup, std::string* Result) {
  Result->clear();
  const bool connectionTest = Command == "JustConnect";
  // While a command is under way, only the connection tests of the wait for a starting server
  // get through.
  if (isBusy_ && !(connectionTest && startingServer_)) {
    *Result = LocalErrorReply(kBusy);
    return S_OK;
  }
  const bool nested = isBusy_;
  isBusy_ = true;
  // A nested connection test leaves the request of the command it runs inside alone.
  pugi::xml_document ownRequest;
  pugi::xml_document& request = nested ? ownRequest : docRequest_;
  try {
    // Without the setup, a command that finds no request document built for it (the version and
    // connection tests) sends a bare one.
    if (LoadSetup && !nested) NewRequestFromSetup();
    if (!request.document_element()) request.load_string("<Document />");
    if (Command == "StopLWServer") {
      StopLocalServer(request);
    } else {
      if (!connectionTest && !StartLocalServer()) throw ControlError(kServerStartCanceled);
      pugi::xml_node document = request.document_element();
      SetAttribute(document, "Command", connectionTest ? "LWVersion" : Command);
      SetAttribute(document, "ProxyVersion", "ocx " + TLinkwell::ProxyVersionText());
      const std::string text = ElementText(document);
      Log(&ILog::writeLogRequest, text);

      TLinkwell& control = Control();
      int32_t basePort = 0;
      control.Communication().get_LWPort(&basePort);
      TVlxSocket socket;  // one per exchange
      socket.port = basePort + CurrentSessionId();
      *Result = socket.getRequest(text, timeoutMs_);
      Log(&ILog::writeLogReply, *Result);
    }
  } catch (const std::exception& e) {
    Log(&ILog::writeLog, std::string("Exception: ") + e.what());
    *Result = LocalErrorReply(e.what());
    if (ShowExceptionFlag()) ShowMessageBox(e.what());
  }
  // Every command starts from a fresh request document.
  if (!nested) docRequest_.reset();
  isBusy_ = nested;
  return S_OK;
}

void TProxy::StopLocalServer(pugi::xml_document& request) {
  if (!IsServerRunningInSession(kServerProgramName, CurrentSessionId())) return;
  pugi::xml_node document = request.document_element();
  SetAttribute(document, "Command", "StopLWServer");
  SetAttribute(document, "ProxyVersion", "ocx " + TLinkwell::ProxyVersionText());
  int32_t basePort = 0;
  Control().Communication().get_LWPort(&basePort);
  TVlxSocket socket;
  socket.port = basePort + CurrentSessionId();
  socket.getRequest(ElementText(document), kStopServerTimeoutMs);  // the reply is not awaited
}

bool TProxy::StartLocalServer() {
  struct Starting {
    bool& flag;
    explicit Starting(bool& f) : flag(f) { flag = true; }
    ~Starting() { flag = false; }
  } starting(startingServer_);
  if (g_localServerStart) return g_localServerStart(*this);

  TLinkwell& control = Control();
  std::string userPath;
  control.Config().get_UserPath(&userPath);
  const bool wasRunning = IsServerRunningInSession(kServerProgramName, CurrentSessionId());
  TUpdateOldTollbrookLWServer server(userPath + kServerProgramName);
  if (!server.executeServer(control, *this, ShowExceptionFlag())) return false;
  if (!wasRunning) FetchUpdaterOnce(control, userPath);
  return true;
}

void TProxy::FetchUpdaterOnce(ILinkwell& control, const std::string& userPath) {
  if (UpdaterFetchTried()) return;
  auto updater = platform::toHostPath(userPath + kUpdaterProgramName);
  std::error_code ec;
  if (!updater || std::filesystem::exists(*updater, ec)) return;
  UpdaterFetchTried() = true;
  try {
    const int result = ShowDownloadUpdater2(&control);
    Log(&ILog::writeLog, "Updater download: " + std::to_string(result));
  } catch (const std::exception& e) {
    // The updater is not needed for the command under way.
    Log(&ILog::writeLog, std::string("Updater download failed: ") + e.what());
  }
}

bool TProxy::IsServerRunningInSession(const std::string& exeName, int session) {
  return TUpdateOldTollbrookLWServer::processExists(exeName, session, false);
}

int TProxy::CurrentSessionId() { return SessionNumber(); }

std::string TProxy::ListRunningProcesses() {
  std::string line;
  for (const platform::ProcessEntry& process : platform::processSnapshot()) {
    if (!line.empty()) line += ". \\n";
    line += process.exeName;
  }
  return line;
}

}  // namespace paymentcontrol
