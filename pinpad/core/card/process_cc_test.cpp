// Card-data parsing against the simulated card-data object (sim/outside_servers/card_data_server),
// loaded through our COM registry and opened with the provisioned card-data access key.
#include "pinpad/core/card/process_cc.h"

#include <gtest/gtest.h>

#include <memory>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/card/card_swipe.h"
#include "pinpad/core/card/secrets.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "platform/com/activation.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using pinpad_test::OutsideServerSim;
using testing_support::TempPrefix;

// Exactly 64 printable characters; ProvisionCardDataAccessPassword throws for another length,
// which would fail the fixture's constructor.
const std::string kProcessPassword =
    "Kx7#pQ2!vL9@mN4$rT6%wY8^zB1&cD3*eF5(gH0)jK2-lM4_nP6+qR8=sU0[tV2]";
// Both tracks carry the expiry as year then month: 3012 after the name and after the "=" is read
// as month "12" and year "30".
const std::string kSwipe =
    "%B4111111111111111^DOE/JOHN^30121010000000000000?|;4111111111111111=30121010000000000?|";

std::vector<std::string> g_trace;
void Collect(std::string_view line) { g_trace.emplace_back(line); }

// Gives each test a temporary prefix, a simulated card-data object and a provisioned password that
// matches the one the simulator expects through its environment variable. Trace lines are
// collected so that tests can look for leaked card data.
class ProcessCCTest : public ::testing::Test {
 protected:
  ProcessCCTest() {
    ::setenv("KEL_SIM_CARD_DATA_PASSWORD", kProcessPassword.c_str(), 1);
    // The members are built before this body runs, so the temporary prefix already exists when the
    // password file is written.
    ProvisionCardDataAccessPassword(kProcessPassword);
    SetTraceListenerForTest(&Collect);
    g_trace.clear();
  }
  ~ProcessCCTest() override {
    // The listener is a global setting and is taken off here, so later tests do not go on
    // collecting into `g_trace`.
    SetTraceListenerForTest(nullptr);
    ::unsetenv("KEL_SIM_CARD_DATA_PASSWORD");
  }
  void ExpectEmpty(const TProcessCC& p) {
    for (const SecureText* t :
         {&p.TrackData, &p.Track1, &p.Track2, &p.Account, &p.ExpMonth, &p.ExpYear, &p.Name})
      EXPECT_TRUE(t->empty()) << t->str();
  }

  // Declared before `sim`, which is constructed from it; swapping the two would pass a prefix that
  // is not built yet.
  TempPrefix prefix;
  OutsideServerSim sim{prefix, KEL_SIM_CARD_DATA, "KEL_SIM_CARD_DATA"};
};

TEST_F(ProcessCCTest, AParsedSwipeFillsAllSevenFields) {
  TProcessCC cc;
  ASSERT_EQ(cc.Parse(kSwipe, false), 0);
  EXPECT_EQ(cc.Account, "4111111111111111");
  EXPECT_EQ(cc.ExpMonth, "12");
  EXPECT_EQ(cc.ExpYear, "30");
  EXPECT_EQ(cc.Name, "DOE/JOHN");
  EXPECT_EQ(cc.Track2, "4111111111111111=30121010000000000");
  EXPECT_EQ(cc.Track1, "B4111111111111111^DOE/JOHN^30121010000000000000");
  EXPECT_FALSE(cc.TrackData.empty());
  auto log = sim.log();
  ASSERT_GE(log.size(), 2u);
  // The object must be opened before it parses, so the order of these two entries matters. The
  // password shows up only as its length.
  EXPECT_EQ(log[0], "CardDataInit\tmodel=0\tpw=64 characters\tresult=-1\t-> 0");
  EXPECT_EQ(log[1], "ParseTrackData\tswipe=" + std::to_string(kSwipe.size()) +
                        " characters\tignoreErrorTracks=0\t-> 0");
  // The start of the account number stands for the whole card here: no trace line may contain it.
  for (const std::string& line : g_trace) EXPECT_EQ(line.find("4111"), std::string::npos) << line;
}

TEST_F(ProcessCCTest, ARefusedSwipeGivesTheObjectsResultAndClearsAnEarlierCard) {
  TProcessCC cc;
  ASSERT_EQ(cc.Parse(kSwipe, false), 0);
  // Track 1 is damaged and track 2 is whole. With error tracks not ignored, the object answers 1,
  // and the fields of the first swipe must be gone.
  EXPECT_EQ(cc.Parse("%E?|;4111111111111111=30121010000000000?", false), 1);
  ExpectEmpty(cc);
  // The same swipe passes once error tracks are ignored, with the account taken from track 2. The
  // `true` reaches the object as -1, the VARIANT_BOOL form.
  EXPECT_EQ(cc.Parse("%E?|;4111111111111111=30121010000000000?", true), 0);
  EXPECT_EQ(cc.Account, "4111111111111111");
  EXPECT_NE(sim.logText().find("ignoreErrorTracks=-1"), std::string::npos) << sim.logText();
}

