/*
 * Carries a control's operations over its proxy and turns the reply into the control's results.
 * Transaction commands build their request from the field objects and clear them afterwards, while
 * setup, device and version calls pass XML or a bare command and leave those fields alone.
 * Failures travel as exceptions: RunCommand and Setup catch them and store the text as the result
 * message, but SetDevices lets them reach its caller, as does Version until it has a reply.
 */
#include "paymentcontrol/exchange/command_cycle.h"

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/exchange/proxy.h"
#include "platform/text.h"

namespace paymentcontrol {
namespace {

// Turns a failed HRESULT into an exception, so a failing step skips the rest: "The exchange"
// becomes the message "The exchange failed".
void Check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw ControlError(std::string(what) + " failed");
}

}  // namespace

ComPtr<IProxy> ExchangeCommandCycle::Proxy() {
  ComPtr<IProxy> proxy;
  if (FAILED(control_.get_Proxy(&proxy)) || !proxy) throw ControlError(kNoServerLink);
  return proxy;
}

bool ExchangeCommandCycle::RunCommand(const std::string& operation) {
  bool result = false;
  try {
    // Cleared before the request is built, so no earlier result survives a failure, and a report
    // name set beforehand goes out empty.
    control_.Results().Clear();
    control_.Reports().Clear();
    ComPtr<IProxy> proxy = Proxy();
    Check(proxy->FSATransFieldsToXML(operation), "Building the request");
    std::string reply;
    Check(proxy->SendCommand(operation, false, &reply), "The exchange");
    control_.ReadReply(operation, reply);
    result = control_.Results().Status();
  } catch (const std::exception& e) {
    // Both ways out clear the command's fields, so card data does not outlive a failed exchange.
    control_.ClearAfterCommand(operation);
    control_.Results().SetStatus(false, e.what());
    return false;
  }
  control_.ClearAfterCommand(operation);
  return result;
}

std::string ExchangeCommandCycle::Setup(const std::string& params) {
  try {
    ComPtr<IProxy> proxy = Proxy();
    // This default goes out when params is blank, cannot be parsed or has another root. A Devices
    // root is wrapped: <Devices/> is sent as <Document><Devices/></Document>.
    std::string request = "<Document />";
    if (!platform::trimmed(params, platform::Blanks::kWhiteSpace).empty()) {
      pugi::xml_document doc;
      if (doc.load_string(params.c_str())) {
        std::string root = doc.document_element().name();
        if (root == "Document")
          request = params;
        else if (root == "Devices")
          request = "<Document>" + params + "</Document>";
      }
    }
    Check(proxy->SetDocRequest(request), "SetDocRequest");
    std::string reply;
    Check(proxy->SendCommand("Setup", false, &reply), "The exchange");
    // Success comes from the reply's own status, not from the presence of a Document element.
    pugi::xml_document answer;
    LoadXml(answer, reply);
    pugi::xml_node root = answer.document_element();
    pugi::xml_node results = FindNodeByName(root, "Results");
    pugi::xml_node status = results ? results : root;
    // A missing ResultStatus counts as failure. Success also needs a Document root, because the
    // whole reply is then returned as the new setup; otherwise the caller gets its own params
    // back.
    const bool ok = GetAttributeBool(status, "ResultStatus", false);
    if (ok && std::string(root.name()) == "Document") {
      control_.Results().SetStatus(true, GetAttributeDef(status, "ResultMessage", ""));
      return reply;
    }
    control_.Results().SetStatus(false, reply.empty()
                                            ? "Blank Response From LWServer"
                                            : GetAttributeDef(status, "ResultMessage", ""));
    return params;
  } catch (const std::exception& e) {
    control_.Results().SetStatus(false, e.what());
    return params;
  }
}

std::string ExchangeCommandCycle::SetDevices(const std::string& param1) {
  ComPtr<IProxy> proxy = Proxy();
  Check(proxy->SetDocRequest(param1.empty() ? "<Document/>" : param1), "SetDocRequest");
  std::string reply;
  Check(proxy->SendCommand("SetDevices", false, &reply), "The exchange");
  return reply;
}

std::string ExchangeCommandCycle::Version() {
  ComPtr<IProxy> proxy = Proxy();
  std::string reply;
  Check(proxy->SendCommand("LWVersion", false, &reply), "The exchange");
  // From here on an exception's text is returned in place of the version.
  try {
    pugi::xml_document doc;
    LoadXml(doc, reply);
    return GetAttributeDef(doc.document_element(), "LWVersion", "");
  } catch (const std::exception& e) {
    return e.what();
  }
}

LinkwellParts ExchangeLinkwellParts() {
  LinkwellParts parts;
  // The cycle keeps a reference to the control, so it must not outlive it.
  parts.makeCommandCycle = [](TLinkwell& control) {
    return std::make_unique<ExchangeCommandCycle>(control);
  };
  parts.makeProxy = [](const OwnerLinkRef& link) -> ComPtr<IProxy> {
    return platform::com::makeObject<TProxy>(link);
  };
  return parts;
}

}  // namespace paymentcontrol
