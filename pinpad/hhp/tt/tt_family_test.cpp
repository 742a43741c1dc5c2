#include "pinpad/hhp/tt/tt_family.h"

#include <gtest/gtest.h>

#include "pinpad/core/base/device_type_table.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/drivers/driver_table.h"

namespace pinpad {
namespace {

// Every operation the TT pads' rows promise is served: none answers "Function not supported by
// device".
TEST(HHPTTFamily, ServesEveryOperationOfItsRows) {
  RegisterHHPTTFamily();
  for (int32_t type : {kHHPTT8810, kHHPTT8500, kHHPTT8501}) {
    const DeviceTypeRow* row = DeviceTypeRowOf(type);
    ASSERT_NE(row, nullptr);
    const DriverEntries* d = DriverEntriesFor(type);
    ASSERT_NE(d, nullptr) << type;
    EXPECT_EQ(d, &DriverEntriesOf(row->drivers));
    for (bool present :
         {bool(d->Init), bool(d->Close), bool(d->Reset), bool(d->CardSwipe),
          bool(d->PromptDebitOrCredit), bool(d->PromptYesNo), bool(d->PromptDebitPIN),
          bool(d->PromptSignature), bool(d->DisplayText), bool(d->ShowLogo)})
      EXPECT_TRUE(present) << row->displayName;
  }
}

}  // namespace
}  // namespace pinpad
