// The form control against the simulated pad: forms stored and shown, keys, text, signatures.
#include <fstream>
#include <sstream>

#include "components/opos/opos_test_fixture.h"
#include "components/opos/point_array.h"
#include "platform/files.h"

namespace opos_test {
namespace {

using opos::OPOS_SUCCESS;

// Each test gets its own form control with a recorder attached. Scripts and sample forms are given
// to the simulated pad before the form they concern is displayed.
class FormControlTest : public OposTest {
 protected:
  void SetUp() override {
    // The base registers the control and service libraries, and creating the control by its ProgID
    // depends on that. The recorder is attached before any test opens the device, so no event can
    // come too early for it.
    OposTest::SetUp();
    form = create<IIVICMForm>(opos::kProgIdForm);
    events = std::make_unique<RecordedEvents>(form.get(), opos::DIID_IVICMFormEvents);
  }
  void open() {
    openClaimEnable(form.get());
    // Lets a single DataEvent through and is cleared by it, so a test that expects a second one
    // must set it again.
    form->put_DataEventEnabled(true);
  }
  // A sample form copied to a Windows path of the prefix.
  std::string formFile(std::string_view name) {
    const std::string path = "C:\\Forms\\" + std::string(name);
    std::ifstream in(sim::SampleFormsFolder() / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    prefix.writeFile(path, bytes.str());
    return path;
  }

  ComPtr<IIVICMForm> form;
  std::unique_ptr<RecordedEvents> events;
};

TEST_F(FormControlTest, StoresFormFilesAndShowsThem) {
  open();
  int32_t rc = -1;
  form->StoreFormOnDevice(2, formFile("YesNo.icg"), &rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  form->DisplayFormOnDevice(2, "", &rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  form->DisplayFormOnDevice(3, "", &rc);
  EXPECT_EQ(rc, opos::OPOS_E_NOEXIST) << "form 3 was never stored";
  form->StoreFormOnDevice(3, "C:\\Forms\\Missing.icg", &rc);
  EXPECT_EQ(rc, opos::OPOS_E_NOEXIST);
  // This file exists and is small, so the control reads it and passes it on; the failure comes
  // from the service. The folder below is stopped earlier, by the control's own read.
  prefix.writeFile("C:\\Forms\\Broken.icg", "GIF89a");
  form->StoreFormOnDevice(3, "C:\\Forms\\Broken.icg", &rc);
  EXPECT_EQ(rc, opos::OPOS_E_FAILURE) << "the pad refuses what is no form";
  std::filesystem::create_directories(prefix.host("C:\\Forms\\Folder.icg"));
  form->StoreFormOnDevice(3, "C:\\Forms\\Folder.icg", &rc);
  EXPECT_EQ(rc, opos::OPOS_E_ILLEGAL);

  int32_t data = 2;
  std::string text;
  form->DirectIO(12, &data, &text, &rc);
  EXPECT_EQ(rc, OPOS_SUCCESS) << "form 2 exists";
  data = 5;
  form->DirectIO(12, &data, &text, &rc);
  EXPECT_EQ(rc, opos::OPOS_E_NOEXIST);
  data = 0;
  form->DirectIO(2, &data, &text, &rc);
  // The code of command 2 is not checked. Its effect shows here instead: form 2, found by the same
  // command 12 above, is now missing.
  data = 2;
  form->DirectIO(12, &data, &text, &rc);
  EXPECT_EQ(rc, opos::OPOS_E_NOEXIST) << "command 2 cleared every form";
}

TEST_F(FormControlTest, RaisesTheCodeOfTheKeyPressed) {
  pad.script({"Customer.Form2\t0\tkey=Yes\tafter=5"});
  open();
  int32_t rc = -1;
  form->StoreFormOnDevice(2, formFile("YesNo.icg"), &rc);
  form->DisplayFormOnDevice(2, "", &rc);
  ASSERT_TRUE(pumpUntil([&] { return events->count() == 1; }));
  // The number is the status the pad reports for the key Yes on this form; Enter on the signature
  // form below gives 58.
  EXPECT_EQ(events->lines()[0], "DataEvent 3");
}

TEST_F(FormControlTest, HandsOverTheSignatureAsNibbleText) {
  pad.script({"Customer.Form5\t0\tpoints=10,20 30,40|50,60\tkey=Enter"});
  pad.storeSampleForm(5, "Sign.icg");
  open();
  // Has to come before the query that succeeds, because the points are converted when they are
  // fetched.
  form->put_BinaryConversion(opos::OPOS_BC_NIBBLE);
  int32_t rc = -1;
  form->QuerySignatureBoxData(&rc);
  EXPECT_EQ(rc, opos::OPOS_E_NOEXIST) << "nothing signed yet";
  form->DisplayFormOnDevice(5, "", &rc);
  ASSERT_TRUE(pumpUntil([&] { return events->count() == 1; }));
  EXPECT_EQ(events->lines()[0], "DataEvent 58");
  form->QuerySignatureBoxData(&rc);
  ASSERT_EQ(rc, OPOS_SUCCESS);
  std::string points;
  form->get_PointArray(&points);
  const auto bytes = opos::NibbleDecode(points);
  ASSERT_TRUE(bytes);
  const auto strokes = opos::DecodePoints(*bytes);
  ASSERT_TRUE(strokes);
  ASSERT_EQ(strokes->size(), 2u);
  // The bar in the script separates strokes: 10,20 30,40|50,60 decodes to one stroke of two points
  // and one of a single point.
  EXPECT_EQ((*strokes)[0], (opos::SignatureStroke{{10, 20}, {30, 40}}));
  EXPECT_EQ((*strokes)[1], (opos::SignatureStroke{{50, 60}}));
}

TEST_F(FormControlTest, DropsTheCustomersActionWhenTheScreenChanged) {
  pad.script({"Customer.Form2\t0\tkey=Yes\tafter=300"});
  pad.storeSampleForm(1, "Logo.icg");
  pad.storeSampleForm(2, "YesNo.icg");
  open();
  int32_t rc = -1;
  form->DisplayFormOnDevice(2, "", &rc);
  // Replaces form 2 while its scripted key is still pending. The 500 ms of pumping must outlast
  // after=300, or a count of zero would prove nothing.
  form->DisplayFormOnDevice(1, "", &rc);
  pumpFor(500);
  EXPECT_EQ(events->count(), 0u);
}

TEST_F(FormControlTest, WritesTextWithTheFontChosen) {
  open();
  form->put_FontTypeface(2);
  int32_t rc = -1;
  form->DisplayText("Line 1\r\nLine 2", 0, &rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  form->DisplayTextAt(6, 0, "Title", 0, &rc);
  const std::string log = pad.logText();
  // The typeface is no argument of DisplayText, so finding 2 in the pad's log shows that the
  // control added its stored value.
  EXPECT_NE(log.find("SignatureCapture.DisplayText\ttext=\"Line 1\\r\\nLine 2\"\tattribute=0\t"
                     "typeface=2\t-> 0"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("SignatureCapture.DisplayTextAt\tline=6\tcolumn=0\ttext=\"Title\""),
            std::string::npos);
}

TEST_F(FormControlTest, SendsNothingBeforeItIsClaimedAndEnabled) {
  int32_t rc = -1, data = 0;
  std::string text;
  form->DirectIO(9, &data, &text, &rc);
  EXPECT_EQ(rc, opos::OPOS_E_CLOSED);
  form->Open("Ing6XXX", &rc);
  form->DirectIO(9, &data, &text, &rc);
  EXPECT_EQ(rc, opos::OPOS_E_NOTCLAIMED);
  // Claimed but not enabled: enough for DirectIO, while DisplayText also needs DeviceEnabled and
  // answers OPOS_E_DISABLED.
  form->Claim(1000, &rc);
  form->DirectIO(9, &data, &text, &rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
  form->DisplayText("x", 0, &rc);
  EXPECT_EQ(rc, opos::OPOS_E_DISABLED);
  // The overload with a result pointer gives up the claim through ReleaseClaim; it does not drop a
  // COM reference.
  form->Release(&rc);
  EXPECT_EQ(rc, OPOS_SUCCESS);
}

}  // namespace
}  // namespace opos_test
