// The runtime with a real in-process server: the tests' sample library (test_server/), copied
// into a temporary prefix, registered through its own DllRegisterServer, loaded with dlopen.
#include "platform/com/activation.h"

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/com/com.h"
#include "platform/com/services.h"
#include "platform/com/test_server/sample.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::com;
using testing_support::TempPrefix;

// Runs class activation against a real shared library: the fixture copies it into a temporary
// prefix and registers it there, and the tests create objects through the registry, call them and
// let them go. The table of loaded libraries, the error information and the creation hook belong
// to the whole process, so a test must leave none of them altered for the next. Objects have to be
// released before the library is freed, and the fixture ends each test by demanding that the
// library is gone.
constexpr const char* kClassKey = "CLSID\\{3C9302FF-D524-47E4-94C5-E2FBC905D1CC}";

using testing_support::ReadOnlyMachineHive;

// Whether the process has the library loaded now (without loading it).
bool isLoaded(const fs::path& library) {
  // RTLD_NOLOAD gives a handle just when the library is already loaded, but that handle counts as
  // a reference. Without the dlclose the question itself would keep the library loaded.
  void* h = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// The library's own DllCanUnloadNow, asked directly.
HRESULT canUnloadNow(const fs::path& library) {
  void* h = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  // Neither S_OK nor S_FALSE, so a library that is not loaded cannot pass for one that answered.
  if (!h) return E_UNEXPECTED;
  auto fn = reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
  HRESULT hr = fn ? fn() : E_UNEXPECTED;
  dlclose(h);
  return hr;
}

class InprocServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder with a blank, as "Program Files" has. A fresh copy per test, so each test
    // loads its own instance of the library.
    folder = prefix.host("C:\\Program Files\\Kel Sample");
    fs::create_directories(folder);
    library = folder / "libKelComSample.so";
    fs::copy_file(KEL_COM_TEST_SERVER, library);
    // The registry now names this copy of the library. A fatal failure here makes the test
    // framework skip the test body.
    ASSERT_EQ(registerServerLibrary(library), S_OK);
  }
  void TearDown() override {
    // Runs after the test body, when its local pointers have let go of their objects. A library
    // that still has one answers S_FALSE, stays loaded and fails the check below.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(isLoaded(library)) << "an object of the test is still alive";
  }

  // Returns an empty pointer after recording a failure. Fatal assertions need a function returning
  // void, so a caller that must not go on has to assert on the result itself.
  ComPtr<ISample> create(std::string_view name = kSampleProgId) {
    ComPtr<ISample> s;
    EXPECT_EQ(createInstance(name, s), S_OK) << name;
    return s;
  }

  TempPrefix prefix;
  fs::path folder, library;
};

