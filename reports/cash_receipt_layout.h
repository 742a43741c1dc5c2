#pragma once
// The cash receipt layout `CashReceipt2` (layout letter "C"): a narrow receipt for the cash
// roll. The report header holds the store, the sale's numbers and the customer; each sale line
// is one detail row of up to four rows (line name, part and description, the shipped quantity
// with its amounts, the back-ordered quantity with its "B/O" or "S/O" amounts), whose height
// follows what it shows; the report footer holds the "S", "P" and "M" texts, the signature and
// the copy name. Printed copies each carry their own copy name in the footer.
#include <cstdint>
#include <memory>
#include <optional>

#include "reports/line_collections.h"
#include "reports/report_layout.h"
#include "reports/report_output.h"

namespace reports {

class CashReceipt2 : public ReportLayout {
 public:
  explicit CashReceipt2(ReportState& state);

  // The sale lines read so far; nullptr before the first one.
  const InvoiceDetailsSig* lines() const { return lines_.get(); }

  // Geometry, in twips.
  static constexpr report::Twips kContentWidth = 4230;
  static constexpr report::Twips kReportHeaderHeight = 4695;
  static constexpr report::Twips kStoredDetailHeight = 1272;
  static constexpr report::Twips kReportFooterHeight = 2535;
  // Row heights: a remark, an item's first two rows, and each further row it shows.
  static constexpr report::Twips kRemarkHeight = 250;
  static constexpr report::Twips kItemHeight = 915;
  static constexpr report::Twips kExtraRowHeight = 230;

 protected:
  void dataInitialize() override;
  void fetchData(bool& eof) override;
  void sectionFormat(report::Section& section) override;
  void reportEnd() override;

 private:
  friend class CashReceiptReader;

  void buildReportHeader();
  void buildDetail();
  void buildReportFooter();
  void showItemRow(const Inv1DetailSig& line);
  void showRemarkRow(const Inv1DetailSig& line);
  InvoiceDetailsSig& linesForAdding();
  // Where the copy name goes in a print: the copy-name field's place on the last page.
  std::optional<CopyStamp> copyNameStamp();

  std::unique_ptr<InvoiceDetailsSig> lines_;  // created on first use
  report::Twips detailHeight_ = kStoredDetailHeight;
  int32_t fetchPosition_ = 0;
};

}  // namespace reports
