#include "paymentcontrol/exchange/proxy.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/common/signed_programs.h"
#include "paymentcontrol/exchange/proxy_dialog2.h"
#include "paymentcontrol/objects/proxy_calls.h"
#include "paymentcontrol/objects/xml_element.h"
#include "paymentcontrol/server/local_server_management.h"
#include "paymentcontrol/dialogs/communication_attempt.h"
#include "paymentcontrol/dialogs/download_lw_server.h"
#include "paymentcontrol/dialogs/download_updater2.h"
#include "paymentcontrol/dialogs/message_box.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace paymentcontrol {
namespace {

// Collects the printed document in a string (no stream between).
struct TextWriter final : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

std::string ElementText(pugi::xml_node node) {
  TextWriter out;
  node.print(out, "", pugi::format_raw);
  return std::move(out.text);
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
  } catch (const std::exception&) {
    // The setup stays loaded without it.
  }
  // The communication and then the configuration fields take their values from
  // Params (both defaults when there is none). A setup that could be read only in
  // part is reported as failed, in the result object's message and the log.
  std::string failure;
  try {
    TLinkwell& control = Control();
    ComPtr<XmlElement> params =
        platform::com::makeObject<XmlElement>(nullptr, FindNodeByName(document, "Params"));
    auto take = [&failure](HRESULT hr) {
      try {
        CheckCall(hr);
      } catch (const std::exception& e) {
        if (failure.empty()) failure = e.what();
      }
    };
    take(control.Communication().SetParams(params.get()));
    take(control.Config().SetParams(params.get()));
    WriteProxyLocation();
  } catch (const std::exception& e) {
    // No ProxyLocation.txt without a usable folder; the setup itself stays.
    Log(&ILog::writeLog, std::string("Exception: ") + e.what());
  }
  if (!failure.empty()) {
    *Result = false;
    Log(&ILog::writeLog, "Exception: " + failure);
    if (lw_ && lw_->alive()) Control().Results().SetStatus(false, failure);
  }
  return S_OK;
}

void TProxy::WriteProxyLocation() {
  TLinkwell& control = Control();
  const std::string userPath = control.Config().UserFolder();
  int32_t port = 0;
  control.Communication().get_LWPort(&port);
  ReplaceLWPortLine(userPath + "ProxyLocation.txt", "LWPort: " + std::to_string(port));
}

namespace {

// Replaces every line that contains "LWPort" by `line` (appends it when none does); lines are
// split on LF, a CR before it dropped, and end in CR LF when written back.
template <class Text>
Text ReplacedLines(const Text& text, const Text& key, const Text& line) {
  using Char = typename Text::value_type;
  std::vector<Text> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(Char('\n'), start);
    Text l = text.substr(start, end == Text::npos ? Text::npos : end - start);
    if (!l.empty() && l.back() == Char('\r')) l.pop_back();
    lines.push_back(std::move(l));
    if (end == Text::npos) break;
    start = end + 1;
  }
  bool replaced = false;
  for (auto& l : lines) {
    if (l.find(key) != Text::npos) {
      l = line;
      replaced = true;
    }
  }
  if (!replaced) lines.push_back(line);
  Text out;
  for (const auto& l : lines) {
    out += l;
    out += Char('\r');
    out += Char('\n');
  }
  return out;
}

std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return units;
}

std::string Utf16Bytes(std::u16string_view units, bool bigEndian) {
  std::string bytes;
  for (char16_t u : units) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}