// The complete export expected after registration. The prefixes c, k and t leave their bracket
// open, so that either "]" or a further key name can follow: k + "\\ProgID]" is the ProgID key of
// the class. The text is compared as a whole, so the order of keys counts, and both paths go in
// unescaped, which suits host paths without backslashes or quotes.
std::string classesHive(const std::string& library, const std::string& folder) {
  const std::string c = "[HKEY_LOCAL_MACHINE\\Software\\Classes";
  const std::string k = c + "\\CLSID\\{3C9302FF-D524-47E4-94C5-E2FBC905D1CC}";
  const std::string t = c + "\\TypeLib\\{89820C21-55BB-4E1A-B8D0-7FF6A1E5390E}";
  return "REGEDIT4\r\n\r\n"
         "[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n" +
         c + "]\r\n\r\n" + c + "\\CLSID]\r\n\r\n" + k + "]\r\n@=\"Sample Object\"\r\n\r\n" + k +
         "\\InprocServer32]\r\n@=\"" + library + "\"\r\n\"ThreadingModel\"=\"Apartment\"\r\n\r\n" +
         k + "\\ProgID]\r\n@=\"KelComSample.Sample.1\"\r\n\r\n" + k +
         "\\TypeLib]\r\n@=\"{89820C21-55BB-4E1A-B8D0-7FF6A1E5390E}\"\r\n\r\n" + k +
         "\\Version]\r\n@=\"1.0\"\r\n\r\n" + k +
         "\\VersionIndependentProgID]\r\n@=\"KelComSample.Sample\"\r\n\r\n" + c +
         "\\KelComSample.Sample]\r\n@=\"Sample Object\"\r\n\r\n" + c +
         "\\KelComSample.Sample\\CLSID]\r\n@=\"{3C9302FF-D524-47E4-94C5-E2FBC905D1CC}\"\r\n\r\n" +
         c + "\\KelComSample.Sample\\CurVer]\r\n@=\"KelComSample.Sample.1\"\r\n\r\n" + c +
         "\\KelComSample.Sample.1]\r\n@=\"Sample Object\"\r\n\r\n" + c +
         "\\KelComSample.Sample.1\\CLSID]\r\n@=\"{3C9302FF-D524-47E4-94C5-E2FBC905D1CC}\"\r\n\r\n" +
         c + "\\TypeLib]\r\n\r\n" + t + "]\r\n\r\n" + t +
         "\\1.0]\r\n@=\"KelComSample Library\"\r\n\r\n" + t + "\\1.0\\0]\r\n\r\n" + t +
         "\\1.0\\0\\win32]\r\n@=\"" + library + "\"\r\n\r\n" + t +
         "\\1.0\\FLAGS]\r\n@=\"0\"\r\n\r\n" + t + "\\1.0\\HELPDIR]\r\n@=\"" + folder + "\"\r\n\r\n";
}

TEST_F(InprocServer, RegistersExactlyTheStandardEntriesAndRemovesThem) {
  EXPECT_EQ(platform::regExportHive(HKEY_CLASSES_ROOT),
            classesHive(library.string(), folder.string()));
  // Registration opens the library with a handle of its own and closes it again, without entering
  // it in the table of loaded libraries.
  EXPECT_FALSE(isLoaded(library)) << "registering loads the library only for the call";

  EXPECT_EQ(unregisterServerLibrary(library), S_OK);
  const std::string c = "[HKEY_LOCAL_MACHINE\\Software\\Classes";
  // The shared parents CLSID and TypeLib stay behind, empty; the sample's own keys below them are
  // gone.
  EXPECT_EQ(platform::regExportHive(HKEY_CLASSES_ROOT),
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n" + c + "]\r\n\r\n" + c +
                "\\CLSID]\r\n\r\n" + c + "\\TypeLib]\r\n\r\n");
  EXPECT_EQ(unregisterServerLibrary(library), S_OK) << "keys already gone";
}

TEST_F(InprocServer, UnregisteringFailsWhenTheMachineHiveIsReadOnly) {
  const std::string before = platform::regExportHive(HKEY_CLASSES_ROOT);
  {
    // The hive is read-only for as long as this object lives, hence the inner block.
    ReadOnlyMachineHive readOnly;
    EXPECT_EQ(unregisterServerLibrary(library), E_ACCESSDENIED);
    EXPECT_EQ(registerServerLibrary(library), E_ACCESSDENIED);
  }
  // Neither refused call may leave half its work behind, so the export must be the same to the
  // byte.
  EXPECT_EQ(platform::regExportHive(HKEY_CLASSES_ROOT), before);
  EXPECT_EQ(unregisterServerLibrary(library), S_OK);
  {
    ReadOnlyMachineHive readOnly;
    // With its keys gone, unregistering has nothing to write and succeeds even here, while
    // registering still must write and is refused.
    EXPECT_EQ(unregisterServerLibrary(library), S_OK) << "nothing left to remove";
    EXPECT_EQ(registerServerLibrary(library), E_ACCESSDENIED);
  }
  EXPECT_FALSE(platform::regKeyExists(HKEY_CLASSES_ROOT, kClassKey));
}

