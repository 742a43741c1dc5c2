// Which path each export takes for each device type, read from the device-type table's rows,
// and the capability queries that need no device.
#include "pinpad/core/exports/export_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pinpad/core/base/device_type_table.h"
#include "pinpad/core/test_helpers/export_fixture.h"

namespace {

namespace ex = pinpad::exports;
using pinpad::DeviceTypeRow;
using pinpad::ExportPath;
using pinpad::Library;
using pinpad::test_support::ExportTest;
using pinpad::test_support::Outputs;
using pinpad::test_support::RecordingLibrary;

using ExportCall = std::function<int32_t(Outputs&)>;
// The calls a type leads to, by its row ("=N": no call and result N; "PC.Question": a message
// box on the PC).
using Expected = std::function<std::string(const DeviceTypeRow&)>;

// One row per export: how to call it, the calls each device type leads to, and its slide-show
// steps.
struct Route {
  // Appears in the failure trace, and the no-device test also compares it with "PINDevice_Close"
  // to pick out the one route that must give 0 instead of 5.
  const char* name;
  // Gets a new Outputs for each run, so a value written by one call cannot pass for the answer of
  // the next.
  ExportCall call;
  // Evaluated once per table row, so a single route covers types that take different paths.
  Expected expected;
  // Compared whole and in order. It does not depend on the row, so each type must give the same
  // steps, and an empty list means the export must leave the slide show alone.
  std::vector<std::string> slides;
};

// The family entry `op` of the type's table, or 1 without a call when the type lacks it.
std::string FamilyCall(const DeviceTypeRow& row, const std::string& op, bool lacks = false) {
  // The driver-table name is the prefix of a logged call, and `op` may carry arguments after the
  // operation's name, as in "DisplayText Hello". When `lacks` is set, the "=1" makes the test
  // demand an empty log as well as result 1.
  return lacks ? "=1" : std::string(row.drivers) + "." + op;
}

// By path: the device object's operation, the generic entry, the family's.
Expected ByPath(std::string secondGeneration, std::string statusWindow,
                std::function<std::string(const DeviceTypeRow&)> family) {
  // Captures by copy, because the returned function runs long after the arguments of ByPath are
  // gone.
  return [=](const DeviceTypeRow& row) {
    switch (row.path) {
      case ExportPath::SecondGeneration: return secondGeneration;
      case ExportPath::StatusWindow: return statusWindow;
      case ExportPath::Family: return family(row);
      // Leaves the switch for the "=5" below, the result that the no-device test expects from the
      // exports other than PINDevice_Close.
      case ExportPath::None: break;
    }
    return std::string("=5");
  };
}

// For operations that no row flag can switch off: a family row here expects a call to its own
// driver table and never "=1".
Expected FamilyOp(std::string secondGeneration, std::string statusWindow, std::string op) {
  return ByPath(std::move(secondGeneration), std::move(statusWindow),
                [op](const DeviceTypeRow& row) { return FamilyCall(row, op); });
}

// Operations no family has.
Expected NoFamily(std::string secondGeneration, std::string statusWindow) {
  // The row is ignored, so a family type must return 1 without touching a driver. The two texts
  // can differ in more than the prefix: for the same argument 2, PromptFleet expects "Vehicle Id"
  // on the device object but "2" at the generic entry.
  return ByPath(std::move(secondGeneration), std::move(statusWindow),
                [](const DeviceTypeRow&) { return std::string("=1"); });
}

// The Canadian-debit shape: the device, the generic entry, the family of a Canadian-debit row.
Expected Canadian(const std::string& deviceOp, const std::string& op) {
  // The two names are separate because the device call may log arguments that the others do not:
  // the device is expected to log "CanadianDebitOperation 1 1", the generic entry just
  // "CanadianDebitOperation". A family row without canadianDebit becomes "=1".
  return ByPath("device." + deviceOp, "Generic." + op,
                [op](const DeviceTypeRow& row) { return FamilyCall(row, op, !row.canadianDebit); });
}

// Slide-show steps are logged apart from driver calls, so this list fixes the order of stop and
// start between themselves, but not where the driver call falls among them.
const std::vector<std::string> kStopStart = {"stop", "start -1 -1"};
// Differs from the list above only in the first number after "start", 0 in place of -1. The tip
// and fleet prompts expect this one.
const std::vector<std::string> kStopStartNow = {"stop", "start 0 -1"};

// Both the routing test and the no-device test walk this table, so an export added here is checked
// on each device type that has a path and also with no device configured.
std::vector<Route> Routes() {
  const std::string card = pinpad::test_support::kTestCardNumber;
  // Shared by the two PIN exports. Without `exTitle` the paths expect different titles: an empty
  // one for the device object, "Please enter your PIN" for the generic entry and "Enter PIN" for a
  // family. With it, all three expect the caller's title. Capturing by reference works here
  // because pinCalls runs only inside Routes, while the function it returns holds copies.
  auto pinCalls = [&](const std::string& title, bool exTitle) {
    return ByPath(
        "device.PromptDebitPIN [" + (exTitle ? title : std::string()) + "] " + card + " 12.34",
        "Generic.PromptDebitPIN [" + (exTitle ? title : std::string("Please enter your PIN")) +
            "] " + card + " 12.34",
        [=](const DeviceTypeRow& row) {
          // A row marked noPIN turns this into "=1", so the title and amount matter only for
          // families that can ask for a PIN.
          return FamilyCall(row,
                            "PromptDebitPIN [" + (exTitle ? title : std::string("Enter PIN")) +
                                "] " + card + " 12.34",
                            row.noPIN);
        });
  };
  // Used by both GetConfiguredDeviceCaps exports: the shorter one passes fewer flags but must
  // reach the same driver entries.
  auto caps = ByPath("device.GetConfiguredDeviceCapsEx2", "Generic.GetConfiguredDeviceCaps",
                     [](const DeviceTypeRow& row) {
                       // The empty string is not the same as "=N". It asks for no driver call and
                       // result 0, which is what a family with fixed capabilities must give.
                       return row.capsFromDriver ? FamilyCall(row, "GetConfiguredDeviceCaps")
                                                 : std::string();
                     });
  return {
      {"PINDevice_Close",
       [](Outputs&) { return ex::PINDevice_Close(0); },
       FamilyOp("device.ClosePINPad", "Generic.Close", "Close"),
       {"stop"}},
      {"PINDevice_GetConfiguredDeviceCapsEx2",
       [](Outputs& o) {
         // The flags are passed in index order, so flags[i] holds the export's i-th capability,
         // which the capability tests further down rely on.
         return ex::PINDevice_GetConfiguredDeviceCapsEx2(
             &o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3], &o.flags[4],
             &o.flags[5], &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9], &o.flags[10],
             &o.flags[11], &o.flags[12], &o.flags[13], &o.flags[14]);
       },
       caps,
       {}},
      {"PINDevice_GetConfiguredDeviceCaps",
       [](Outputs& o) {
         return ex::PINDevice_GetConfiguredDeviceCaps(&o.number, o.text[0], &o.flags[0],
                                                      &o.flags[1], &o.flags[2], &o.flags[3]);
       },
       caps,
       {}},
      {"PINDevice_GetCanadianDebitDeviceCaps",
       [](Outputs& o) {
         return ex::PINDevice_GetCanadianDebitDeviceCaps(
             &o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3], &o.flags[4],
             &o.flags[5], &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9], &o.flags[10],
             &o.flags[11]);
       },
       Canadian("GetCanadianDebitDeviceCaps", "GetCanadianDebitDeviceCaps"),
       {}},
      {"PINDevice_PromptCardSwipe",
       [](Outputs& o) {
         // The logged name depends on the path: PromptCardSwipe on the device object, but
         // CardSwipe at the generic entry and in the families.
         return ex::PINDevice_PromptCardSwipe(0, o.text[0], o.text[1], o.text[2], o.text[3],
                                              o.text[4], o.text[5], o.text[6], o.text[7]);
       },
       FamilyOp("device.PromptCardSwipe", "Generic.CardSwipe", "CardSwipe"), kStopStart},
      {"PINDevice_PromptManualCardData",
       [](Outputs& o) {
         return ex::PINDevice_PromptManualCardData(0, 2, o.text[0], o.text[1], o.text[2], o.text[3],
                                                   o.text[4], o.text[5], o.text[6], o.text[7]);
       },
       NoFamily("device.PromptManualCardData 2", "Generic.PromptManualCardData 2"), kStopStart},
      {"PINDevice_PromptDebitOrCredit",
       [](Outputs& o) { return ex::PINDevice_PromptDebitOrCredit(0, &o.number); },
       FamilyOp("device.PromptDebitOrCredit", "Generic.PromptDebitOrCredit", "PromptDebitOrCredit"),
       kStopStart},
      {"PINDevice_PromptYesNo",
       [](Outputs& o) { return ex::PINDevice_PromptYesNo(0, "Proceed?", &o.flags[0]); },
       ByPath("device.GetConfiguredDeviceCapsEx2 device.PromptYesNo Proceed?",
              "Generic.PromptYesNo",
              [](const DeviceTypeRow& row) {
                // A yesNoOnPC row expects the question in a message box and no driver call, still
                // with result 0. On the device object the export must query the capabilities
                // before prompting, hence the two calls in one string.
                return row.yesNoOnPC ? std::string("PC.Question") : FamilyCall(row, "PromptYesNo");
              }),
       kStopStart},
      {"PINDevice_PromptPIN",
       [card](Outputs& o) {
         return ex::PINDevice_PromptPIN(0, card.c_str(), "12.34", o.text[0], o.text[1]);
       },
       pinCalls("", false), kStopStart},
      {"PINDevice_PromptPINEx",
       [card](Outputs& o) {
         return ex::PINDevice_PromptPINEx(0, "Your PIN", card.c_str(), "12.34", o.text[0],
                                          o.text[1]);
       },
       pinCalls("Your PIN", true), kStopStart},
      {"PINDevice_PromptSignature",
       [](Outputs& o) { return ex::PINDevice_PromptSignature(0, "Sign", o.text[0], 1); },
       ByPath("device.PromptSignature Sign shown", "Generic.PromptSignature shown",
              [](const DeviceTypeRow& row) {
                // The prompt text "Sign" is expected only in the device object's call; the generic
                // and family entries log just "shown".
                return FamilyCall(row, "PromptSignature shown", row.noSignature);
              }),
       kStopStart},
      {"PINDevice_PromptTip", [](Outputs& o) { return ex::PINDevice_PromptTip(0, &o.number); },
       NoFamily("device.PromptTip", "Generic.PromptTip"), kStopStartNow},
      {"PINDevice_PromptTipEx",
       [](Outputs& o) { return ex::PINDevice_PromptTipEx(0, 1, "5.00", &o.number); },
       NoFamily("device.PromptTipEx 1 5.00", "Generic.PromptTipEx"), kStopStartNow},
      {"PINDevice_PromptFleet",
       [](Outputs& o) { return ex::PINDevice_PromptFleet(0, 2, o.text[0]); },
       NoFamily("device.PromptFleet Vehicle Id", "Generic.PromptFleet 2"), kStopStartNow},
      {"PINDevice_DisplayText",
       [](Outputs&) { return ex::PINDevice_DisplayText(0, "Hello"); },
       ByPath("Generic.DisplayText Hello", "Generic.DisplayText Hello",
              [](const DeviceTypeRow& row) {
                // DisplayText and ShowLogo are the routes where a second-generation type is
                // expected at the generic entry and not at its device object. DisplayText also
                // stops the slide show without starting it again.
                return FamilyCall(row, "DisplayText Hello", row.noDisplay);
              }),
       {"stop"}},
      {"PINDevice_ShowLogo", [](Outputs&) { return ex::PINDevice_ShowLogo(0); },
       ByPath("Generic.ShowLogo", "Generic.ShowLogo",
              [](const DeviceTypeRow& row) { return FamilyCall(row, "ShowLogo", row.noLogo); }),
       kStopStart},
      {"PINDevice_GetDeviceMID",
       [](Outputs& o) { return ex::PINDevice_GetDeviceMID(0, o.text[0]); },
       Canadian("GetDeviceMID", "GetDeviceMID"),
       {}},
      {"PINDevice_CanadianDebitOperation",
       [](Outputs&) { return ex::PINDevice_CanadianDebitOperation(0, 1, 1, "a", "b"); },
       Canadian("CanadianDebitOperation 1 1", "CanadianDebitOperation"),
       {}},
      {"PINDevice_PromptCanadianDebitPIN",
       [](Outputs& o) {
         return ex::PINDevice_PromptCanadianDebitPIN(0, pinpad::test_support::kTestTrack2, "1.00",
                                                     2, 0, 0, o.text[0], o.text[1], o.text[2],
                                                     o.text[3], &o.number);
       },
       Canadian("PromptCanadianDebitPIN", "PromptCanadianDebitPIN"),
       {}},
      {"PINDevice_GetCanadianDebitResponeValidation",
       [](Outputs& o) {
         // The expected calls carry none of these arguments, so this route checks which entry is
         // reached, not what is handed to it.
         return ex::PINDevice_GetCanadianDebitResponeValidation(0, 1, "M", "K", "P", "C", "00",
                                                                "001", "10.00", "MID", "0101",
                                                                "1200", 0, "A1", "7", o.text[0]);
       },
       Canadian("GetCanadianDebitResponseValidation", "GetCanadianDebitResponseValidation"),
       {}},
      {"PINDevice_GetCanadianDebitMACData",
       [](Outputs& o) {
         return ex::PINDevice_GetCanadianDebitMACData(0, "MID", 0, "1.00", "1", "7",
                                                      pinpad::test_support::kTestTrack2, o.text[0]);
       },
       Canadian("GetCanadianDebitMACData", "GetCanadianDebitMACData"),
       {}},
      {"PINDevice_GetCanadianDebitSerialNo",
       [](Outputs& o) { return ex::PINDevice_GetCanadianDebitSerialNo(0, o.text[0]); },
       Canadian("GetCanadianDebitSerialNo", "GetCanadianDebitSerialNo"),
       {}},
  };
}

