#pragma once
// The shop quote layout `ShopQuote2` (a "SHOPQ" request): a repair quote on full-width pages.
// The page header is the shop header with the heading "SHOP QUOTE" and the column heads; each
// detail row is a quoted part or service with its quantity, list, net and extended price between
// column rules, or a remark across the columns with the rules still drawn; the report footer
// holds the totals, each with its credit mark. Printed as one job of the requested copies; never
// exported as a PDF and never signed.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "reports/line_collections.h"
#include "reports/shop_layout.h"

namespace reports {

class ShopQuote2 : public ShopLayout {
 public:
  explicit ShopQuote2(ReportState& state);

  // The quote lines read so far; nullptr before the first one.
  const QuoteDtls* lines() const { return lines_.get(); }
  // Fields 2 to 5 of the last "E" record; nothing shows them.
  const std::array<std::string, 4>& eRecord() const { return eRecord_; }

  static constexpr report::Twips kPageHeaderHeight = 6135;
  static constexpr report::Twips kDetailHeight = 270;
  static constexpr report::Twips kReportFooterHeight = 1350;

 protected:
  void prepareData() override;
  std::unique_ptr<ReportReader> makeReader() override;
  std::optional<std::string_view> pdfFolder() const override;
  void fetchData(bool& eof) override;

 private:
  friend class ShopQuoteReader;

  void buildPageHeader();
  void buildDetail();
  void buildReportFooter();
  QuoteDtls& linesForAdding();

  std::unique_ptr<QuoteDtls> lines_;  // created on first use
  std::array<std::string, 4> eRecord_;
  int32_t fetchPosition_ = 0;
};

}  // namespace reports
