#pragma once
// The reader of the shop receipt: flags and counts ("*"), the header ("H", 36 fields and up to
// three optional ones), the legal text ("F", every field a line) and the requested services
// ("D", field 2). The header also chooses the printer and places the signature found by the
// shop reference, whether or not the request asks for one.
#include <string>

#include "reports/report_reader.h"

namespace reports {

class ShopReceipt;

class ShopReceiptReader : public ReportReader {
 public:
  explicit ShopReceiptReader(ShopReceipt& layout);

 protected:
  void readRecord(const Record& record) override;

 private:
  void readHeader(const Record& record);
  void placeSignature(const std::string& shopReference);

  ShopReceipt& layout_;
};

}  // namespace reports
