/*
 * Checks that the detail line collections put each argument into its own field, keep the order of
 * adding and count from 1. Each test fills a collection through Add and reads the lines back
 * through Item.
 */
#include "reports/line_collections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InvoiceDetailsSig, KeepsValuesAsGivenInTheOrderAdded) {
  reports::InvoiceDetailsSig lines;
  EXPECT_EQ(lines.Count(), 0);
  // Ordered 2 against shipped 1 shows that Qty takes the second argument, not the first.
  auto a = lines.Add("2", "1", "1", "ABC", "P-1", "Filter", "10.00", "8.00", "8.00", "CR", "");
  lines.Add("", "", "", "REM", "Remark text", "", "", "", "", "", "Line Name");
  lines.Add("", "", "", "", "", "", "", "", "", "", "");
  ASSERT_EQ(lines.Count(), 3);
  // Item gives back the very object that Add returned, not a copy of it.
  EXPECT_EQ(lines.Item(1), a);
  EXPECT_EQ(a->Qty, "1");
  EXPECT_EQ(a->CR, "CR");
  EXPECT_EQ(a->LineName, "");
  EXPECT_EQ(lines.Item(2)->Part, "Remark text");
  EXPECT_EQ(lines.Item(2)->LineName, "Line Name");
  // A line with every value blank still takes a place.
  EXPECT_EQ(lines.Item(3)->Line, "");
}

TEST(ShopDets, KeepOnlyTheServiceTextAndQuoteDtlsEveryValue) {
  reports::ShopDets services;
  auto s = services.Add("REPLACE BELT", "ignored");
  services.Add("", "");
  ASSERT_EQ(services.Count(), 2);
  EXPECT_EQ(services.Item(1), s);
  EXPECT_EQ(s->LineItem, "REPLACE BELT");
  EXPECT_EQ(s->LineItem2, "");
  // Removing position 1 moves the blank second line up into its place.
  services.Remove(1);
  EXPECT_EQ(services.Count(), 1);
  EXPECT_EQ(services.Item(1)->LineItem, "");

  reports::QuoteDtls quote;
  quote.Add("ABC", "P-1", "BELT", "2", "10.00", "8.00", "16.00", "CR");
  quote.Add("REM", "CALL BEFORE WORK", "", "", "", "", "", "");
  ASSERT_EQ(quote.Count(), 2);
  const auto& q = *quote.Item(1);
  EXPECT_EQ((std::vector<std::string>{q.Line, q.Part, q.Desc, q.Qty, q.Lst, q.Net, q.Ext, q.ExtCR}),
            (std::vector<std::string>{"ABC", "P-1", "BELT", "2", "10.00", "8.00", "16.00", "CR"}));
  EXPECT_EQ(quote.Item(2)->Part, "CALL BEFORE WORK");
}

}  // namespace
