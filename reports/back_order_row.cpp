/*
 * Turns the text amounts of an order line into a row, choosing between two row kinds by whether
 * net times shipped equals the extended amount in cents.
 */
#include "reports/back_order_row.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/text.h"

namespace reports {

double AmountValue(std::string_view text) {
  return platform::Val(platform::Replace(text, ",", ""));
}

int64_t WholeCents(double amount) {
  char digits[64];
  // Fifteen significant digits drop binary noise before rounding: 1.005 * 100 is held as
  // 100.49999999999999, prints as 100.5 and gives 101, not 100.
  std::snprintf(digits, sizeof digits, "%.15g", amount * 100.0);
  return static_cast<int64_t>(std::llround(std::strtod(digits, nullptr)));
}

BackOrderRow MakeBackOrderRow(std::string_view net, std::string_view shipped,
                              std::string_view backOrdered, std::string_view extended) {
  const double netValue = AmountValue(net);
  const double shippedAmount = netValue * AmountValue(shipped);
  // Compared as whole cents, since the product and the parsed text can differ in their last bits.
  if (WholeCents(shippedAmount) == WholeCents(AmountValue(extended)))
    return {"B/O", "0.00", std::nullopt};
  return {"S/O", platform::Format(netValue * AmountValue(backOrdered), "#,###.00"),
          platform::Format(shippedAmount, "#,###.00")};
}

}  // namespace reports
