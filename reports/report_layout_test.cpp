/*
 * Runs a small layout against request files written under a temporary prefix and checks what is
 * left in the shared state and on the controls. The cases cover the choice of request path,
 * failures during data initialisation and the colour settings. The state outlives each layout, so
 * a test that runs several must reset or set what the next one reads.
 */
#include "reports/report_layout.h"

#include <gtest/gtest.h>

#include "testing/temp_prefix.h"

namespace {

using namespace reports;

// A layout whose data initialisation opens its request, reads its one line into a field and
// loads a logo named by the test.
class OneLineLayout : public ReportLayout {
 public:
  // The three labels differ in how colour can reach them: "Title" by its tag, "Total" by name
  // only, as it lies in the footer, and "Plain" not at all.
  OneLineLayout(ReportState& state, RequestPlace place) : ReportLayout(state), place_(place) {
    pageHeader().setHeight(600);
    pageHeader().addField("Text", 0, 0, 4000, 270);
    pageHeader().addImage("Logo", 5000, 0, 1000, 600);
    pageHeader().addLabel("Title", 0, 300, 2000, 270, "TITLE").setTag("BG");
    pageHeader().addLabel("Plain", 2000, 300, 2000, 270, "PLAIN");
    reportFooter().setHeight(300);
    reportFooter().addLabel("Total", 0, 0, 2000, 270, "TOTAL");
  }
  std::string logo;
  bool started = false;

 protected:
  void dataInitialize() override {
    // The logo comes last, so a bad picture fails while the request is already open.
    initialise([&] {
      applyColourSettings(pageHeader(), {"Total"});
      openRequest(requestPath(place_));
      control("Text").setText(input().readLine());
      if (!logo.empty()) control("Logo").setPicture(report::Picture::load(logo));
    });
  }
  // Shows whether the run got past data initialisation.
  void reportStart() override { started = true; }

 private:
  RequestPlace place_;
};

class ReportLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.server = "SRV";
    state.storeDigit = "3";
    state.storeFolder = "\\\\SRV\\VOXHUB\\tresk3\\";
    state.requestName = "INV_1.TXT";
  }
  testing_support::TempPrefix prefix;
  ReportState state;
};

TEST_F(ReportLayoutTest, TheRequestPathFollowsTheModeAndTheLayoutsPlace) {
  // The two files hold different texts, so the text shown proves which one was read.
  prefix.writeFile("\\\\SRV\\VOXHUB\\INV_1.TXT", "view\r\n");
  prefix.writeFile("\\\\SRV\\VOXHUB\\tresk3\\temp\\INV_1.TXT", "print\r\n");
  struct Case {
    bool view;
    RequestPlace place;
    const char* path;
    const char* text;
  } cases[] = {
      {true, RequestPlace::ViewOrStoreTemp, "\\\\SRV\\VOXHUB\\INV_1.TXT", "view"},
      {false, RequestPlace::ViewOrStoreTemp, "\\\\SRV\\VOXHUB\\tresk3\\temp\\INV_1.TXT", "print"},
      {true, RequestPlace::StoreTemp, "\\\\SRV\\VOXHUB\\tresk3\\temp\\INV_1.TXT", "print"},
  };
  // The last case pairs view mode with StoreTemp: the mode must not matter there, and the path is
  // still the one under temp.
  for (const auto& c : cases) {
    state.viewMode = c.view;
    OneLineLayout layout(state, c.place);
    layout.run();
    EXPECT_EQ(state.requestPath, c.path);
    EXPECT_EQ(state.reportError, "");
    ASSERT_EQ(layout.pages().count(), 1);
    EXPECT_EQ(layout.control("Text").text(), c.text);
  }
}

TEST_F(ReportLayoutTest, AFailureOfTheInitialisationItselfIsAReportErrorNotAnEmptyReport) {
  state.viewMode = true;
  {
    OneLineLayout missing(state, RequestPlace::ViewOrStoreTemp);
    missing.run();
    // rfind with position 0 matches only at the start, as the message goes on with the path.
    EXPECT_EQ(state.reportError.rfind("File not found", 0), 0u) << state.reportError;
    EXPECT_EQ(state.requestPath, "\\\\SRV\\VOXHUB\\INV_1.TXT");
    EXPECT_TRUE(missing.cancelled());
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.pages().count(), 0);
  }
  // initialise() keeps an existing error text and abandons the run because of it, so a leftover
  // one would hide the picture failure.
  state.reportError.clear();
  prefix.writeFile("\\\\SRV\\VOXHUB\\INV_1.TXT", "text\r\n");
  prefix.writeFile("C:\\Logo", "this is no picture");
  OneLineLayout badLogo(state, RequestPlace::ViewOrStoreTemp);
  badLogo.logo = "C:\\Logo";
  badLogo.run();
  EXPECT_EQ(state.reportError, "Invalid picture");
  EXPECT_TRUE(badLogo.cancelled());
  // The request had been opened before the logo failed, so this shows that abandonRun() closed it.
  EXPECT_FALSE(badLogo.input().isOpen());
}

TEST_F(ReportLayoutTest, ColourSettingsPaintTaggedAndNamedControlsOnlyWhenABackgroundIsSet) {
  prefix.writeFile("\\\\SRV\\VOXHUB\\INV_1.TXT", "text\r\n");
  state.viewMode = true;
  struct Case {
    int32_t back, fore;
    report::Color titleBack, titleFore;
  } cases[] = {
      {kNoColor, 0x0000FF, report::kWhite, report::kBlack},  // no background: nothing changes
      {0x00FF00, kNoColor, 0x00FF00, report::kBlack},
      {0x00FF00, 0x0000FF, 0x00FF00, 0x0000FF},
  };
  for (const auto& c : cases) {
    state.backColor = c.back;
    state.foreColor = c.fore;
    OneLineLayout layout(state, RequestPlace::ViewOrStoreTemp);
    layout.run();
    EXPECT_EQ(layout.control("Title").backColor(), c.titleBack);
    EXPECT_EQ(layout.control("Title").foreColor(), c.titleFore);
    // The section passed is the page header, so the footer's "Total" is painted only through the
    // list of names.
    EXPECT_EQ(layout.control("Total").backColor(), c.titleBack);
    EXPECT_EQ(layout.control("Total").foreColor(), c.titleFore);
    // Neither tagged nor named, "Plain" keeps its default colours in every case.
    EXPECT_EQ(layout.control("Plain").backColor(), report::kWhite);
    EXPECT_EQ(layout.control("Plain").foreColor(), report::kBlack);
  }
}

}  // namespace
