#include "reports/line_collections.h"

#include <gtest/gtest.h>

namespace {

TEST(InvoiceDetailsSig, KeepsValuesAsGivenInTheOrderAdded) {
  reports::InvoiceDetailsSig lines;
  EXPECT_EQ(lines.Count(), 0);
  auto a = lines.Add("2", "1", "1", "ABC", "P-1", "Filter", "10.00", "8.00", "8.00", "CR", "");
  lines.Add("", "", "", "REM", "Remark text", "", "", "", "", "", "Line Name");
  lines.Add("", "", "", "", "", "", "", "", "", "", "");
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.Item(1), a);
  EXPECT_EQ(a->Qty, "1");
  EXPECT_EQ(a->CR, "CR");
  EXPECT_EQ(a->LineName, "");
  EXPECT_EQ(lines.Item(2)->Part, "Remark text");
  EXPECT_EQ(lines.Item(2)->LineName, "Line Name");
  EXPECT_EQ(lines.Item(3)->Line, "");
}

}  // namespace
