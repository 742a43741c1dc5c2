// The platform's regsvr32 program, run as a user runs it, over the tests' sample server.
#include "platform/com/regsvr.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "platform/com/com.h"
#include "platform/com/test_server/sample.h"
#include "platform/registry.h"
#include "testing/programs.h"
#include "testing/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::com;

constexpr const char* kLibrary = "C:\\Program Files\\Kel Sample\\libKelComSample.so";

class RegSvr32 : public ::testing::Test {
 protected:
  void SetUp() override {
    host = prefix.host(kLibrary);
    fs::create_directories(host.parent_path());
    fs::copy_file(KEL_COM_TEST_SERVER, host);
  }
  int run(const std::vector<std::string>& arguments,
          const std::map<std::string, std::string>& env = {}) {
    out.clear();
    err.clear();
    return testing_support::runProgram(KEL_REGSVR32, arguments, prefix, env, 60000, &err, &out);
  }
  static HRESULT create() {
    ComPtr<ISample> s;
    return createInstance(kSampleProgId, s);
  }

  testing_support::TempPrefix prefix;
  fs::path host;
  std::string out, err;
};

TEST_F(RegSvr32, RegistersAndUnregistersALibraryInThePrefix) {
  ASSERT_EQ(run({kLibrary}), kRegSvrOk) << err;
  EXPECT_EQ(out, std::string("DllRegisterServer in ") + kLibrary + " succeeded.\n");
  EXPECT_EQ(create(), S_OK);
  // The registry holds the library's host path, so it loads whatever the working folder.
  EXPECT_EQ(
      platform::regReadString(HKEY_CLASSES_ROOT,
                              "CLSID\\{3C9302FF-D524-47E4-94C5-E2FBC905D1CC}\\InprocServer32", ""),
      host.string());
  CoFreeUnusedLibraries();

  ASSERT_EQ(run({"/u", host.string()}), kRegSvrOk) << err;
  EXPECT_EQ(out, "DllUnregisterServer in " + host.string() + " succeeded.\n");
  EXPECT_EQ(create(), CO_E_CLASSSTRING);  // its ProgID is gone

  // Silent: nothing on success; the flags in either form and any case.
  ASSERT_EQ(run({"-S", kLibrary}), kRegSvrOk) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(create(), S_OK);
  CoFreeUnusedLibraries();
}

TEST_F(RegSvr32, EachFailureHasItsExitStatusAndItsReason) {
  // A loaded library that is no server: the C library this test runs on (found through a
  // function of its own that no sanitizer's runtime stands in for).
  Dl_info info{};
  ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&::gnu_get_libc_version), &info) && info.dli_fname);
  struct Case {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> env;
    int status;
    std::string says;
  } cases[] = {
      {{"C:\\nowhere\\libX.so"},
       {},
       kRegSvrLoadFailed,
       "The module \"C:\\nowhere\\libX.so\" failed to load."},
      {{info.dli_fname},
       {},
       kRegSvrNoEntryPoint,
       "was loaded but the entry-point DllRegisterServer was not found."},
      {{"/u", info.dli_fname}, {}, kRegSvrNoEntryPoint, "entry-point DllUnregisterServer"},
      // The machine hive refuses the class keys.
      {{kLibrary},
       {{"KEL_HKLM_READONLY", "1"}},
       kRegSvrCallFailed,
       "was loaded but the call to DllRegisterServer failed with error code 0x80070005."},
      {{"/x", kLibrary}, {}, kRegSvrBadArguments, "Unrecognized flag: /x"},
      {{"--force", kLibrary}, {}, kRegSvrBadArguments, "Unrecognized flag: --force"},
      {{}, {}, kRegSvrBadArguments, "usage: regsvr32"},
      {{"/s"}, {}, kRegSvrBadArguments, "No library was named."},
      // The first failure decides; the others are still tried.
      {{"C:\\nowhere\\libX.so", kLibrary}, {}, kRegSvrLoadFailed, "failed to load"},
  };
  for (const auto& c : cases) {
    const std::string what = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(run(c.arguments, c.env), c.status) << what << ": " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << what << ": " << err;
    // Even /s reports a failure.
    if (c.status != kRegSvrBadArguments) {
      std::vector<std::string> silent{"/s"};
      silent.insert(silent.end(), c.arguments.begin(), c.arguments.end());
      EXPECT_EQ(run(silent, c.env), c.status) << what;
      EXPECT_NE(err.find(c.says), std::string::npos) << what << ": " << err;
    }
  }
  EXPECT_EQ(run({"/?"}), kRegSvrOk);
  EXPECT_NE(out.find("usage: regsvr32 [/u] [/s] library..."), std::string::npos) << out;
}

// The same entry in-process, with its streams.
TEST_F(RegSvr32, TheEntryWritesSuccessToOutputAndFailuresToErrors) {
  std::ostringstream o, e;
  EXPECT_EQ(regsvr32Main({kLibrary}, o, e), kRegSvrOk);
  EXPECT_EQ(o.str(), std::string("DllRegisterServer in ") + kLibrary + " succeeded.\n");
  EXPECT_EQ(e.str(), "");
}

}  // namespace
