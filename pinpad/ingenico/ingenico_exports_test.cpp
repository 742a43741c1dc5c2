// The Ingenico pads through the library's exports at their C boundary, in this process so that
// the operator's buttons can be pressed: a signature shown for the operator's Retry and OK, the
// 3070's yes/no question on the PC, and the close that frees the family's window.
#include <QPushButton>

#include "components/report/picture.h"
#include "pinpad/core/exports/core_registration.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/test_helpers/stand_in_setup_pages.h"
#include "pinpad/ingenico/ingenico_family.h"
#include "pinpad/ingenico/ingenico_test_fixture.h"
#include "platform/known_folders.h"

namespace pinpad {
namespace {

class IngenicoExports : public pinpad_test::IngenicoTest {
 protected:
  void SetUp() override {
    IngenicoTest::SetUp();
    RegisterCore();
    RegisterIngenicoFamily();
  }
  void TearDown() override {
    exports::PINDevice_Close(0);
    IngenicoTest::TearDown();
    pinpad_test::ForgetSetupPages();
    test_support::ForgetLibraryState();
  }
};

TEST_F(IngenicoExports, ASignatureShownForRetryAndOKIsTheFileTheReportsOpen) {
  pad.script({"Customer.Form5\t0\tpoints=30,30 60,80 120,40 200,90\tkey=Enter\tafter=10"});
  int retries = 0;
  onWindow([](TfrmOPOSStatus& w) { return canPress(w.btnRetry); },
           [&](TfrmOPOSStatus& w) {
             ++retries;
             w.btnRetry->click();
             onWindow([](TfrmOPOSStatus& x) { return canPress(x.btnAccept); },
                      [](TfrmOPOSStatus& x) { x.btnAccept->click(); });
           });
  char file[KEYSTREL_FILE_NAME_SIZE] = "";
  ASSERT_EQ(exports::PINDevice_PromptSignature(0, "Sign here", file, 1), kSuccess);
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(std::string(file), platform::tempFolder() + "Signature.bmp");
  EXPECT_FALSE(report::Picture::load(file).isNull());
  EXPECT_EQ(pad.logOf("SignatureCapture.DisplayFormOnDevice\tindex=5").size(), 2u);
  // The close frees the window, its pad object and the controls.
  EXPECT_EQ(exports::PINDevice_Close(0), kSuccess);
  EXPECT_EQ(frmOPOSStatus, nullptr);
  EXPECT_EQ(CurrentOPOSPad, nullptr);
  EXPECT_EQ(pad.logOf("SignatureCapture.Destroyed").size(), 1u);
}

TEST_F(IngenicoExports, The3070AsksItsYesNoQuestionOnThePC) {
  configure(kIngenico3070);
  ui.messageAnswers.push_back(platform::kIdNo);
  uint8_t yes = 9;
  EXPECT_EQ(exports::PINDevice_PromptYesNo(0, "Receipt?", &yes), kSuccess);
  EXPECT_EQ(yes, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "Question");
  EXPECT_TRUE(pad.logOf("SignatureCapture.DisplayFormOnDevice\tindex=2").empty());
  char file[KEYSTREL_FILE_NAME_SIZE] = "x";
  EXPECT_EQ(exports::PINDevice_PromptSignature(0, "Sign", file, 0), kFunctionNotSupported);
}

TEST_F(IngenicoExports, WithoutTheControlsTheCallFailsAndTheNextOneTriesAgain) {
  ASSERT_EQ(platform::com::unregisterServerLibrary(KEL_OPOS_LIBRARY), S_OK);
  EXPECT_EQ(exports::PINDevice_Init(0), kFunctionFailed);
  EXPECT_EQ(frmOPOSStatus, nullptr);
  EXPECT_EQ(CurrentOPOSPad, nullptr);
  ASSERT_EQ(platform::com::registerServerLibrary(KEL_OPOS_LIBRARY), S_OK);
  EXPECT_EQ(exports::PINDevice_Init(0), kSuccess);
}

}  // namespace
}  // namespace pinpad
