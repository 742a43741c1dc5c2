#include "paymentcontrol/exchange/proxy.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "paymentcontrol/common/common.h"
#include "platform/paths.h"

namespace paymentcontrol {
namespace {

std::string ElementText(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

}  // namespace

TProxy::TProxy(OwnerLinkRef link) : lw_(std::move(link)) { docSetup_.load_string("<Document />"); }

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

pugi::xml_node TProxy::WriteRequestFields(const std::string& Trans) {
  TLinkwell& control = Control();
  pugi::xml_node document = docRequest_.document_element();
  control.Trans().setTransFields(document, Trans);
  pugi::xml_node e = FindOrAddChild(document, "TransFields");
  if (!e) throw ControlError("No request document to write the transaction fields into");
  // The transaction fields wrote most of these already: their places stay, their values are
  // set again here, and what is new (the form's) comes after them.
  TTransFields& t = control.Trans();
  auto text = [&](const char* name, HRESULT (TTransFields::*get)(std::string*)) {
    std::string value;
    (t.*get)(&value);
    SetAttribute(e, name, value);
    WipeText(value);
  };
  auto amount = [&](const char* name, HRESULT (TTransFields::*get)(double*)) {
    double value = 0;
    (t.*get)(&value);
    SetAttribute(e, name, AmountText(value));
  };
  if (control.Config().EncryptedSwipe() || IsGiftTransType(Trans)) {
    text("AccountData", &TTransFields::get_AccountData);
    text("AccountExpirationDate", &TTransFields::get_AccountExpirationDate);
  }
  text("ACHFormat", &TTransFields::get_ACHFormat);
  text("ACHType", &TTransFields::get_ACHType);
  amount("AmountFee", &TTransFields::get_AmountFee);
  amount("AmountTip", &TTransFields::get_AmountTip);
  amount("AmountTotal", &TTransFields::get_AmountTotal);
  text("ApprovalNumber", &TTransFields::get_ApprovalNumber);
  text("BillingName", &TTransFields::get_BillingName);
  text("BillingStreetAddress", &TTransFields::get_BillingStreetAddress);
  text("BillingZip", &TTransFields::get_BillingZip);
  amount("CashBack", &TTransFields::get_CashBack);
  text("Cashier", &TTransFields::get_Cashier);
  text("CheckNumber", &TTransFields::get_Checknumber);
  text("CVVNumber", &TTransFields::get_CVVNumber);
  text("Level2CustomerCode", &TTransFields::get_Level2CustomerCode);
  text("Level2OrderNumber", &TTransFields::get_Level2OrderNumber);
  amount("Level2Tax", &TTransFields::get_Level2Tax);
  text("PinpadBlock", &TTransFields::get_PinpadBlock);
  text("TransactionReference", &TTransFields::get_TransactionReference);
  text("UniqueTransRef", &TTransFields::get_UniqueTransRef);
  text("Text", &TTransFields::get_Text);
  text("FileName", &TTransFields::get_FileName);
  int32_t reduction = 0;
  t.get_SignatureReduction(&reduction);
  SetAttribute(e, "SignatureReduction", std::to_string(reduction));
  text("FromDate", &TTransFields::get_FromDate);
  text("ToDate", &TTransFields::get_ToDate);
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
  pugi::xml_node added = old ? parent.insert_copy_before(devices, old) : parent.append_copy(devices);
  if (old) parent.remove_child(old);
  *Result = static_cast<bool>(added);
  return S_OK;
}

HRESULT TProxy::SendCommand(const std::string& Command, bool LoadSetup, std::string* Result) {
  Result->clear();
  if (isBusy_) {
    // No server start runs here, so nothing may pass while a command is under way.
    *Result = LocalErrorReply(kBusy);
    return S_OK;
  }
  isBusy_ = true;
  try {
    // Without the setup, a command that finds no request document built for it (the version and
    // connection tests) sends a bare one.
    if (LoadSetup) NewRequestFromSetup();
    if (!docRequest_.document_element()) docRequest_.load_string("<Document />");
    pugi::xml_node document = docRequest_.document_element();
    const std::string command = Command == "JustConnect" ? "LWVersion" : Command;
    SetAttribute(document, "Command", command);
    SetAttribute(document, "ProxyVersion", "ocx " + TLinkwell::ProxyVersionText());
    const std::string request = ElementText(document);
    Log(&ILog::writeLogRequest, request);

    TLinkwell& control = Control();
    int32_t basePort = 0;
    control.Communication().get_LWPort(&basePort);
    TVlxSocket socket;  // one per exchange
    socket.port = basePort + SessionNumber();
    *Result = socket.getRequest(request, timeoutMs_);
    Log(&ILog::writeLogReply, *Result);
  } catch (const std::exception& e) {
    Log(&ILog::writeLog, std::string("Exception: ") + e.what());
    *Result = LocalErrorReply(e.what());
  }
  // Every command starts from a fresh request document.
  docRequest_.reset();
  isBusy_ = false;
  return S_OK;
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
