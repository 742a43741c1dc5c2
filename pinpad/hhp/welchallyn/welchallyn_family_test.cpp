/*
 * Registers the family once and then reads it back, the driver tables both by name and by device
 * type, the set-up page and slide images by type alone.
 */
#include "pinpad/hhp/welchallyn/welchallyn_family.h"

#include <gtest/gtest.h>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/slide_image_device.h"

namespace pinpad {
namespace {

TEST(WelchAllynFamily, RegistersBothPadsUnderTheirRowsNames) {
  RegisterWelchAllynFamily();
  const DriverEntries& hhp3100 = DriverEntriesOf("HHP3100");
  for (bool present :
       {bool(hhp3100.Init), bool(hhp3100.Close), bool(hhp3100.Reset), bool(hhp3100.CardSwipe),
        bool(hhp3100.PromptDebitOrCredit), bool(hhp3100.PromptYesNo), bool(hhp3100.PromptDebitPIN),
        bool(hhp3100.PromptSignature), bool(hhp3100.DisplayText), bool(hhp3100.ShowLogo)})
    EXPECT_TRUE(present);
  // Compares addresses, not contents: the lookup by type must end at the very table filed under
  // the name.
  EXPECT_EQ(DriverEntriesFor(kWelchAllynHHP3100), &hhp3100);
  const DriverEntries& hhp1500 = DriverEntriesOf("HHP1500");
  EXPECT_EQ(DriverEntriesFor(kWelchAllynHHP1500), &hhp1500);
  EXPECT_TRUE(hhp1500.PromptSignature && hhp1500.PromptYesNo && hhp1500.CardSwipe);
  // These entries have to stay empty, which is how the table shows what the HHP 1500 cannot do.
  EXPECT_FALSE(hhp1500.PromptDebitPIN || hhp1500.DisplayText || hhp1500.ShowLogo);

  const SetupPage* page = SetupPageOf(kWelchAllynHHP3100);
  // Stops the test here on null, because the next lines read through the pointer.
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->caption, "HHP TT3101");
  EXPECT_EQ(page->objectName, "tab3101");
  EXPECT_EQ(SetupPageOf(kWelchAllynHHP1500), nullptr) << "the dialog never offers the 1500";

  const SlideImageDevice images = SlideImageDeviceOf(kWelchAllynHHP3100);
  EXPECT_EQ(images.storage, SlideStorage::PadImages);
  EXPECT_TRUE(images.picture.monochrome);
  EXPECT_EQ(images.picture.width, 320);
  EXPECT_EQ(images.picture.height, 240);
  // The HHP 1500 is registered with an empty value, so no storage is expected.
  EXPECT_EQ(SlideImageDeviceOf(kWelchAllynHHP1500).storage, SlideStorage::None);
}

}  // namespace
}  // namespace pinpad