TEST_F(ProcessCCTest, FailingCallsGiveMinusOneWithNothingLeft) {
  // Three points of failure: the parse itself, the last getter Parse calls (six fields already
  // filled) and the first one (none filled yet). Each must end the same way.
  for (const char* failing : {"ParseTrackData\tfail", "get_Name\tfail", "get_Account\tfail"}) {
    SCOPED_TRACE(failing);
    sim.script({failing});
    TProcessCC cc;
    EXPECT_EQ(cc.Parse(kSwipe, false), -1);
    ExpectEmpty(cc);
  }
}

// Three ways to end up without an object: the simulator answers 0 to the password, it expects a
// different password, and the password file is gone. Construction succeeds in each case, and only
// the parse shows -1.
TEST_F(ProcessCCTest, ARefusedOrMissingPasswordFailsQuietly) {
  {
    sim.script({"CardDataInit\t0\tresult=0"});
    TProcessCC cc;
    EXPECT_EQ(cc.Parse(kSwipe, false), -1);
    ExpectEmpty(cc);
  }
  // Drops the scripted refusal, so the next refusal comes from the password comparison itself.
  sim.script({});
  ::setenv("KEL_SIM_CARD_DATA_PASSWORD", "another password entirely", 1);
  {
    TProcessCC cc;
    EXPECT_EQ(cc.Parse(kSwipe, false), -1);
  }
  std::filesystem::remove(prefix.host(CardDataPasswordFile()));
  {
    TProcessCC cc;
    EXPECT_EQ(cc.Parse(kSwipe, false), -1);
  }
  EXPECT_EQ(sim.logText().find("ParseTrackData"), std::string::npos)
      << "no parse reaches a refused object";
  for (const std::string& line : g_trace) EXPECT_EQ(line.find(kProcessPassword), std::string::npos);
}

TEST_F(ProcessCCTest, TwoLiveParsersBothWork) {
  auto first = std::make_unique<TProcessCC>();
  TProcessCC second;
  // Destroying one parser releases its own object only; the second must still be open and able to
  // parse.
  first.reset();
  EXPECT_EQ(second.Parse(kSwipe, false), 0);
  EXPECT_EQ(second.Account, "4111111111111111");
}

TEST_F(ProcessCCTest, AnObjectThatCannotBeCreatedFailsTheConstruction) {
  // With the class unregistered, creation fails inside the constructor of the TCardData member,
  // and nothing in TProcessCC catches it there.
  ASSERT_EQ(platform::com::unregisterServerLibrary(KEL_SIM_CARD_DATA), S_OK);
  EXPECT_THROW(TProcessCC cc, KeystrelError);
}

// The swipe outputs of every device that reads tracks: filled by a parse, emptied by a refusal or
// a parser that cannot be had, and the holder's flag set for good by a refusal of result 1.
TEST_F(ProcessCCTest, ASwipeFillsTheCardFieldsThroughTheParser) {
  // Filled with "old" so that an output left untouched can be told from one that was set or
  // emptied.
  std::string cc = "old", month = "old", year = "old", name = "old", t1 = "old", t2 = "old";
  const SwipeFields out{&cc, &month, &year, &name, &t1, &t2};
  bool ignoreErrorTracks = false;
  ASSERT_EQ(ParseCardSwipe(kSwipe, ignoreErrorTracks, out), 0);
  EXPECT_EQ(cc, "4111111111111111");
  EXPECT_EQ(month, "12");
  EXPECT_EQ(year, "30");
  EXPECT_EQ(name, "DOE/JOHN");
  EXPECT_EQ(t2, "4111111111111111=30121010000000000");
  EXPECT_FALSE(ignoreErrorTracks);

  const std::string damaged = "%E?|;4111111111111111=30121010000000000?";
  // The refusal with 1 empties the outputs and also sets the flag, which is why the identical
  // swipe gives 0 in the next call.
  EXPECT_EQ(ParseCardSwipe(damaged, ignoreErrorTracks, out), 1);
  for (const std::string* field : {&cc, &month, &year, &name, &t1, &t2}) EXPECT_EQ(*field, "");
  EXPECT_TRUE(ignoreErrorTracks);
  EXPECT_EQ(ParseCardSwipe(damaged, ignoreErrorTracks, {.ccNum = &cc}), 0);
  EXPECT_EQ(cc, "4111111111111111");
  EXPECT_TRUE(ignoreErrorTracks);  // kept for good

  ASSERT_EQ(platform::com::unregisterServerLibrary(KEL_SIM_CARD_DATA), S_OK);
  ignoreErrorTracks = false;
  // Here the failed construction comes back as -1 instead of an exception. The flag stays false,
  // since only a result of 1 sets it.
  EXPECT_EQ(ParseCardSwipe(kSwipe, ignoreErrorTracks, out), -1);
  for (const std::string* field : {&cc, &month, &year, &name, &t1, &t2}) EXPECT_EQ(*field, "");
  EXPECT_FALSE(ignoreErrorTracks);
  for (const std::string& line : g_trace) EXPECT_EQ(line.find("4111"), std::string::npos) << line;
}

}  // namespace