TEST_F(InprocServer, CreatesByProgIdOrClassIdAndCallsThroughTheVtable) {
  // The same class three ways: the ProgID, the ProgID in other letter case, and the class id in
  // lower case. A name starting with "{" is parsed as a class id; the others are looked up in the
  // registry.
  for (const char* name :
       {kSampleProgId, "kelcomsample.sample", "{3c9302ff-d524-47e4-94c5-e2fbc905d1cc}"}) {
    ComPtr<ISample> s = create(name);
    ASSERT_TRUE(s) << name;
    std::string greeting;
    int32_t length = 0;
    EXPECT_EQ(s->Greet("Zo\u00EB", &greeting, &length), S_OK);
    EXPECT_EQ(greeting, "Hello, Zo\u00EB");
    // Counts UTF-8 bytes, not characters: 7 for "Hello, " and 4 for the name, whose last letter
    // takes two.
    EXPECT_EQ(length, 11);
  }
  ComPtr<ISample> a = create(), b = create();
  EXPECT_NE(identityOf(a.get()), identityOf(b.get())) << "one object per creation";
  // Changing one object must leave the other with its initial caption.
  a->put_Caption("first");
  std::string caption;
  b->get_Caption(&caption);
  EXPECT_EQ(caption, "Sample");

  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID("KELCOMSAMPLE.SAMPLE.1", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Sample);
  std::string progId;
  EXPECT_EQ(ProgIDFromCLSID(CLSID_Sample, &progId), S_OK);
  EXPECT_EQ(progId, kSampleProgId);
}

TEST_F(InprocServer, CallsByDispidThroughInvoke) {
  ComPtr<ISample> s = create();
  ComPtr<IDispatch> d = s.as<IDispatch>();
  ASSERT_TRUE(d);
  DISPID greet = 0, enabled = 0;
  ASSERT_EQ(d->GetIDsOfNames("gReEt", &greet), S_OK);
  ASSERT_EQ(d->GetIDsOfNames("ENABLED", &enabled), S_OK);
  EXPECT_EQ(greet, 1);
  // This lookup fails and was handed greet, so the call below uses the id 1 that was checked
  // before.
  EXPECT_EQ(d->GetIDsOfNames("Farewell", &greet), DISP_E_UNKNOWNNAME);

  Variant greeting, length;
  // Arguments stand in the order of the method's parameters. The greeting comes back through the
  // by-reference argument, while the last parameter of Greet, the length, becomes the result of
  // the call: 7 + 6 = 13.
  std::vector<Variant> args{Variant("Invoke"), Variant::byRef(&greeting)};
  EXPECT_EQ(d->Invoke(1, DISPATCH_METHOD, args, &length, nullptr, nullptr), S_OK);
  EXPECT_EQ(greeting, Variant("Hello, Invoke"));
  EXPECT_EQ(length, Variant(13));

  // Booleans cross as VARIANT_BOOL: -1 and 0.
  std::vector<Variant> put{Variant(0)};
  // The integer 0 is accepted for a boolean property and reads back as a boolean.
  EXPECT_EQ(d->Invoke(enabled, DISPATCH_PROPERTYPUT, put, nullptr, nullptr, nullptr), S_OK);
  Variant value;
  EXPECT_EQ(d->Invoke(enabled, DISPATCH_PROPERTYGET, {}, &value, nullptr, nullptr), S_OK);
  EXPECT_EQ(value, Variant(false));
  // Starts as true, so a getter that wrote nothing would be noticed. It reads through the vtable
  // what Invoke has set.
  bool flag = true;
  EXPECT_EQ(s->get_Enabled(&flag), S_OK);
  EXPECT_FALSE(flag);
  s->put_Enabled(true);
  EXPECT_EQ(d->Invoke(enabled, DISPATCH_PROPERTYGET, {}, &value, nullptr, nullptr), S_OK);
  int32_t asInteger = 0;
  EXPECT_EQ(value.toInt32(asInteger), S_OK);
  EXPECT_EQ(asInteger, -1);
  EXPECT_EQ(value.variantBool(), VARIANT_TRUE);
}

