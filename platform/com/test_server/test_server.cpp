// The tests' in-process server: the class Sample with its dual interface ISample, its
// connection point for SampleEvents, its registration and the four exports.
#include <sstream>

#include "platform/com/com.h"
#include "platform/com/test_server/sample.h"

using namespace platform::com;

namespace {

// Declared ahead because Sample's base takes the function's address as a template argument.
const DispatchTable<ISample>& sampleTable();

// Vtable callers reach the overrides directly, and calls by name reach the same ones through
// sampleTable().
class Sample final
    : public ComObject<Sample, DispatchImpl<ISample, &sampleTable>, IConnectionPointContainer> {
 public:
  // The length counts UTF-8 bytes, not characters: "second process" gives 7 + 14 = 21.
  HRESULT Greet(const std::string& name, std::string* greeting, int32_t* length) override {
    *greeting = "Hello, " + name;
    *length = static_cast<int32_t>(greeting->size());
    return S_OK;
  }
  // Words are runs of characters between white space, so "one two three" gives 3 and an empty or
  // blank text gives 0.
  HRESULT CountWords(const std::string& text, int32_t* count) override {
    std::istringstream in(text);
    std::string word;
    *count = 0;
    while (in >> word) ++*count;
    return S_OK;
  }
  HRESULT get_Caption(std::string* value) override {
    *value = caption_;
    return S_OK;
  }
  HRESULT put_Caption(const std::string& value) override {
    caption_ = value;
    return S_OK;
  }
  HRESULT get_Enabled(bool* value) override {
    *value = enabled_;
    return S_OK;
  }
  HRESULT put_Enabled(bool value) override {
    enabled_ = value;
    return S_OK;
  }
  HRESULT Fail(const std::string& description) override {
    return reportError(E_FAIL, kSampleProgId, description, ISample::iid);
  }
  // The argument order is that of the event, code and then caption, with the caption as it stands
  // at the time of the call.
  HRESULT Raise(int32_t code) override {
    events_.fire(DISPID_Changed, {Variant(code), Variant(caption_)});
    return S_OK;
  }

  // The list holds the one event source of this class; a further event interface would need its
  // connection point added here.
  HRESULT FindConnectionPoint(const IID& id, IConnectionPoint** out) override {
    return ConnectionPoint::find({&events_}, id, out);
  }

 private:
  std::string caption_ = "Sample";
  bool enabled_ = true;
  // Bases are constructed before members, so unknown() can already be called here.
  ConnectionPoint events_{*unknown(), DIID_SampleEvents};
};

// A property's get and put share one DISPID, as Caption does with 3. Count is an out parameter and
// not the return value, so a caller by name passes a by-reference Variant for it, while Greet's
// Length comes back as the result. The numbers must agree with those noted in sample.h.
const DispatchTable<ISample>& sampleTable() {
  static const DispatchTable<ISample> table{
      method("Greet", 1, &ISample::Greet, {in("Name"), out("Greeting"), retVal("Length")}),
      method("CountWords", 2, &ISample::CountWords, {in("Text"), out("Count")}),
      propGet("Caption", 3, &ISample::get_Caption),
      propPut("Caption", 3, &ISample::put_Caption),
      propGet("Enabled", 4, &ISample::get_Enabled),
      propPut("Enabled", 4, &ISample::put_Enabled),
      method("Fail", 5, &ISample::Fail, {in("Description")}),
      method("Raise", 6, &ISample::Raise, {in("Code")}),
  };
  return table;
}

// At namespace scope, so the address kept in the declaration stays valid while the library is
// loaded.
ClassFactory<Sample> g_sampleFactory;

const ServerDeclaration& server() {
  static const ServerDeclaration declaration{
      .classes = {{.registration = {.clsid = CLSID_Sample,
                                    .description = "Sample Object",
                                    .progId = kSampleProgId,
                                    .versionIndependentProgId = "KelComSample.Sample",
                                    .typeLib = LIBID_KelComSample,
                                    .version = "1.0"},
                   .factory = &g_sampleFactory}},
      .typeLib = TypeLibRegistration{LIBID_KelComSample, "1.0", "KelComSample Library"},
  };
  return declaration;
}

}  // namespace

KEL_COM_SERVER_EXPORTS(server())
