/*
 * Starts engines against written data sets and settings, then reads the shared module state to see
 * what start-up left there: settings, workstation identity, tables, messages and the engine
 * itself. Because a failed start may keep an earlier engine, some tests call StartEngine several
 * times and depend on the order of the steps. The last three groups need no engine and call the
 * terminal map, splitting and address routines directly.
 */
#include "recordengine/engine_startup.h"

#include "recordengine/test_support.h"

namespace recordengine {
namespace {

using fixtures::DataSet;
using fixtures::LinksEntry;
using testsupport::EngineTest;

// The default map makes the lookup work for its answer: it must pass the OTHER line, drop the
// empty piece between the two blanks, and take 12 as the first item of "12,13".
DataSet basicSet(std::vector<std::string> map = {"OTHER 3", "WS01  12,13"}) {
  DataSet set;
  set.ttymap = std::move(map);
  set.links = {LinksEntry(":2:PARTL", "RES:PARTS.RS")};
  return set;
}

TEST_F(EngineTest, StartsFromTheSettingsAndFindsTheTerminal) {
  start(basicSet());
  ASSERT_TRUE(Module().engine);
  const cDudInfo& dud = *Module().dudInfo;
  EXPECT_EQ(dud.Server, "DATASRV");
  EXPECT_EQ(dud.CatalogShare, "\\\\DATASRV\\VOXHUB\\");
  EXPECT_EQ(dud.DataShare, "DATA");
  EXPECT_EQ(dud.TerminalID, "77");
  EXPECT_EQ(dud.CustomerNumber, 0);
  auto sys = Module().engine->OrrSys();
  EXPECT_EQ(sys, Module().engine->OrrSys());
  EXPECT_EQ(sys->ComputerName, "WS01");
  // The map gives 12 and the settings give 77, so a mix-up of the two terminal numbers would show.
  EXPECT_EQ(sys->TerminalID, "12");
  EXPECT_EQ(sys->xtermid, "77");
  EXPECT_FALSE(sys->IP.empty());
  EXPECT_EQ(sys->KELLINK(), "\\\\DATASRV\\KELLINK\\2");
  EXPECT_EQ(sys->VOXHUB(), "\\\\DATASRV\\VOXHUB\\");
  EXPECT_EQ(Module().engine->Sys(4), 12);
  EXPECT_EQ(Base40Alphabet(), kDefaultBase40Alphabet);
  EXPECT_TRUE(Module().links && Module().openFiles && Module().logicalFiles);
  EXPECT_EQ(Module().links->Count(), 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(EngineTest, CustomerNumberAndAWorkstationMissingFromTheMap) {
  fixtures::WriteDataSet(basicSet({"OTHER 3"}));
  writeSettings("CustomerNumber=4711\r\n");
  StartEngine();
  ASSERT_TRUE(Module().engine);
  EXPECT_EQ(Module().dudInfo->CustomerNumber, 4711);
  EXPECT_EQ(Module().system->TerminalID, "0");
  EXPECT_EQ(Sys(4), 0);
}

TEST_F(EngineTest, MissingSettingsFileShowsDudErrorAndMakesNoEngine) {
  fixtures::WriteDataSet(basicSet());
  // No settings were written before this call, although the data set is there.
  StartEngine();
  EXPECT_FALSE(Module().engine);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "DudError");
  EXPECT_EQ(ui.messages[0].text, "You are missing file: " + common::SettingsFilePath() +
                                     "    Are you running Brightmoor Workstation?");
  EXPECT_TRUE(Module().system->mUNCDrive.empty());
}

TEST_F(EngineTest, UnreachableLinkShareGivesAnEngineWithoutIdentityOrTables) {
  // Settings without a data set leave the link share unreachable, so start-up gets as far as an
  // engine but finds no map and no tables.
  writeSettings();
  StartEngine();
  ASSERT_TRUE(Module().engine);
  EXPECT_TRUE(Module().system->ComputerName.empty());
  EXPECT_TRUE(Module().system->IP.empty());
  EXPECT_TRUE(Module().system->TerminalID.empty());
  EXPECT_FALSE(Module().links || Module().openFiles || Module().logicalFiles);
  // Without tables LogicalOpen returns an empty result, while KCount below turns the same miss
  // into error -10.
  EXPECT_FALSE(LogicalOpen("PARTL"));
  int16_t orb = 0;
  EXPECT_ENGINE_ERROR(Module().engine->KCount(std::string("PARTL"), orb), -10, "LogicalOpen",
                      "File not Found: \"PARTL\"");
}

TEST_F(EngineTest, FailedConstructionsKeepOrDropTheEngineAsTheirErrorSays) {
  // A customer number that is no number reaches the caller, and no engine is made.
  fixtures::WriteDataSet(basicSet());
  writeSettings("CustomerNumber=abc\r\n");
  EXPECT_ENGINE_ERROR(StartEngine(), 13);
  EXPECT_FALSE(Module().engine);
  // The link path is already filled in, which shows that the system object takes its settings
  // before the customer number fails.
  EXPECT_EQ(Module().system->KELLINK(), "\\\\DATASRV\\KELLINK\\2");

  // A good start, then a start whose map line names no terminal: the first engine stays.
  writeSettings();
  StartEngine();
  auto first = Module().engine;
  ASSERT_TRUE(first);
  // The name matches without regard to case, but ",," holds no item, so the lookup fails with 9.
  // The earlier engine survives that error.
  fixtures::WriteDataSet(basicSet({"ws01 ,,"}));
  StartEngine();
  EXPECT_EQ(Module().engine, first);

  // LINKSFILE missing: the construction fails with its error, the engine stays, and nothing
  // creates the file.
  fixtures::WriteDataSet(basicSet());
  std::filesystem::remove(prefix.host("\\\\DATASRV\\KELLINK\\LINKSFILE"));
  StartEngine();
  EXPECT_EQ(Module().engine, first);
  EXPECT_FALSE(std::filesystem::exists(prefix.host("\\\\DATASRV\\KELLINK\\LINKSFILE")));
  std::string linksFile = "\\\\DATASRV\\KELLINK\\LINKSFILE";
  EXPECT_FALSE(OpenFile(linksFile));

  // No terminal map: error 91, and the shared engine goes.
  fixtures::WriteDataSet(basicSet());
  std::filesystem::remove(prefix.host("\\\\DATASRV\\KELLINK\\ttymap"));
  StartEngine();
  EXPECT_FALSE(Module().engine);
}

TEST_F(EngineTest, ALaterEngineKeepsItsOwnTablesWhenTheEarlierOneGoes) {
  start(basicSet());
  // This second reference keeps the first engine alive while StartEngine puts another in its
  // place, so the old one ends later, at the reset.
  auto first = Module().engine;
  std::string path = "\\\\DATASRV\\KELLINK\\ttymap";
  auto oldFile = OpenFile(path);
  ASSERT_TRUE(oldFile);
  StartEngine();
  ASSERT_TRUE(Module().engine);
  EXPECT_NE(Module().engine, first);
  // The old engine ends while the new one's tables are in the module; clearing the shared tables
  // without regard to their owner would fail the next check.
  first.reset();
  EXPECT_TRUE(Module().links && Module().openFiles && Module().logicalFiles);
  EXPECT_FALSE(oldFile->handle->isOpen());  // the old table's end closed its files
  EXPECT_EQ(Module().openFiles->Count(), 0);
  ReleaseEngine();
  EXPECT_FALSE(Module().links || Module().openFiles || Module().logicalFiles);
}

TEST(TerminalMap, LinesPiecesAndMatches) {
  struct {
    std::vector<std::string> lines;
    std::string terminal;
  } cases[] = {
      {{"WS01  12,13"}, "12"},
      {{" 10.1.2.3 7"}, "7"},
      {{"010.001.002.003 7"}, "0"},
      {{"WS01", "OTHER 4"}, "0"},
      {{"WS01 ,9"}, "9"},
      {{"ws01 5", "WS01 6"}, "5"},
      {{"  WS01\t 5"}, "0"},
      {{"WS01 5 extra pieces"}, "5"},
      {{}, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TerminalFromMap(c.lines, "WS01", "10.1.2.3"), c.terminal) << c.lines.size();
  EXPECT_ENGINE_ERROR(TerminalFromMap({"WS01 ,,"}, "WS01", "10.1.2.3"), 9);
  EXPECT_EQ(SplitLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(EngineSplit, DropsEmptyItemsAndACutRemainder) {
  EXPECT_EQ(Split("  a  b ", " "), (std::vector<std::string>{"a", "b"}));
  // With a limit of 2 the second part would be the uncut rest "b,c"; it is dropped, which leaves
  // "a".
  EXPECT_EQ(Split("a,b,c", ",", 2), (std::vector<std::string>{"a"}));
  EXPECT_EQ(Split("abc", ","), (std::vector<std::string>{"abc"}));
  EXPECT_TRUE(Split("", ",").empty());
  // The last argument 1 makes the separator match without regard to case, so both X and x cut.
  EXPECT_EQ(Split("aXbxc", "x", -1, 1), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(HostAddress, DottedTextAndResolution) {
  EXPECT_EQ(DottedAddress(ResolveHost("10.1.2.3")), "10.1.2.3");
  EXPECT_EQ(DottedAddress(ResolveHost("127.0.0.1")), "127.0.0.1");
  // The .invalid domain is reserved and never resolves, so this takes the failure path and gives
  // all ones.
  EXPECT_EQ(ResolveHost("no-such-host.invalid"), 0xFFFFFFFFu);
  EXPECT_EQ(DottedAddress(0xFFFFFFFFu), "255.255.255.255");
}

}  // namespace
}  // namespace recordengine
