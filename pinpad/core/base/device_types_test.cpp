#include "pinpad/core/base/device_types.h"

#include <gtest/gtest.h>

namespace {

using namespace pinpad;

TEST(TranResult, TextsAndUnknownCodes) {
  EXPECT_EQ(TranResultText(0), "Success");
  EXPECT_EQ(TranResultText(9), "Invalid Credit Card Number");
  EXPECT_EQ(TranResultText(19), "Card Blocked");
  EXPECT_EQ(TranResultText(20), "Unknown error code:  20");
  EXPECT_EQ(TranResultText(-1), "Unknown error code:  -1");
}

TEST(DeviceType, ExactNamesOnlyAndEveryTypeOnExactlyOnePath) {
  EXPECT_EQ(DeviceTypeFromDisplayName("VeriFone Mx 860"), 17);
  EXPECT_EQ(DeviceTypeFromDisplayName("verifone mx 860"), 0);
  EXPECT_EQ(DeviceTypeFromDisplayName("VeriFone Mx 860 "), 0);
  EXPECT_EQ(DeviceTypeFromDisplayName("Ingenico iPP320 (US)"), 25);
  // A number without a display name gives an empty text.
  EXPECT_EQ(DeviceDisplayName(12), "");
  EXPECT_EQ(DeviceDisplayName(5), "VeriFone SC 5000 (Canadian Debit)");

  size_t n = 0;
  const DeviceType* all = AllDeviceTypes(&n);
  EXPECT_EQ(n, 22u);
  int generic = 0;
  for (size_t i = 0; i < n; ++i) {
    int32_t t = all[i];
    // The round trip also proves that no two listed types share a name, since only one of them
    // could come back.
    EXPECT_EQ(DeviceTypeFromDisplayName(DeviceDisplayName(t)), t);
    // The three answers are added as numbers, so a sum of 1 rules out both a type on no path and a
    // type on two.
    int paths = IsSecondGenerationType(t) + IsStatusWindowType(t) + IsFamilyType(t);
    EXPECT_EQ(paths, t == 0 ? 0 : 1) << t;
    generic += IsGenericType(t);
  }
  EXPECT_EQ(generic, 12);
}

TEST(IngenicoFormFiles, ByFormNumber) {
  EXPECT_EQ(IngenicoFormFile(1), "Logo.icg");
  EXPECT_EQ(IngenicoFormFile(6), "SlideSh1.icg");
  EXPECT_EQ(IngenicoFormFile(11), "PIN.icg");
  EXPECT_EQ(IngenicoFormFile(0), "");
  EXPECT_EQ(IngenicoFormFile(12), "");
}

}  // namespace
