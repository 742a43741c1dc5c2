/*
 * Turns a layout kind into a new layout object over the caller's state, or into its class name as
 * text. The two switches cover the same kinds, so a new kind needs a case in each.
 */
#include "reports/layouts.h"

#include "reports/cash_receipt_layout.h"
#include "reports/invoice.h"
#include "reports/laser.h"
#include "reports/shop_quote_layout.h"
#include "reports/shop_receipt_layout.h"

namespace reports {

std::unique_ptr<ReportLayout> MakeLayout(LayoutKind kind, ReportState& state) {
  switch (kind) {
    case LayoutKind::Invoice: return std::make_unique<Invoice>(state);
    case LayoutKind::Laser: return std::make_unique<Laser>(state);
    case LayoutKind::CashReceipt: return std::make_unique<CashReceipt2>(state);
    case LayoutKind::ShopReceipt: return std::make_unique<ShopReceipt>(state);
    case LayoutKind::ShopQuote: return std::make_unique<ShopQuote2>(state);
  }
  // Every named kind has returned by now, so only a value from outside the enum gets here.
  return nullptr;
}

std::string_view LayoutName(LayoutKind kind) {
  switch (kind) {
    case LayoutKind::Invoice: return "Invoice";
    case LayoutKind::Laser: return "Laser";
    case LayoutKind::CashReceipt: return "CashReceipt2";
    case LayoutKind::ShopReceipt: return "ShopReceipt";
    case LayoutKind::ShopQuote: return "ShopQuote2";
  }
  return {};
}

}  // namespace reports