// Each pair of route and row starts from forgotten library state with that type opened, then has
// its driver calls, result and slide-show steps compared.
TEST_F(ExportTest, EveryExportTakesThePathOfEveryDeviceType) {
  for (const Route& route : Routes()) {
    for (const DeviceTypeRow& row : pinpad::DeviceTypeRows()) {
      // Such rows lead to no driver; the next test covers that case through the stored device
      // name.
      if (row.path == ExportPath::None) continue;
      const int32_t type = row.type;
      SCOPED_TRACE(std::string(route.name) + " on type " + std::to_string(type));
      // Library state outlives a single call, so without this the device left by the previous type
      // could decide the path of the next one.
      pinpad::test_support::ForgetLibraryState();
      OpenDevice(type);
      // Drops messages shown up to this point, so that a message box counted below can only come
      // from the export itself.
      ui.messages.clear();
      Outputs outputs;
      int32_t result = route.call(outputs);

      std::string calls = lib.log.Joined();
      // Message boxes are not in the driver log, so one word is added for them at the end, with a
      // space only if calls came before it. Several boxes still add one word.
      if (!ui.messages.empty()) calls += (calls.empty() ? "" : " ") + std::string("PC.Question");
      const std::string want = route.expected(row);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // "=1" then gives 1 through stoi, while any other text, the empty one included, is compared
      // with the log and requires result 0.
      if (want.rfind("=", 0) == 0) {
        EXPECT_EQ(calls, "");
        EXPECT_EQ(result, std::stoi(want.substr(1)));
      } else {
        EXPECT_EQ(calls, want);
        EXPECT_EQ(result, 0);
      }
      // Checked on both branches: PromptTip on a family type returns 1 without a driver call, yet
      // must still stop and restart the slide show.
      EXPECT_EQ(lib.log.slides, route.slides);
    }
  }
}

