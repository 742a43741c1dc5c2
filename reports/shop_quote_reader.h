#pragma once
// The reader of the shop quote: flags and counts ("*"; its PDF and signature flags change
// nothing on a quote), the header ("H", 30 fields, field 31 optional), the totals ("F"), the
// quote lines ("D") and the "E" record, which is kept and not shown.
#include "reports/report_reader.h"

namespace reports {

class ShopQuote2;

class ShopQuoteReader : public ReportReader {
 public:
  explicit ShopQuoteReader(ShopQuote2& layout);

 protected:
  void readRecord(const Record& record) override;

 private:
  void readHeader(const Record& record);
  void readTotals(const Record& record);

  ShopQuote2& layout_;
};

}  // namespace reports
