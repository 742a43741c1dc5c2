#pragma once
// The report layouts by kind, as the start chooses them from the request.
#include <memory>
#include <string_view>

#include "reports/report_layout.h"

namespace reports {

enum class LayoutKind { Invoice, Laser, CashReceipt, ShopReceipt, ShopQuote };

// A new layout of that kind over the state, or nullptr for a kind this build has no layout for.
std::unique_ptr<ReportLayout> MakeLayout(LayoutKind kind, ReportState& state);

std::string_view LayoutName(LayoutKind kind);  // the layout's class name

}  // namespace reports
