/*
 * Exercises the choice between a back order and a special order on plain texts, with no report
 * behind it. A table of net, shipped, back-ordered and extended texts goes through
 * MakeBackOrderRow, then AmountValue and WholeCents are checked on their own.
 */
#include "reports/back_order_row.h"

#include <gtest/gtest.h>

namespace {

using namespace reports;

// For example, 1,234.50 x 1 is not 3,703.50, so the row is "S/O" and charges 1,234.50 x 2 =
// 2,469.00, while the line itself drops to 1,234.50.
TEST(BackOrderRow, ComparesInWholeCentsAndChargesASpecialOrderNow) {
  struct Case {
    const char *net, *shipped, *backOrdered, *extended;
    const char* text;
    const char* rowAmount;
    const char* shippedAmount;  // nullptr: the line keeps its own
  } cases[] = {
      {"8.00", "2", "1", "16.00", "B/O", "0.00", nullptr},
      {"0.1", "3", "2", "0.30", "B/O", "0.00", nullptr},  // 0.1 x 3 is not exactly 0.3 in binary
      {"1,234.50", "1", "1", "1,234.50", "B/O", "0.00", nullptr},
      {"1,234.50", "2", "1", "2469", "B/O", "0.00", nullptr},
      {"8.00", "0", "3", "0.00", "B/O", "0.00", nullptr},  // nothing shipped, nothing charged
      {"8.00", "0", "3", "24.00", "S/O", "24.00", ".00"},  // the special order is charged now
      {"0.25", "1", "2", "0.75", "S/O", ".50", ".25"},
      {"1,234.50", "1", "2", "3,703.50", "S/O", "2,469.00", "1,234.50"},
      {"8.00", "2", "1", "16.01", "S/O", "8.00", "16.00"},  // one cent off is a difference
      {"1.005", "1", "1", "1.01", "B/O", "0.00", nullptr},
      {"-4.00", "1", "1", "-4.00", "B/O", "0.00", nullptr},
      {"abc", "2", "1", "", "B/O", "0.00", nullptr},  // text that is no amount reads as 0
  };
  for (const auto& c : cases) {
    const BackOrderRow row = MakeBackOrderRow(c.net, c.shipped, c.backOrdered, c.extended);
    const std::string what = std::string(c.net) + " x " + c.shipped + " vs " + c.extended;
    EXPECT_EQ(row.text, c.text) << what;
    EXPECT_EQ(row.extended, c.rowAmount) << what;
    EXPECT_EQ(row.shippedExtended.has_value(), c.shippedAmount != nullptr) << what;
    // Presence was already compared above; this guard keeps a mismatch a plain test failure
    // instead of reading an empty optional.
    if (c.shippedAmount && row.shippedExtended) {
      EXPECT_EQ(*row.shippedExtended, c.shippedAmount) << what;
    }
  }
}

TEST(BackOrderRow, AmountsReadWithoutThousandsSeparators) {
  EXPECT_DOUBLE_EQ(AmountValue("1,234.50"), 1234.5);
  EXPECT_DOUBLE_EQ(AmountValue(" 12"), 12);
  EXPECT_DOUBLE_EQ(AmountValue("3 PCS"), 3);
  EXPECT_DOUBLE_EQ(AmountValue(""), 0);
  EXPECT_EQ(WholeCents(0.1 * 3), 30);
  // Away from zero: -234.5 cents becomes -235, where rounding half up would give -234.
  EXPECT_EQ(WholeCents(-2.345), -235);
  EXPECT_EQ(WholeCents(1234.5), 123450);
}

}  // namespace
