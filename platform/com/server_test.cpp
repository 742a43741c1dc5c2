/*
 * Checks how class and type library declarations become registry entries, how those are written
 * and removed, and how a declared class is handed out and counted. The first test only compares
 * computed lists. The next three each construct a TempPrefix before the first registry call, then
 * write through the server helpers and read back through the platform's registry functions. The
 * last follows the module count while objects are made, refused and released and the server is
 * locked and unlocked.
 */
#include "platform/com/server.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/com/dispatch.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"

namespace {

using namespace platform::com;
using testing_support::TempPrefix;

constexpr CLSID kControl = makeGuid("{9A36ABD5-8EAF-4EC9-AA4E-04E631B399C1}");
constexpr GUID kLib = makeGuid("{33DDE9A4-E91D-419D-9497-3D4CE75B35DC}");

// HKEY_LOCAL_MACHINE refuses changes while this lives, in every copy of the registry code
// (an in-process server carries its own), as for a user without administrator rights.
using testing_support::ReadOnlyMachineHive;

TEST(ServerRegistration, DescribesAControlAndAClassWithoutProgId) {
  ClassRegistration control{.clsid = kControl,
                            .description = "Linkwell Control",
                            .progId = "Veltrix32.Linkwell",
                            .typeLib = kLib,
                            .version = "2.1",
                            .control = true,
                            .miscStatus = 0x12402};
  const std::string key = "CLSID\\{9A36ABD5-8EAF-4EC9-AA4E-04E631B399C1}";
  // Vectors compare element by element, so the order of the entries is checked too. miscStatus
  // appears in decimal: 0x12402 is 65536 + 8192 + 1024 + 2 = 74754. A nullopt entry stands for a
  // key without a value, which is not the same as an empty string.
  EXPECT_EQ(classEntries(control, "/opt/kel/libVeltrix32.so"),
            (std::vector<RegistryEntry>{
                {key, "", "Linkwell Control"},
                {key + "\\InprocServer32", "", "/opt/kel/libVeltrix32.so"},
                {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
                {key + "\\ProgID", "", "Veltrix32.Linkwell"},
                {key + "\\TypeLib", "", "{33DDE9A4-E91D-419D-9497-3D4CE75B35DC}"},
                {key + "\\Version", "", "2.1"},
                {key + "\\Control", "", std::nullopt},
                {key + "\\Programmable", "", std::nullopt},
                {key + "\\MiscStatus", "", "74754"},
                {"Veltrix32.Linkwell", "", "Linkwell Control"},
                {"Veltrix32.Linkwell\\CLSID", "", "{9A36ABD5-8EAF-4EC9-AA4E-04E631B399C1}"},
            }));
  // Only the top key of each tree is listed, because removing a key takes its subkeys along.
  EXPECT_EQ(classKeys(control), (std::vector<std::string>{key, "Veltrix32.Linkwell"}));

  // Fields left out yield no entries at all, while the empty description is still written as an
  // empty default value.
  ClassRegistration plain{.clsid = kControl, .description = "", .threadingModel = "Both"};
  EXPECT_EQ(classEntries(plain, "/x.so"),
            (std::vector<RegistryEntry>{{key, "", ""},
                                        {key + "\\InprocServer32", "", "/x.so"},
                                        {key + "\\InprocServer32", "ThreadingModel", "Both"}}));
  EXPECT_EQ(classKeys(plain), (std::vector<std::string>{key}));
}

TEST(ServerRegistration, WritesEntriesAndKeysAlone) {
  TempPrefix prefix;
  // The subkey is listed before its parent, so entries may come in either order.
  std::vector<RegistryEntry> entries{
      {"A.B\\Control", "", std::nullopt}, {"A.B", "", "Text"}, {"A.B\\CLSID", "Named", "v"}};
  EXPECT_EQ(writeEntries(entries), S_OK);
  EXPECT_TRUE(platform::regKeyExists(HKEY_CLASSES_ROOT, "A.B\\Control"));
  // The key was created but holds no value, not even an unnamed one.
  EXPECT_EQ(platform::regValueNames(HKEY_CLASSES_ROOT, "A.B\\Control"), std::vector<std::string>{});
  EXPECT_EQ(platform::regReadString(HKEY_CLASSES_ROOT, "A.B", ""), "Text");
  EXPECT_EQ(platform::regReadString(HKEY_CLASSES_ROOT, "A.B\\CLSID", "Named"), "v");

  // Constructed after the successful writes, so it refuses only what follows. The refusal must
  // also reach writes made through HKEY_CLASSES_ROOT.
  ReadOnlyMachineHive readOnly;
  std::vector<RegistryEntry> more{{"C.D", "", "x"}};
  EXPECT_EQ(writeEntries(more), E_ACCESSDENIED);
  EXPECT_FALSE(platform::regKeyExists(HKEY_CLASSES_ROOT, "C.D"));
}

TEST(ServerRegistration, RemovingSucceedsForKeysAlreadyGoneAndFailsWhenRefused) {
  TempPrefix prefix;
  ASSERT_EQ(platform::regWriteString(HKEY_CLASSES_ROOT, "Here\\Sub", "", "x"), ERROR_SUCCESS);
  // One existing key between two absent ones, so an absent key must neither stop the loop nor turn
  // the result into an error.
  std::vector<std::string> keys{"Gone", "Here", "Also\\Gone"};
  {
    // The inner scope ends the refusal, so that the same list can be removed below.
    ReadOnlyMachineHive readOnly;
    EXPECT_EQ(removeKeys(keys), E_ACCESSDENIED);
    EXPECT_TRUE(platform::regKeyExists(HKEY_CLASSES_ROOT, "Here\\Sub"));
    std::vector<std::string> missing{"Gone"};
    EXPECT_EQ(removeKeys(missing), S_OK) << "nothing to remove is no change";
  }
  EXPECT_EQ(removeKeys(keys), S_OK);
  // The subkey "Sub" did not keep its parent alive: the whole tree went.
  EXPECT_FALSE(platform::regKeyExists(HKEY_CLASSES_ROOT, "Here"));
  EXPECT_EQ(removeKeys(keys), S_OK);
}

TEST(ServerRegistration, RemovingATypeLibraryVersionKeepsTheOthers) {
  TempPrefix prefix;
  // Both versions share the library id, so their entries lie under one TypeLib key.
  TypeLibRegistration v1{kLib, "1.0", "Library"}, v2{kLib, "2.1", "Library"};
  EXPECT_EQ(writeEntries(typeLibEntries(v1, "/opt/kel/lib one.so")), S_OK);
  EXPECT_EQ(writeEntries(typeLibEntries(v2, "/opt/kel/lib two.so")), S_OK);
  const std::string lib = "TypeLib\\{33DDE9A4-E91D-419D-9497-3D4CE75B35DC}";
  EXPECT_EQ(platform::regReadString(HKEY_CLASSES_ROOT, lib + "\\2.1\\0\\win32", ""),
            "/opt/kel/lib two.so");
  // The help directory is the library's path without its file name: "/opt/kel/lib two.so" gives
  // "/opt/kel".
  EXPECT_EQ(platform::regReadString(HKEY_CLASSES_ROOT, lib + "\\2.1\\HELPDIR", ""), "/opt/kel");
  EXPECT_EQ(platform::regReadString(HKEY_CLASSES_ROOT, lib + "\\2.1\\FLAGS", ""), "0");

  EXPECT_EQ(removeTypeLib(v1), S_OK);
  EXPECT_EQ(platform::regSubKeys(HKEY_CLASSES_ROOT, lib), std::vector<std::string>{"2.1"});
  EXPECT_EQ(removeTypeLib(v2), S_OK);
  // Removing the last version also takes the library's own key, which would otherwise stay behind
  // empty.
  EXPECT_FALSE(platform::regKeyExists(HKEY_CLASSES_ROOT, lib));
  EXPECT_EQ(removeTypeLib(v2), S_OK);
}

struct IThing : IDispatch {
  static constexpr IID iid = makeGuid("{48D52C22-1E44-4AD5-B12B-91DB5C3EB570}");
};
// The table is built on the first call. It can stay empty because the test never calls a member by
// name.
const DispatchTable<IThing>& thingTable() {
  static const DispatchTable<IThing> table{};
  return table;
}
class Thing final : public ComObject<Thing, DispatchImpl<IThing, &thingTable>> {};

TEST(ServerRegistration, HandsOutTheFactoryOfADeclaredClassOnly) {
  // Declared first and so destroyed last: the declaration keeps its address and `f` refers to it
  // until the test ends.
  ClassFactory<Thing> factory;
  ServerDeclaration server{.classes = {{.registration = {.clsid = kControl}, .factory = &factory}}};
  // Starts non-null, so that the null check below proves the failed lookup cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(serverGetClassObject(server, kLib, IClassFactory::iid, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(serverGetClassObject(server, kControl, IClassFactory::iid, nullptr), E_POINTER);
  EXPECT_EQ(serverGetClassObject(server, kControl, IDispatch::iid, &out), E_NOINTERFACE);

  ComPtr<IClassFactory> f;
  ASSERT_EQ(serverGetClassObject(server, kControl, IClassFactory::iid, f.putVoid()), S_OK);
  // Taken once the factory is held, so the later differences come from objects and locks alone.
  long before = moduleCount();
  ComPtr<IThing> thing;
  EXPECT_EQ(f->CreateInstance(nullptr, IThing::iid, thing.putVoid()), S_OK);
  EXPECT_EQ(moduleCount(), before + 1);
  // A second reference to the same object. The count stays at before + 1, since it counts objects
  // and not references.
  ComPtr<IUnknown> outer = thing.as<IUnknown>();
  ComPtr<IUnknown> aggregated;
  EXPECT_EQ(f->CreateInstance(outer.get(), IUnknown::iid, aggregated.putVoid()),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(f->CreateInstance(nullptr, IClassFactory::iid, aggregated.putVoid()), E_NOINTERFACE);
  EXPECT_EQ(moduleCount(), before + 1) << "the object that did not fit is gone";
  EXPECT_EQ(f->LockServer(true), S_OK);
  // The lock had raised the count to before + 2. The object goes only when both references are
  // released, which leaves the lock's one.
  thing.reset();
  outer.reset();
  EXPECT_EQ(moduleCanUnloadNow(), S_FALSE);
  EXPECT_EQ(moduleCount(), before + 1) << "the lock counts";
  EXPECT_EQ(f->LockServer(false), S_OK);
  EXPECT_EQ(moduleCount(), before);
}

}  // namespace
