#pragma once
// The shop receipt layout `ShopReceipt` (a "SHOPR" request): a repair job taken in by the shop,
// on full-width pages. The page header holds the job number twice with a barcode of the job
// each time, the shop's logo or address, page n of m, the bill-to and ship-to blocks and the
// repair details; each detail row is one requested service; the page footer repeats page n of
// m; the report footer holds the legal text and the customer's signature, found by the shop
// reference. Printed as one job of the requested copies; exported into "\tresk\shoprec\".
#include <cstdint>
#include <memory>

#include "reports/line_collections.h"
#include "reports/shop_layout.h"

namespace reports {

class ShopReceipt : public ShopLayout {
 public:
  explicit ShopReceipt(ReportState& state);

  // The requested services read so far; nullptr before the first one.
  const ShopDets* lines() const { return lines_.get(); }

  static constexpr report::Twips kPageHeaderHeight = 6435;
  static constexpr report::Twips kDetailHeight = 230;
  static constexpr report::Twips kPageFooterHeight = 285;
  static constexpr report::Twips kReportFooterHeight = 1230;

 protected:
  void prepareData() override;
  std::unique_ptr<ReportReader> makeReader() override;
  std::optional<std::string_view> pdfFolder() const override;
  void fetchData(bool& eof) override;

 private:
  friend class ShopReceiptReader;

  void buildPageHeader();
  void buildDetail();
  void buildPageFooter();
  void buildReportFooter();
  ShopDets& linesForAdding();

  std::unique_ptr<ShopDets> lines_;  // created on first use
  int32_t fetchPosition_ = 0;
};

}  // namespace reports