TEST_F(InprocServer, RefusesAnInterfaceTheClassDoesNotHave) {
  ComPtr<ISample> s = create();
  // A marker that is not null and is not followed: it shows that a refused QueryInterface clears
  // the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(s->QueryInterface(IConnectionPoint::iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ComPtr<ISample> none;
  // IClassFactory belongs to the class object, not to the objects it makes. Whatever was made on
  // the way must be released again, or the library could not go at the end of the test.
  EXPECT_EQ(CoCreateInstance(kSampleProgId, IClassFactory::iid, none.putVoid()), E_NOINTERFACE);
  EXPECT_FALSE(none);
}

TEST_F(InprocServer, ErrorInformationOfTheServerReachesTheCaller) {
  ComPtr<ISample> s = create();
  // Cleared first, so that what is read below can come from this call alone.
  ClearErrorInfo();
  EXPECT_EQ(s->Fail("Device not ready"), E_FAIL);
  auto info = GetErrorInfo();
  ASSERT_TRUE(info) << "set in the library's copy of the runtime, read in the program's";
  EXPECT_EQ(*info, (ErrorInfo{kSampleProgId, "Device not ready", ISample::iid}));

  ComPtr<IDispatch> d = s.as<IDispatch>();
  std::vector<Variant> args{Variant("Port busy")};
  ExcepInfo excep;
  // Through Invoke the method's own failure becomes DISP_E_EXCEPTION, and the real code moves into
  // scode together with source and description.
  EXPECT_EQ(invokeByName(*d, "fail", DISPATCH_METHOD, args, nullptr, &excep), DISP_E_EXCEPTION);
  EXPECT_EQ(excep.scode, E_FAIL);
  EXPECT_EQ(excep.source, kSampleProgId);
  EXPECT_EQ(excep.description, "Port busy");
}

TEST_F(InprocServer, EventsReachAnAdvisedSinkAndStopAfterUnadvise) {
  ComPtr<ISample> s = create();
  // Declared before the sink, which refers to it, so it is destroyed after the sink.
  std::vector<std::pair<DISPID, std::vector<Variant>>> heard;
  auto sink = makeObject<EventSink>(DIID_SampleEvents, [&](DISPID id, std::span<Variant> args) {
    // Copies the arguments, because a span merely refers to values owned by the caller.
    heard.emplace_back(id, std::vector<Variant>(args.begin(), args.end()));
  });
  DWORD cookie = 0;
  ASSERT_EQ(advise(s.get(), DIID_SampleEvents, sink.get(), &cookie), S_OK);
  s->put_Caption("signed");
  EXPECT_EQ(s->Raise(0), S_OK);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, DISPID_Changed);
  EXPECT_EQ(heard[0].second, (std::vector<Variant>{Variant(0), Variant("signed")}));

  EXPECT_EQ(unadvise(s.get(), DIID_SampleEvents, cookie), S_OK);
  // Raising an event with nobody listening still succeeds; the count below shows that the sink was
  // not called.
  EXPECT_EQ(s->Raise(1), S_OK);
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(InprocServer, UnloadsTheLibraryOnlyWhenNothingOfItLives) {
  ComPtr<ISample> s = create();
  ASSERT_TRUE(isLoaded(library));
  EXPECT_EQ(canUnloadNow(library), S_FALSE);
  CoFreeUnusedLibraries();
  ASSERT_TRUE(isLoaded(library));
  int32_t words = 0;
  // The call runs code inside the library, which shows that it is still mapped and working.
  EXPECT_EQ(s->CountWords("still here", &words), S_OK);
  EXPECT_EQ(words, 2);
  s.reset();
  // Being ready to unload is not being unloaded: the library stays until CoFreeUnusedLibraries
  // asks it.
  EXPECT_EQ(canUnloadNow(library), S_OK);

  // A locked server stays, without any object.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_Sample, IClassFactory::iid, factory.putVoid()), S_OK);
  EXPECT_EQ(factory->LockServer(true), S_OK);
  EXPECT_EQ(canUnloadNow(library), S_FALSE);
  CoFreeUnusedLibraries();
  EXPECT_TRUE(isLoaded(library));
  // Unlock and release come before the unloading below, since a call through the factory
  // afterwards would run code that is no longer there.
  EXPECT_EQ(factory->LockServer(false), S_OK);
  factory.reset();

  CoFreeUnusedLibraries();
  EXPECT_FALSE(isLoaded(library));
  // Created again, it is loaded again.
  s = create();
  // Unloading removed the library from the table, so this creation looked up its path and loaded
  // it afresh.
  EXPECT_TRUE(isLoaded(library));
  s.reset();
}

