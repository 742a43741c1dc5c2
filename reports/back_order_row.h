#pragma once
// The back-order row of a cash receipt line: "B/O" when the shipped amount is the extended
// amount (the rest follows later at no charge now), "S/O" when it is not (a special order: the
// back-ordered part is charged now), with the amounts the row and the line then show.
//
// Amounts are compared in whole cents, and texts are read without their thousands separators,
// so "0.1" x "3" matches "0.30" and "1,234.50" reads as 1234.50.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reports {

// The number a request's amount or quantity text stands for: its leading number once every ","
// is removed; 0 when there is none.
double AmountValue(std::string_view text);
// The amount in whole cents, rounded half away from zero after taking it to 15 significant
// digits (so 1.005 is 101 cents, as the "#,###.00" format shows it).
int64_t WholeCents(double amount);

struct BackOrderRow {
  std::string text;      // "B/O" or "S/O"
  std::string extended;  // the row's amount: "0.00", or net x back-ordered as "#,###.00"
  // For "S/O", net x shipped as "#,###.00", which replaces the line's extended amount.
  std::optional<std::string> shippedExtended;
};

BackOrderRow MakeBackOrderRow(std::string_view net, std::string_view shipped,
                              std::string_view backOrdered, std::string_view extended);

}  // namespace reports
