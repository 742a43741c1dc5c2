/*
 * Lets tests run a real control with nothing on the other end. The proxy keeps one request
 * document between calls: TransFieldsToXml starts it, the other writers add to it, and SendCommand
 * stamps the command on it, records its text and hands out the next reply. The order of calls
 * therefore decides what a recorded request contains.
 */
#pragma once
// Test doubles around a real control: a command cycle that records the
// operations it is asked to run, and a proxy that builds its request documents
// with the control's own writers, records every request it would send and
// answers with scripted replies.
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/control/linkwell.h"

namespace paymentcontrol::testing_doubles {

// Writes to a log owned by the test, which must outlive this object. Since all calls share one
// log, a test can check their order as well as their arguments.
class RecordingCycle : public CommandCycle {
 public:
  explicit RecordingCycle(std::vector<std::string>& log) : log_(log) {}
  bool RunCommand(const std::string& operation) override {
    log_.push_back(operation);
    return true;
  }
  std::string Setup(const std::string& params) override {
    // Setup and SetDevices log their argument behind a prefix, so Setup("abc") is logged as
    // "Setup:abc".
    log_.push_back("Setup:" + params);
    return "<Document/>";
  }
  std::string SetDevices(const std::string& param1) override {
    log_.push_back("SetDevices:" + param1);
    return "devices";
  }
  std::string Version() override {
    // The logged name is "LWVersion", not the method's own name.
    log_.push_back("LWVersion");
    return "9.9.9.9";
  }

 private:
  std::vector<std::string>& log_;
};

// Holds a plain reference to the control without counting it, so the control must outlive the
// proxy.
class FakeProxy final : public platform::com::ComObject<FakeProxy, IProxy> {
 public:
  explicit FakeProxy(TLinkwell& control) : control_(control) {}

  std::vector<std::string> requests;  // the request documents sent, as XML texts
  std::vector<std::string> commands;
  std::deque<std::string> replies;  // answered in order; the empty reply when none is left

  // Calls by name or dispatch number are refused, so tests have to use the interface's methods
  // directly.
  HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, uint16_t, std::span<platform::com::Variant>, platform::com::Variant*,
                 platform::com::ExcepInfo*, uint32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT get_LWPort(int32_t* Value) override {
    *Value = 0;
    return S_OK;
  }
  HRESULT put_LWPort(int32_t) override { return S_OK; }
  HRESULT LoadSetup(const std::string& XmlParams, bool* Result) override {
    // Kept only so that a test can read it back through Setup().
    setup_ = XmlParams;
    *Result = true;
    return S_OK;
  }
  HRESULT TransFieldsToXml(const std::string& Trans) override {
    return platform::com::guarded("FakeProxy", IProxy::iid, [&] {
      NewRequest();
      pugi::xml_node trans = control_.Trans().setTransFields(request_.document_element(), Trans);
      // These two come from the customer object, not from the transaction fields, so the writer's
      // own output lacks them.
      SetAttribute(trans, "CustomerRef", control_.CustomerObject().CustomerRef());
      SetAttribute(trans, "PaymentID", control_.CustomerObject().PaymentID());
      return S_OK;
    });
  }
  HRESULT CustomerFieldsToXml() override {
    return platform::com::guarded("FakeProxy", IProxy::iid, [&] {
      // Adds to the current document and starts none, so it belongs after TransFieldsToXml. Called
      // the other way round, its element would be thrown away by the new request.
      control_.CustomerObject().OwnCustomerFields()->writeRequest(request_.document_element());
      return S_OK;
    });
  }
  HRESULT SendCommand(const std::string& Command, bool LoadSetup, std::string* Result) override {
    // With LoadSetup false, the elements the writers have built are sent. With true, they are
    // dropped and a bare Document goes out. The document stays after sending, so a second call
    // with false sends the same elements under the new command.
    if (LoadSetup || !request_.document_element()) NewRequest();
    SetAttribute(request_.document_element(), "Command", Command);
    std::ostringstream out;
    request_.document_element().print(out, "", pugi::format_raw);
    requests.push_back(out.str());
    commands.push_back(Command);
    *Result = replies.empty() ? std::string() : replies.front();
    if (!replies.empty()) replies.pop_front();
    return S_OK;
  }
  HRESULT SetDocRequest(const std::string&) override { return S_OK; }
  HRESULT setField(const std::string&, const platform::com::Variant&) override { return S_OK; }
  HRESULT LoadDevices(const std::string&, bool* Result) override {
    *Result = true;
    return S_OK;
  }
  HRESULT FSATransFieldsToXML(const std::string& Trans) override {
    // Must come first because it starts a new document, which would discard the FSA and form
    // elements if they were already there.
    HRESULT hr = TransFieldsToXml(Trans);
    if (FAILED(hr)) return hr;
    control_.FSA().setFSATransFields(request_.document_element(), Trans);
    control_.Form().setFormFields(request_.document_element(), Trans);
    return S_OK;
  }

  pugi::xml_node Request() { return request_.document_element(); }
  const std::string& Setup() const { return setup_; }

 private:
  void NewRequest() {
    // Frees the old nodes, so a node taken earlier from Request() must not be used after this.
    request_.reset();
    request_.append_child("Document");
  }

  TLinkwell& control_;
  pugi::xml_document request_;
  std::string setup_;
};

// The request element as text (attributes in their order, no formatting).
inline std::string XmlText(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

}  // namespace paymentcontrol::testing_doubles