TEST_F(ExportTest, WithNoDeviceConfiguredEveryDeviceExportGives5AndCallsNoDriver) {
  // Each stored name must resolve to no device: an empty one, one all in lower case and an unknown
  // one.
  for (const char* name : {"", "verifone mx 860", "Something Else"}) {
    pinpad::WriteConfiguredDeviceName(name);
    for (const Route& route : Routes()) {
      SCOPED_TRACE(std::string(route.name) + " with \"" + name + "\"");
      // Only the log is cleared between routes; the library state carries over, so no export may
      // leave behind a device that a later one would use.
      lib.log.Clear();
      Outputs outputs;
      int32_t result = route.call(outputs);
      // Closing with nothing open counts as success, while the capability queries and prompts all
      // report 5.
      EXPECT_EQ(result, std::string(route.name) == "PINDevice_Close" ? 0 : 5);
      EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
    }
  }
  // The last name of the loop is still stored here. It resolves to type 0, and the query below
  // must nevertheless return its text.
  EXPECT_EQ(ex::PINDevice_GetConfiguredDevice(), 0);
  Outputs o;
  // The result is not looked at, because the loop has already required 5 for this name.
  ex::PINDevice_GetCanadianDebitDeviceCaps(
      &o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3], &o.flags[4],
      &o.flags[5], &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9], &o.flags[10], &o.flags[11]);
  EXPECT_STREQ(o.text[0], "Something Else");  // the configured name as stored
}