TEST_F(InprocServer, AnUnloadOnAnotherThreadCannotComeBetweenTheFactoryAndTheObject) {
  // Between fetching the factory and making the object, another thread frees unused libraries.
  platform::com::detail::setCreateInstanceHookForTest(
      [] { std::thread([] { CoFreeUnusedLibraries(); }).join(); });
  // The hook runs once the factory is fetched and its server locked. The table's mutex is free by
  // then, so the other thread can go through the libraries, and join makes sure it has finished
  // before the object is made. The locked server answers S_FALSE and stays.
  ComPtr<ISample> s = create();
  // Taken out before the assertion, which may leave the test: the hook is process-wide and would
  // otherwise run in later tests.
  platform::com::detail::setCreateInstanceHookForTest(nullptr);
  ASSERT_TRUE(s);
  EXPECT_TRUE(isLoaded(library));
  int32_t words = 0;
  EXPECT_EQ(s->CountWords("made whole", &words), S_OK);
  EXPECT_EQ(words, 2);
  // The lock was given back: once the object goes, the library can go.
  s.reset();
  EXPECT_EQ(canUnloadNow(library), S_OK);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(isLoaded(library));
}

TEST_F(InprocServer, ASecondProcessCreatesTheClassFromTheSameRegistry) {
  fs::create_directories(prefix.host("C:\\KEL"));
  // The link has no ".exe", yet the command below names it with one, so the launcher must find the
  // program without that ending.
  fs::create_symlink(KEL_COM_CLIENT, prefix.host("C:\\KEL\\ComClient"));
  EXPECT_EQ(platform::runProcess(std::string("C:\\KEL\\ComClient.exe ") + kSampleProgId), 0);
  // The client has to report failure for an unknown class; otherwise the 0 above would prove
  // little.
  EXPECT_NE(platform::runProcess("C:\\KEL\\ComClient.exe Unknown.Class"), 0);
}

// The path of a library that is no COM server.
std::string plainLibrary() {
  // Asks for a system library by bare name and takes its full path from the loader, as an
  // InprocServer32 value must be absolute.
  void* h = dlopen("libm.so.6", RTLD_NOW);
  if (!h) return {};
  link_map* map = nullptr;
  std::string path;
  // The name belongs to the loader, so it is copied before the handle is closed. An empty result
  // means that no path was found.
  if (dlinfo(h, RTLD_DI_LINKMAP, &map) == 0 && map) path = map->l_name;
  dlclose(h);
  return path;
}

