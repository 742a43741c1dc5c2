/*
 * Turns each record of a shop quote request into text or lines on the layout, choosing by the
 * record's kind; a kind not listed falls through without effect.
 */
#include "reports/shop_quote_reader.h"

#include "reports/shop_quote_layout.h"

namespace reports {

ShopQuoteReader::ShopQuoteReader(ShopQuote2& layout)
    : ReportReader(layout.state(), layout.copies_), layout_(layout) {}

void ShopQuoteReader::readRecord(const Record& r) {
  const std::string& kind = r.kind();
  if (kind == "*") {
    // The printer makes the copies, so any count from 0 up is one job.
    readTransactionHeader(r);
  } else if (kind == "H") {
    readHeader(r);
  } else if (kind == "F") {
    readTotals(r);
  } else if (kind == "D") {
    layout_.linesForAdding().Add(r.field(2), r.field(3), r.field(4), r.field(5), r.field(6),
                                 r.field(7), r.field(8), r.field(9));
  } else if (kind == "E") {
    std::array<std::string, 4> e = {r.field(2), r.field(3), r.field(4), r.field(5)};
    layout_.eRecord_ = std::move(e);
  }
}

void ShopQuoteReader::readHeader(const Record& r) {
  // Field 30, the printer choice, has to exist before the layout is touched; field 31 lies beyond
  // that count and so needs its own test.
  requireFields(r, 30, kHeaderRecord);
  layout_.fillSharedHeader(r);
  if (r.has(31)) layout_.control("AcctType").setText(r.field(31));
  layout_.choosePrinter(r.field(30));
}

void ShopQuoteReader::readTotals(const Record& r) {
  static constexpr const char* kTotals[] = {"SubTotal", "SubCR", "Misc",  "MiscCR",
                                            "Tax",      "TaxCR", "Total", "TotCR"};
  (void)r.field(9);  // a short record fails before anything of it is shown
  // The names take fields 2 to 9 in array order: SubTotal gets 2, TotCR gets 9.
  int field = 2;
  for (const char* name : kTotals) layout_.control(name).setText(r.field(field++));
}

}  // namespace reports
