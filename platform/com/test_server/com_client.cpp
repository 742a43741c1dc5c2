// A second process for the COM tests: creates the sample class by the ProgID in its argument
// (from the registry of the prefix in $KEL_PREFIX), calls it through its vtable and by name,
// takes the error information of a failing member, releases it and frees the library. Exit
// code 0 when everything answered as expected; otherwise the number of the step that did not,
// with a line on stderr.
#include <cstdio>
#include <string>

#include "platform/com/com.h"
#include "platform/com/test_server/sample.h"

using namespace platform::com;

namespace {

int fail(int step, const std::string& what) {
  std::fprintf(stderr, "com_client step %d: %s\n", step, what.c_str());
  return step;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail(1, "usage: com_client <ProgID>");
  {
    ComPtr<ISample> sample;
    if (HRESULT hr = createInstance(argv[1], sample); FAILED(hr))
      return fail(2, "create: " + hresultHex(hr) + " " + hresultText(hr));

    std::string greeting;
    int32_t length = 0;
    if (FAILED(sample->Greet("second process", &greeting, &length)) ||
        greeting != "Hello, second process" || length != 21)
      return fail(3, "Greet through the vtable gave \"" + greeting + "\"");

    ComPtr<IDispatch> dispatch = sample.as<IDispatch>();
    if (!dispatch) return fail(4, "no IDispatch");
    Variant words;
    Variant args[] = {Variant("one two three"), Variant::byRef(&words)};
    if (HRESULT hr = invokeByName(*dispatch, "COUNTWORDS", DISPATCH_METHOD, args, nullptr);
        FAILED(hr) || words != Variant(3))
      return fail(5, "CountWords by name: " + hresultHex(hr) + " " + words.debugText());

    if (sample->Fail("failed in the server") != E_FAIL) return fail(6, "Fail did not fail");
    auto info = GetErrorInfo();
    if (!info || info->description != "failed in the server" || info->source != kSampleProgId)
      return fail(7, "error information did not reach the caller");
  }
  CoFreeUnusedLibraries();
  return 0;
}
