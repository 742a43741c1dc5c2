// libKeystrel.so as a COM server: what registration writes, a second process using the class
// through the registry, and unregistration.
#include "pinpad/core/com/com_registration.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/exports/export_dispatch.h"
#include "pinpad/core/com/ipinpad10.h"
#include "pinpad/core/test_helpers/recording_drivers.h"
#include "platform/com/activation.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"
#include "testing/programs.h"

namespace {

using testing_support::TempPrefix;

using testing_support::CommandRun;
CommandRun RunClient(int expectedType) {
  // The single quotes keep a path with spaces as one shell word, though a path holding a single
  // quote would break the command. Standard error is merged into standard output so that a failing
  // client's messages land in the output the test prints.
  std::string command = std::string("'") + KEL_KEYSTREL_COM_CLIENT + "' " +
                        std::to_string(expectedType) + " '" + KEL_KEYSTREL_LIBRARY + "' 2>&1";
  return testing_support::runCommand(command);
}

// HKEY_LOCAL_MACHINE refuses changes while this lives, in every copy of the registry code.
using testing_support::ReadOnlyMachineHive;

// Ends every line with CR LF, the last one included, so {"a", ""} gives "a\r\n\r\n". The empty
// string closing a list therefore stands for the blank line after the last key.
std::string HiveText(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Left without its closing bracket, so that the constants below and the expected text can append
// subkeys; whoever uses it adds the "]". The two constants below are built from it, so it has to
// stay defined before them.
const std::string kClasses = "[HKEY_LOCAL_MACHINE\\Software\\Classes";
const std::string kClassKey = kClasses + "\\CLSID\\{2E46D751-3F49-4C71-858F-AF523BA2C899}";
const std::string kTypeLibKey = kClasses + "\\TypeLib\\{27738B6A-4C50-4D65-9C21-C13D28B2FD4F}";

TEST(KeystrelServer, RegistrationWritesTheClassEntriesAndASecondProcessUsesTheClass) {
  TempPrefix prefix;
  pinpad::WriteConfiguredDeviceName("VeriFone Mx 860");
  ASSERT_EQ(platform::com::registerServerLibrary(KEL_KEYSTREL_LIBRARY), S_OK);

  const std::string library = KEL_KEYSTREL_LIBRARY;
  // The folder without a trailing slash: "/a/b/lib.so" gives "/a/b". This is the form expected
  // under HELPDIR. A path with no slash would come back whole, so the library has to be given with
  // its folder.
  const std::string folder = library.substr(0, library.rfind('/'));
  // The comparison is exact over the whole export: an extra key, another key order or a missing
  // blank line fails as surely as a wrong value. The paths go in as they are, with no escaping.
  const std::string expected = HiveText({
      "REGEDIT4",
      "",
      "[HKEY_LOCAL_MACHINE\\Software]",
      "",
      kClasses + "]",
      "",
      kClasses + "\\CLSID]",
      "",
      kClassKey + "]",
      "@=\"Keystrel control object\"",
      "",
      kClassKey + "\\InprocServer32]",
      "@=\"" + library + "\"",
      "\"ThreadingModel\"=\"Apartment\"",
      "",
      kClassKey + "\\ProgID]",
      "@=\"Keystrel.PINPad\"",
      "",
      kClassKey + "\\Typelib]",
      "@=\"{27738B6A-4C50-4D65-9C21-C13D28B2FD4F}\"",
      "",
      kClassKey + "\\Version]",
      "@=\"1.0\"",
      "",
      kClasses + "\\Keystrel.PINPad]",
      "@=\"Keystrel control object\"",
      "",
      kClasses + "\\Keystrel.PINPad\\CLSID]",
      "@=\"{2E46D751-3F49-4C71-858F-AF523BA2C899}\"",
      "",
      kClasses + "\\TypeLib]",
      "",
      kTypeLibKey + "]",
      "",
      kTypeLibKey + "\\1.0]",
      "@=\"Keystrel Library\"",
      "",
      kTypeLibKey + "\\1.0\\0]",
      "",
      kTypeLibKey + "\\1.0\\0\\win32]",
      "@=\"" + library + "\"",
      "",
      kTypeLibKey + "\\1.0\\FLAGS]",
      "@=\"0\"",
      "",
      kTypeLibKey + "\\1.0\\HELPDIR]",
      "@=\"" + folder + "\"",
      "",
  });
  // The export is asked for through HKEY_CLASSES_ROOT, yet its headings name the keys under
  // HKEY_LOCAL_MACHINE\Software\Classes, where the registration is stored.
  EXPECT_EQ(platform::regExportHive(HKEY_CLASSES_ROOT), expected);

  // Another process creates the class by its ProgID and calls it by DISPID.
  CommandRun run = RunClient(17);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(KeystrelServer, UnregisteringRemovesTheClassKeysOnlyAndSucceedsForKeysAlreadyGone) {
  TempPrefix prefix;
  ASSERT_EQ(platform::com::registerServerLibrary(KEL_KEYSTREL_LIBRARY), S_OK);
  EXPECT_EQ(platform::com::unregisterServerLibrary(KEL_KEYSTREL_LIBRARY), S_OK);
  EXPECT_FALSE(
      platform::regKeyExists(HKEY_CLASSES_ROOT, "CLSID\\{2E46D751-3F49-4C71-858F-AF523BA2C899}"));
  EXPECT_FALSE(platform::regKeyExists(HKEY_CLASSES_ROOT, "Keystrel.PINPad"));
  // The type library's entries outlive the class: unregistering takes away the CLSID and ProgID
  // keys and leaves these.
  EXPECT_TRUE(platform::regKeyExists(HKEY_CLASSES_ROOT,
                                     "TypeLib\\{27738B6A-4C50-4D65-9C21-C13D28B2FD4F}\\1.0"));
  // The class keys went with the first call, so this one finds nothing to delete and must still
  // report success.
  EXPECT_EQ(platform::com::unregisterServerLibrary(KEL_KEYSTREL_LIBRARY), S_OK);
}

TEST(KeystrelServer, ARefusedDeleteIsReportedAsAFailure) {
  TempPrefix prefix;
  ASSERT_EQ(platform::com::registerServerLibrary(KEL_KEYSTREL_LIBRARY), S_OK);
  // Declared after the registration, which needs a writable hive, and alive to the end of the
  // test, so both calls below meet the refusal.
  ReadOnlyMachineHive readOnly;
  EXPECT_EQ(platform::com::unregisterServerLibrary(KEL_KEYSTREL_LIBRARY), E_ACCESSDENIED);
  EXPECT_TRUE(platform::regKeyExists(HKEY_CLASSES_ROOT, "Keystrel.PINPad"));
  EXPECT_EQ(platform::com::registerServerLibrary(KEL_KEYSTREL_LIBRARY), E_ACCESSDENIED);
}

TEST(KeystrelServer, TheLibraryCannotBeUnloadedWhileADeviceOrTheSlideShowLives) {
  TempPrefix prefix;
  pinpad::test_support::RecordingLibrary lib;
  EXPECT_EQ(pinpad::KeystrelCanUnloadNow(), S_OK);
  lib.Configure(3);
  ASSERT_EQ(pinpad::dispatch::Init(0), 0);
  EXPECT_EQ(pinpad::KeystrelCanUnloadNow(), S_FALSE);
  // Clearing the flag by hand leaves the slide show as the one remaining reason to refuse
  // unloading; the check that it is running keeps the S_FALSE below from passing for another
  // cause.
  pinpad::Library().DeviceInitialized = false;  // the device is gone, the slide show still runs
  EXPECT_TRUE(lib.log.slideShowRunning);
  EXPECT_EQ(pinpad::KeystrelCanUnloadNow(), S_FALSE);
  pinpad::dispatch::Close(0);
  EXPECT_EQ(pinpad::KeystrelCanUnloadNow(), S_OK);

  // A device object made by a capability query counts too.
  lib.Configure(16);
  pinpad::DeviceCaps caps;
  ASSERT_EQ(pinpad::dispatch::GetConfiguredDeviceCapsEx2(caps), 0);
  EXPECT_EQ(pinpad::KeystrelCanUnloadNow(), S_FALSE);
  // No Init ran in this second half, so Close also has to release a device object that only the
  // query created.
  pinpad::dispatch::Close(0);
  EXPECT_EQ(pinpad::KeystrelCanUnloadNow(), S_OK);
}

TEST(KeystrelServer, OnlyThePINPadClassIsAvailable) {
  // Starts as a non-null dummy, so the null check below proves that the refused call cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(pinpad::KeystrelGetClassObject(
                platform::com::makeGuid("{9E323CAE-5C96-46CB-95AF-9D9328873897}"),
                IClassFactory::iid, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  // The class is the right one here, which leaves the null result pointer as the only reason to
  // fail.
  EXPECT_EQ(pinpad::KeystrelGetClassObject(pinpad::CLSID_PINPad, IClassFactory::iid, nullptr),
            E_POINTER);
}

}  // namespace