// Types are configured but never opened here, and the driver log must stay empty across all rows.
TEST_F(ExportTest, TheFixedCapabilitiesOfTheFamiliesNeedNoDevice) {
  struct Row {
    int32_t type;
    const char* name;
    // In the order of the first eight flag arguments of the Ex2 export.
    uint8_t flags[8];  // DebitPIN, CardSwipe, Signature, PromptDebitCredit, PromptYesNo,
                       // DisplayText, ShowLogo, CanadianDebit
    int32_t result;
  } rows[] = {
      {2, "WelchAllyn HHP 3100", {1, 1, 1, 1, 1, 1, 1, 0}, 0},
      {3, "WelchAllyn HHP 1500", {0, 0, 1, 0, 0, 0, 0, 0}, 0},
      {5, "VeriFone SC 5000 (Canadian Debit)", {1, 1, 0, 0, 0, 0, 0, 1}, 0},
      {7, "HHP TT8501", {1, 1, 1, 1, 1, 1, 1, 0}, 0},
      {0, "No Device Configured", {0, 0, 0, 0, 0, 0, 0, 0}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    lib.Configure(row.type);
    Outputs o;
    // 9 is neither 0 nor 1, so a flag that the export fails to write shows up as a mismatch.
    std::fill(std::begin(o.flags), std::end(o.flags), 9);
    EXPECT_EQ(ex::PINDevice_GetConfiguredDeviceCapsEx2(
                  &o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3],
                  &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9],
                  &o.flags[10], &o.flags[11], &o.flags[12], &o.flags[13], &o.flags[14]),
              row.result);
    // Checked for type 0 too: although its result is 5, the number, the name and the flags must
    // still be filled in.
    EXPECT_EQ(o.number, row.type);
    EXPECT_STREQ(o.text[0], row.name);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(o.flags[i], row.flags[i]) << "flag " << i;
    // The remaining flags must be written as 0; left untouched they would still hold 9.
    for (int i = 8; i < 15; ++i) EXPECT_EQ(o.flags[i], 0) << "flag " << i;
  }
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
}

TEST_F(ExportTest, StatusWindowCapabilitiesNeverReportTheFutureFlags) {
  lib.Configure(17);
  Outputs o;
  EXPECT_EQ(ex::PINDevice_GetConfiguredDeviceCapsEx2(
                &o.number, o.text[0], &o.flags[0], &o.flags[1], &o.flags[2], &o.flags[3],
                &o.flags[4], &o.flags[5], &o.flags[6], &o.flags[7], &o.flags[8], &o.flags[9],
                &o.flags[10], &o.flags[11], &o.flags[12], &o.flags[13], &o.flags[14]),
            0);
  // Not the configured 17, whereas in the fixed-capability test the number equals the type.
  EXPECT_EQ(o.number, 66);
  EXPECT_EQ(o.flags[0], 1);   // DebitPIN as the driver said
  EXPECT_EQ(o.flags[11], 0);  // Future2, although the driver set it
  EXPECT_EQ(o.flags[14], 0);  // Future5
  // The query made the device object without opening the device.
  EXPECT_NE(Library().CurrentPINPad, nullptr);
  EXPECT_FALSE(Library().DeviceInitialized);
}

}  // namespace
