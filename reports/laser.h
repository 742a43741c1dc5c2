#pragma once
// The laser layout (layout letter "L"): the invoice family arranged for a full-width laser form,
// with one strip of header boxes (date, time, salesman, store, invoice, P/O number, work order,
// page) under the logo, and bill-to and ship-to boxes named by account.
#include "reports/invoice_layout.h"

namespace reports {

class Laser : public InvoiceLayout {
 public:
  explicit Laser(ReportState& state);

  static constexpr report::Twips kPageHeaderHeight = 6408;
  static constexpr report::Twips kReportFooterHeight = 2895;
};

}  // namespace reports
