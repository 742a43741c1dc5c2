/*
 * Exercises SignatureControl directly, without COM, over a scripted tablet that records each call
 * and plays the signer. The fixture writes a workstation into a temporary prefix, builds the
 * control around the tablet and collects what controlShutdown reports. A typical test calls
 * show(), then setNumber(), then signs and touches the pad, and ends with OkayClick or a button
 * click. Results are read from the label texts, the recorded tablet calls, the message boxes, the
 * host events and the files in the prefix. The engine module is shared by the whole process, so it
 * is reset around each test.
 */
#include "sigcontrol/signature_control.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <vector>

#include "platform/errors.h"
#include "recordengine/engine_module.h"
#include "sigcontrol/sigcontrol_test_support.h"
#include "sim/tablet/scripted_tablet.h"
#include "testing/recording_ui.h"

namespace sigcontrol {
namespace {

using testsupport::kLinkRoot;

class SignatureControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Several tests check whether showing the control started the engine, so an engine left over
    // from an earlier test would falsify them.
    recordengine::ResetModule();
    // The control takes ownership of the tablet. The raw pointer is kept first because the
    // unique_ptr is empty after the move.
    auto tablet = std::make_unique<sim::ScriptedTablet>();
    pad = tablet.get();
    control = std::make_unique<SignatureControl>(std::move(tablet));
    control->controlShutdown = [this](int16_t canc) { events.push_back(canc); };
  }
  void TearDown() override {
    // The control goes first, while the engine module it shares is still in place.
    control.reset();
    recordengine::ResetModule();
  }
  // The workstation files are written before the control is shown, because UserControl_Show
  // decides from them whether the engine starts.
  void show(const std::string& settings = "", bool withLinksFile = true) {
    testsupport::WriteWorkstation(prefix, settings, withLinksFile);
    control->show();
    control->UserControl_Show();
  }
  // setinvnumber comes last: it reads xInvNumber at that moment, and the label it sets depends on
  // Shop, giving "Shop Reference: 42" for 1 and "Invoice: 42" for 0.
  void setNumber(platform::com::Variant number, int32_t shop) {
    control->xInvNumber = std::move(number);
    control->Shop = shop;
    control->setinvnumber();
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
  // Borrowed from the control, so valid only as long as the control made in SetUp lives.
  sim::ScriptedTablet* pad = nullptr;
  std::unique_ptr<SignatureControl> control;
  std::vector<int16_t> events;
};

TEST_F(SignatureControlTest, ShowStartsTheEngineAndPreparesTheTablet) {
  show();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(recordengine::Module().engine);
  EXPECT_EQ(control->lblVersion()->text().toStdString(), "Version 1.00.0000");
  const std::vector<std::string> expected{"put 28 1",
                                          "call 99 0 240 128 200 250 2000 1300",
                                          "put 7 500",
                                          "put 9 2650",
                                          "put 8 400",
                                          "put 10 2100",
                                          "put 5 2150",
                                          "put 6 1700",
                                          "call 101 0 0 1 1",
                                          "call 100 1 0 0 1 1",
                                          "call 105 0 0 0 240 128",
                                          "put 60 2",
                                          "put 28 1",
                                          "call 67"};
  // The start sequence has 14 entries, so at least 20 calls are required. The check also keeps the
  // iterator ranges below inside the recorded calls.
  ASSERT_GE(pad->calls().size(), expected.size() + 6);
  EXPECT_EQ(std::vector<std::string>(pad->calls().begin(), pad->calls().begin() + expected.size()),
            expected);
  // Only the two ends of the recording are compared; the calls between them may change without
  // failing the test.
  const std::vector<std::string> tail{"call 101 32 36 200 50", "call 100 1 32 36 200 50",
                                      "call 106 1 1 10 95 63 24", "call 106 0 1 184 95 47 24",
                                      "call 113 1"};
  EXPECT_EQ(std::vector<std::string>(pad->calls().end() - tail.size(), pad->calls().end()), tail);
}

TEST_F(SignatureControlTest, AcceptedShopSignatureIsWrittenThenTheHostIsTold) {
  show();
  setNumber("42", 1);
  EXPECT_EQ(control->Label2()->text().toStdString(), "Shop Reference: 42");
  pad->sign(5);
  pad->touch(0);
  EXPECT_EQ(control->lblLCD()->text().toStdString(), "LCD Signing...") << "5 points do not accept";
  // The refused touch leaves the first five points on the pad, so five more make ten, and the same
  // touch is now accepted.
  pad->sign(5);
  pad->touch(0);
  EXPECT_EQ(control->lblLCD()->text().toStdString(), "LCD clicked 'OKAY' ");
  EXPECT_TRUE(events.empty()) << "the image is written only by OkayClick";
  EXPECT_TRUE(control->OkayClick().saved);
  // A non-zero Shop selects the shop folder and the SR prefix; with Shop 0 the same number would
  // go to sign\invoice\42.jpg.
  const std::string path = std::string(kLinkRoot) + "\\sign\\shop\\SR42.jpg";
  EXPECT_TRUE(pad->called("call 71 " + path));
  EXPECT_TRUE(platform::fileExists(path));
  EXPECT_EQ(events, std::vector<int16_t>{0});
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(pad->getProperty(tablet::kTabletState), 0);
}

TEST_F(SignatureControlTest, OkayClickRefusesWithoutSignatureOrUsableNumber) {
  show();
  // Neither a signature nor a number is present yet, and the missing signature is what gets
  // reported. The empty failure text and the absent event mark this refusal as one that can be
  // retried.
  const auto unsigned_ = control->OkayClick();
  EXPECT_FALSE(unsigned_.saved);
  EXPECT_EQ(unsigned_.failure, "") << "the clerk may still sign";
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "No Signature Captured!");
  EXPECT_EQ(ui.messages[0].title, "Quorra");
  EXPECT_TRUE(events.empty());
  pad->sign(10);
  // The first case must stay first: "77" is only assigned, and as no setinvnumber has run yet, the
  // control still has no number text to build a path from. The others are taken over but refused
  // for path characters, emptiness or a space.
  struct Case {
    platform::com::Variant number;
    bool callSetinvnumber;
  } cases[] = {{"77", false}, {"..\\..\\x", true}, {"", true}, {"a b", true}};
  for (const Case& c : cases) {
    ui.messages.clear();
    control->xInvNumber = c.number;
    if (c.callSetinvnumber) control->setinvnumber();
    const auto refused = control->OkayClick();
    EXPECT_FALSE(refused.saved);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Invalid invoice number"), std::string::npos)
        << ui.messages[0].text;
    EXPECT_EQ(refused.failure, ui.messages[0].text);
  }
  // Nothing can be saved for such a number: the host hears so each time instead of waiting.
  EXPECT_EQ(events, std::vector<int16_t>(4, 1));
  // rfind with position 0 matches only at the start of the text, so this asserts that no recorded
  // call begins with the image write, "call 71".
  for (const auto& call : pad->calls()) EXPECT_NE(call.rfind("call 71", 0), 0u) << call;
}

