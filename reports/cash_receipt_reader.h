#pragma once
// The reader of the cash receipt: flags and counts ("*"), copy names ("#"), header ("H"), the
// footer texts ("S" sub totals, "P" payments, "M" messages, each line added to its block), sale
// lines ("D") and the legalese record ("L", checked for length only).
#include <string>

#include "reports/report_reader.h"

namespace reports {

class CashReceipt2;

class CashReceiptReader : public ReportReader {
 public:
  explicit CashReceiptReader(CashReceipt2& layout);

 protected:
  void readRecord(const Record& record) override;

 private:
  void readHeader(const Record& record);
  void appendTo(const char* control, const Record& record);
  void placeSignature(const std::string& invoiceNumber);

  CashReceipt2& layout_;
};

}  // namespace reports