std::u16string AsciiUnits(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

bool ReplaceLWPortLine(const std::string& winPath, const std::string& line) {
  // A small text file: anything larger, or no regular file (a FIFO, a folder), is left alone.
  platform::ReadResult file = platform::readFile(winPath, {kMaxProxyLocationBytes, true});
  if (!file.ok() && file.status != platform::ReadStatus::kMissing) return false;
  std::string& bytes = file.bytes;
  // The file keeps the encoding its byte-order mark names: UTF-16 (either byte order) or UTF-8;
  // without one it is ANSI, in which "LWPort" and the new line are the same bytes as in UTF-8.
  std::string out;
  const bool littleEndian = bytes.rfind("\xFF\xFE", 0) == 0;
  const bool bigEndian = bytes.rfind("\xFE\xFF", 0) == 0;
  if (littleEndian || bigEndian) {
    // An odd byte count is no UTF-16 text: the file is left as it is rather than cut.
    if (bytes.size() % 2 != 0) return false;
    std::u16string text = Utf16Units(std::string_view(bytes).substr(2), bigEndian);
    out = bytes.substr(0, 2) +
          Utf16Bytes(ReplacedLines(text, AsciiUnits("LWPort"), AsciiUnits(line)), bigEndian);
  } else {
    std::string bom;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
      bom = bytes.substr(0, 3);
      bytes.erase(0, 3);
    }
    out = bom + ReplacedLines(bytes, std::string("LWPort"), line);
  }
  // Written whole beside the file and moved over it, so a failed write leaves the old file.
  return platform::writeFileBytes(winPath, out);
}

void TProxy::NewRequestFromSetup() {
  docRequest_.reset(docSetup_);
  if (!docRequest_.document_element()) docRequest_.load_string("<Document />");
}

pugi::xml_node TProxy::WriteRequestFields(const std::string& Trans) {
  TLinkwell& control = Control();
  pugi::xml_node document = docRequest_.document_element();
  control.Trans().setTransFields(document, Trans);
  pugi::xml_node e = FindOrAddChild(document, "TransFields");
  if (!e) throw ControlError("No request document to write the transaction fields into");
  // The transaction fields wrote their attributes (from the same object, so setting them
  // again would change nothing); the report's two replace theirs in place, and the form's
  // come after them.
  SetAttribute(e, "ReportName", control.Reports().ReportNameText());
  SetAttribute(e, "Format", control.Reports().FormatText());
  TFormFields& form = control.Form();
  auto formText = [&](const char* name, HRESULT (TFormFields::*get)(std::string*)) {
    std::string value;
    (form.*get)(&value);
    SetAttribute(e, name, value);
  };
  formText("Title", &TFormFields::get_Title);
  formText("Message", &TFormFields::get_Message);
  formText("Button1Text", &TFormFields::get_Button1Text);
  formText("Button2Text", &TFormFields::get_Button2Text);
  formText("Button3Text", &TFormFields::get_Button3Text);
  formText("Button4Text", &TFormFields::get_Button4Text);
  int32_t result = 0;
  form.get_Result(&result);
  SetAttribute(e, "Result", std::to_string(result));
  return e;
}