TEST_F(InprocServer, ExplainsWhyAClassCannotBeCreated) {
  const std::string server = kClassKey + std::string("\\InprocServer32");
  const std::string unknownKey = "CLSID\\{0AE52AAC-EC94-4B24-BFD6-03E7B5F00392}\\InprocServer32";
  prefix.writeFile("C:\\Program Files\\Kel Sample\\notes.txt", "not a library");
  const std::string plain = plainLibrary();
  ASSERT_FALSE(plain.empty());
  // The rows run in order on one registry and what they write stays. The unregistered class id
  // must therefore come before the rows that write its key, and each row using the sample's own
  // key replaces the path set by the row before.
  struct Case {
    const char* what;
    std::string key, value;  // the InprocServer32 value written first (none when key empty)
    std::string name;        // what is created
    HRESULT hr;
  } cases[] = {
      {"unknown ProgID", "", "", "Nobody.Here", CO_E_CLASSSTRING},
      {"ProgID reaching into other keys", "", "", kClassKey, CO_E_CLASSSTRING},
      {"empty name", "", "", "", CO_E_CLASSSTRING},
      {"malformed class id", "", "", "{3C9302FF-D524}", CO_E_CLASSSTRING},
      {"unregistered class id", "", "", "{0AE52AAC-EC94-4B24-BFD6-03E7B5F00392}",
       REGDB_E_CLASSNOTREG},
      {"empty server path", unknownKey, "", "{0AE52AAC-EC94-4B24-BFD6-03E7B5F00392}",
       REGDB_E_CLASSNOTREG},
      {"class the library does not serve", unknownKey, library.string(),
       "{0AE52AAC-EC94-4B24-BFD6-03E7B5F00392}", CLASS_E_CLASSNOTAVAILABLE},
      {"relative path", server, "libKelComSample.so", kSampleProgId, CO_E_DLLNOTFOUND},
      {"missing file", server, (folder / "gone.so").string(), kSampleProgId, CO_E_DLLNOTFOUND},
      {"no library", server, (folder / "notes.txt").string(), kSampleProgId, CO_E_DLLNOTFOUND},
      {"library without the export", server, plain, kSampleProgId, CO_E_ERRORINDLL},
      {"Windows path", server, "C:\\Program Files\\Kel Sample\\libKelComSample.so", kSampleProgId,
       S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.key.empty()) {
      // The empty value name is the key's default value, the one activation reads.
      ASSERT_EQ(platform::regWriteString(HKEY_CLASSES_ROOT, c.key, "", c.value), ERROR_SUCCESS);
    }
    // Otherwise the text left by an earlier row could satisfy the check for a reason below.
    ClearErrorInfo();
    ComPtr<IUnknown> obj;
    EXPECT_EQ(CoCreateInstance(c.name, IUnknown::iid, obj.putVoid()), c.hr);
    EXPECT_EQ(obj != nullptr, c.hr == S_OK);
    // For these two codes the runtime itself sets a text saying what was wrong with the library or
    // its path.
    if (c.hr == CO_E_DLLNOTFOUND || c.hr == CO_E_ERRORINDLL) {
      auto info = GetErrorInfo();
      ASSERT_TRUE(info);
      EXPECT_FALSE(info->description.empty());
    }
  }
}

TEST_F(InprocServer, AnUnreadableRegistryIsNotAMissingClass) {
  // Replaces the machine hive with text that does not parse. The lookup must tell this from a
  // missing key, or a damaged registry would look like a class that was never registered.
  fs::path hive = prefix.root() / "system.reg";
  fs::remove(hive);
  { std::ofstream(hive) << "this is no registry\n"; }
  ComPtr<IUnknown> obj;
  EXPECT_EQ(CoCreateInstance(kSampleProgId, IUnknown::iid, obj.putVoid()), REGDB_E_READREGDB);
  // A class id skips the ProgID lookup, so this reaches the unreadable registry at a different
  // step from the call above.
  EXPECT_EQ(CoCreateInstance(CLSID_Sample, IUnknown::iid, obj.putVoid()), REGDB_E_READREGDB);
  std::string progId;
  EXPECT_EQ(ProgIDFromCLSID(CLSID_Sample, &progId), REGDB_E_READREGDB);
}

// Does without the fixture, so the prefix holds no registration of the sample and the two exports
// can be compared.
TEST(Activation, RegisteringALibraryThatIsNoServerFails) {
  TempPrefix prefix;
  const std::string before = platform::regExportHive(HKEY_CLASSES_ROOT);
  EXPECT_EQ(platform::com::registerServerLibrary(prefix.root() / "nothing.so"), CO_E_DLLNOTFOUND);
  // This library does load but lacks DllRegisterServer, hence a different code from the missing
  // file above.
  EXPECT_EQ(platform::com::registerServerLibrary(plainLibrary()), CO_E_ERRORINDLL);
  EXPECT_EQ(platform::regExportHive(HKEY_CLASSES_ROOT), before);
}

}  // namespace