TEST_F(SignatureControlTest, AnImageThatWasNotWrittenIsNoAcceptance) {
  show();
  setNumber(int32_t{880001}, 0);
  EXPECT_EQ(control->Label2()->text().toStdString(), "Invoice: 880001");
  // An image from an earlier signing lies at the very path the control will write to.
  prefix.writeFile(std::string(kLinkRoot) + "\\sign\\invoice\\880001.jpg", "old");
  pad->sign(10);
  pad->failNextWrite();
  const auto failed = control->OkayClick();
  EXPECT_FALSE(failed.saved);
  EXPECT_EQ(failed.failure, "Signature Not Saved!  Cannot write " + std::string(kLinkRoot) +
                                "\\sign\\invoice\\880001.jpg");
  EXPECT_EQ(events, std::vector<int16_t>{1});
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_FALSE(platform::fileExists(std::string(kLinkRoot) + "\\sign\\invoice\\880001.jpg"))
      << "the older image must not pass as the new one";
}

TEST_F(SignatureControlTest, DeclineTellsTheHostAndWritesNothing) {
  show();
  setNumber("42", 0);
  pad->sign(10);
  // Clicking the button, instead of calling btnCancel_Click, also covers the connection between
  // the two.
  control->btnCancel()->click();
  EXPECT_EQ(events, std::vector<int16_t>{1});
  EXPECT_FALSE(platform::fileExists(std::string(kLinkRoot) + "\\sign\\invoice\\42.jpg"));
  for (const auto& call : pad->calls()) EXPECT_NE(call.rfind("call 71", 0), 0u) << call;
  EXPECT_EQ(pad->getProperty(tablet::kTabletState), 0);
}

