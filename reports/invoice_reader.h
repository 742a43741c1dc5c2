#pragma once
// The reader of the invoice family: flags and counts ("*"), header ("H"), footer ("F"), detail
// lines ("D"), copy names ("#"), legal lines ("L1" to "L5") and, for the laser layout, the
// legalese record ("L"). At the end of the file it pads the detail lines so that the last page
// comes out full.
#include <cstdint>

#include "reports/report_reader.h"

namespace reports {

class InvoiceLayout;

class InvoiceReader : public ReportReader {
 public:
  explicit InvoiceReader(InvoiceLayout& layout);

  // The number of blank lines that fill the last page of `lines` detail lines (none for none).
  static int paddingFor(int lines);

 protected:
  void readRecord(const Record& record) override;
  void endReading() override;

 private:
  void readHeader(const Record& record);
  void readFooter(const Record& record);
  void readDetail(const Record& record);
  void placeSignature(const std::string& invoiceNumber);

  InvoiceLayout& layout_;
};

}  // namespace reports
