#pragma once
// The invoice layout (layout letter "I"): the invoice family on a page header with the store's
// logo or address in the middle, the invoice number, page count and void mark at the top right,
// a strip of header boxes, and the sold-to and ship-to boxes.
#include "reports/invoice_layout.h"

namespace reports {

class Invoice : public InvoiceLayout {
 public:
  explicit Invoice(ReportState& state);

  static constexpr report::Twips kPageHeaderHeight = 6330;
  static constexpr report::Twips kReportFooterHeight = 2805;
};

}  // namespace reports