TEST_F(SignatureControlTest, ACustomerNumberThatIsNoNumberDoesNotStopTheShow) {
  // The unusable setting costs only the engine: the tablet is still prepared to its last call, and
  // a signature can be saved without an engine.
  show("CustomerNumber=abc\r\n");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(recordengine::Module().engine);
  EXPECT_TRUE(pad->called("call 113 1"));
  setNumber("7", 0);
  pad->sign(10);
  control->OkayClick();
  EXPECT_TRUE(platform::fileExists(std::string(kLinkRoot) + "\\sign\\invoice\\7.jpg"));
  EXPECT_EQ(events, std::vector<int16_t>{0});
}

TEST_F(SignatureControlTest, ShowWithoutLinksFileGoesOnAndCreatesNone) {
  show("", false);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(recordengine::Module().engine);
  EXPECT_TRUE(pad->called("call 113 1"));
  EXPECT_FALSE(platform::fileExists(testsupport::kLinksFile));
}

TEST_F(SignatureControlTest, AFailingShowStepIsReportedAsTheControlShowError) {
  testsupport::WriteWorkstation(prefix);
  // A tablet that refuses the first member the start sequence calls.
  struct Refusing : tablet::TabletControl {
    // The show sequence opens with a property put ("put 28 1"), so throwing here is enough to fail
    // it at its first step.
    void putProperty(int32_t, int32_t) override {
      throw platform::Error(438, "SigPlus", "Object doesn't support this property or method");
    }
    int32_t getProperty(int32_t) override { return 0; }
    int32_t callMethod(int32_t, std::vector<tablet::Variant>) override { return 0; }
    void setEventHandler(EventHandler) override {}
    QWidget* widget() override { return nullptr; }
  };
  // Replacing the control destroys the scripted tablet, so pad must not be used in the rest of
  // this test. The new control has no controlShutdown handler either.
  control = std::make_unique<SignatureControl>(std::make_unique<Refusing>());
  control->UserControl_Show();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "Quorra Error");
  EXPECT_EQ(ui.messages[0].text,
            " Error 438  Object doesn't support this property or method\r\n in Control Show "
            "routine \r\n\r\n");
  // The style is a set of flags, so only the one bit is tested.
  EXPECT_TRUE(ui.messages[0].style & platform::kMbSystemModal);
}

TEST_F(SignatureControlTest, RetryAndTheClearAreaPrepareTheTabletAgain) {
  show();
  pad->sign(10);
  // Showing the control already recorded "call 67" and "call 99"; without clearing, the checks
  // below would match those older entries.
  pad->clearCalls();
  pad->touch(1);
  EXPECT_TRUE(pad->called("call 67"));
  EXPECT_EQ(control->lblLCD()->text().toStdString(), "LCD Ready");
  pad->clearCalls();
  control->btnClear()->click();
  EXPECT_TRUE(pad->called("call 99 0 240 128 200 250 2000 1300"));
  EXPECT_EQ(control->lblLCD()->text().toStdString(), "LCD Ready");
}

}  // namespace
}  // namespace sigcontrol