HRESULT TProxy::TransFieldsToXml(const std::string& Trans) {
  return platform::com::guarded("Proxy", IProxy::iid, [&] {
    TLinkwell& control = Control();
    NewRequestFromSetup();
    pugi::xml_node trans = WriteRequestFields(Trans);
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
  pugi::xml_node added =
      old ? parent.insert_copy_before(devices, old) : parent.append_copy(devices);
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
  // The request's log line, written once: while the server works on the request, or sooner
  // when anything else happens first.
  std::string text;
  bool requestUnlogged = false;
  auto logRequest = [&] {
    if (!std::exchange(requestUnlogged, false)) return;
    Log(&ILog::writeLogRequest, text);
  };
  try {
    // Without the setup, a command that finds no request document built for it (the version and
    // connection tests) sends a bare one.
    if (LoadSetup && !nested) NewRequestFromSetup();
    if (!request.document_element()) request.load_string("<Document />");
    if (Command == "StopLWServer") {
      StopLocalServer(request);
    } else {
      TLinkwell& control = Control();
      TVlxSocket socket;  // one per exchange
      auto serverPort = [&] {
        int32_t basePort = 0;
        control.Communication().get_LWPort(&basePort);
        return basePort + CurrentSessionId();
      };
      // The server-start check and the listener check look at the server's program once.
      ProgramStampOnce programStamps;
      if (!connectionTest) {
        // The server takes the connection while the start check runs and the request is
        // written. The connection is kept only when the check found the server it knew still
        // running: a server started or ended meanwhile may not be the one it reached.
        socket.port = serverPort();
        if (!g_localServerStart) socket.connectAhead();
        bool wasRunning = false;
        if (!StartLocalServer(&wasRunning)) throw ControlError(kServerStartCanceled);
        if (!wasRunning) socket.dropConnectionAhead();
      }
      pugi::xml_node document = request.document_element();
      SetAttribute(document, "Command", connectionTest ? "LWVersion" : Command);
      SetAttribute(document, "ProxyVersion", "ocx " + TLinkwell::ProxyVersionText());
      text = ElementText(document);
      requestUnlogged = true;

      // The time limit and the listener check read the settings within moments.
      ControlSettingsReadOnce settingsOnce;
      // Read again: the host's events run while a start waits, and may set another port (a
      // connection made ahead to the old one is then not used).
      socket.port = serverPort();
      const uint32_t limit =
          timeoutMs_ ? *timeoutMs_ : ControlSettingLimitMs(ControlSetting::ExchangeTimeLimit);
      socket.whenSent = logRequest;
      *Result = RunExchangeDialog(lw_, socket, text, limit);
      logRequest();
      Log(&ILog::writeLogReply, *Result);
    }
  } catch (const std::exception& e) {
    logRequest();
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
  // A server that runs a file replaced since it started would be refused the stop command by
  // the listener check: it is our own session's server, and it is ended.
  std::string userPath;
  if (lw_ && lw_->alive() && SUCCEEDED(Control().Config().get_UserPath(&userPath)) &&
      !userPath.empty())
    TUpdateOldTollbrookLWServer(userPath + kServerProgramName)
        .endReplacedServers(CurrentSessionId());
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

bool TProxy::StartLocalServer(bool* wasRunning) {
  struct Starting {
    bool& flag;
    explicit Starting(bool& f) : flag(f) { flag = true; }
    ~Starting() { flag = false; }
  } starting(startingServer_);
  if (g_localServerStart) return g_localServerStart(*this);

  TLinkwell& control = Control();
  // Checked on disk where the start needs it (a running server needs nothing more).
  const std::string userPath = control.Config().UserFolderUnchecked();
  TUpdateOldTollbrookLWServer server(userPath + kServerProgramName);
  if (!server.executeServer(control, *this, ShowExceptionFlag())) return false;
  if (wasRunning) *wasRunning = server.foundRunning();
  if (server.startedServer()) FetchUpdaterOnce(control, userPath);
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

const platform::com::DispatchTable<IProxy>& ProxyDispatchTable() {
  using namespace platform::com;
  using I = IProxy;
  static const DispatchTable<I> table{
      propGet("LWPort", 201, &I::get_LWPort),
      propPut("LWPort", 201, &I::put_LWPort),
      method("LoadSetup", 203, &I::LoadSetup, {in("XmlParams"), retVal()}),
      method("TransFieldsToXml", 204, &I::TransFieldsToXml, {in("Trans")}),
      method("CustomerFieldsToXml", 205, &I::CustomerFieldsToXml, {}),
      method("SendCommand", 206, &I::SendCommand, {in("Command"), in("LoadSetup"), retVal()}),
      method("SetDocRequest", 207, &I::SetDocRequest, {in("xmlString")}),
      method("setField", 208, &I::setField, {in("Field"), in("Value")}),
      method("LoadDevices", 209, &I::LoadDevices, {in("XmlParams"), retVal()}),
      method("FSATransFieldsToXML", 210, &I::FSATransFieldsToXML, {in("Trans")}),
  };
  return table;
}

}  // namespace paymentcontrol
