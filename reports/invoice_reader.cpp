#include "reports/invoice_reader.h"

#include <limits>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "reports/invoice_layout.h"
#include "reports/printer_table.h"
#include "reports/request_paths.h"

namespace reports {
namespace {

// "H" fields 2 to 27 and 30, 31 in field order; 19 also fills HdrBillto2 (Invoice) and 28, 29
// are handled apart.
constexpr HeaderField kInvoiceHeaderFields[] = {
    {2, "Store1"},      {3, "Store2"},   {4, "Store3"},     {5, "Store4"},     {6, "Bill1"},
    {7, "Bill2"},       {8, "Bill3"},    {9, "Bill4"},      {10, "Ship1"},     {11, "Ship2"},
    {12, "Ship3"},      {13, "Ship4"},   {14, "Msg1"},      {15, "Msg2"},      {16, "Msg3"},
    {17, "Via"},        {18, "Time"},    {19, "HdrBillto"}, {20, "HdrShipto"}, {21, "HdrDate"},
    {22, "HdrInvoice"}, {23, "HdrCMSM"}, {24, "HdrStore"},  {25, "HdrPO"},     {26, "HdrATTN"},
    {27, "Dept"},
};

constexpr const char* kFooterFields[] = {
    "Foot1", "SubTot", "subCR",    "Foot2", "Misc",     "miscCR", "Foot3",    "frtName", "Freight",
    "FrtCR", "Foot4",  "TaxRate",  "Tax",   "taxCR",    "Foot5",  "DP",       "DPCR",    "Foot6",
    "Total", "totCR",  "PmtType1", "Pmt1",  "PmtType2", "Pmt2",   "PmtType3", "Pmt3",
};

}  // namespace

InvoiceReader::InvoiceReader(InvoiceLayout& layout)
    : ReportReader(layout.state(), layout.copies_), layout_(layout) {}

int InvoiceReader::paddingFor(int lines) {
  if (lines == 0) return 0;
  constexpr int rows = InvoiceLayout::kRowsPerPage;
  const int pages = lines / rows;
  int rest = lines - rows * pages;
  if (rest > 20) rest -= 21;
  return 20 - rest % 21;
}

void InvoiceReader::readRecord(const Record& r) {
  const std::string& kind = r.kind();
  if (kind == "*") {
    // Every copy needs a copy name, so a count beyond them is refused before anything prints.
    readTransactionHeader(r, kCopyNameCount);
  } else if (kind == "H") {
    readHeader(r);
  } else if (kind == "#") {
    readCopyNames(r);
  } else if (kind == "F") {
    readFooter(r);
  } else if (kind == "D") {
    readDetail(r);
  } else if (kind.size() == 2 && kind[0] == 'L' && kind[1] >= '1' && kind[1] <= '5') {
    layout_.control("Legal" + kind.substr(1)).setText(r.field(2));
  } else if (kind == "L" && layout_.form() == InvoiceLayout::Form::Laser) {
    requireFields(r, 6, kLegaleseRecord);
  }
}

void InvoiceReader::readHeader(const Record& r) {
  requireFields(r, 31, kHeaderRecord);
  const bool laser = layout_.form() == InvoiceLayout::Form::Laser;
  for (const auto& h : kInvoiceHeaderFields) {
    layout_.control(h.control).setText(r.field(h.field));
    if (h.field == 19 && !laser) layout_.control("HdrBillto2").setText(r.field(19));
  }
  if (laser) {
    layout_.keptTerminal_ = r.field(28);
    layout_.control("WorkOrder").setText(r.field(29));
  } else {
    layout_.control("CRT").setText(r.field(28));
  }
  layout_.control("btPhone").setText(r.field(30));
  layout_.control("stPhone").setText(r.field(31));
  if (r.has(32) && r.field(32) == "1") layout_.control("lblVoid").setVisible(true);
  if (r.has(33)) {
    // "TaxID" in the invoice layout, "TAXID" in the laser layout: one name without regard to case.
    layout_.control("TaxID").setText(r.field(33));
    if (!r.field(33).empty()) {
      layout_.control("TaxID").setVisible(true);
      layout_.control("lblTAXID").setVisible(true);
    }
  }
  if (r.has(34) && r.field(34) == "6") layout_.quoteFlag_ = true;

  if (!state_.viewMode) {
    // An empty terminal number, or one that is no number, reads as 0: ask for the printer.
    const std::string& terminal = layout_.terminalNumber();
    ReportOutput(layout_, state_, copies_)
        .choosePrinter(platform::IsNumeric(terminal) ? terminal : std::string("0"),
                       kInvoicePrinterColumn);
  }
  if (platform::Val(layout_.control("Dept").text()) == 0)
    layout_.control("Label37").setVisible(false);
  // The signature is placed only when the "*" record came first and asked for it.
  if (state_.signatureFlag) placeSignature(r.field(22));
}

void InvoiceReader::placeSignature(const std::string& invoiceNumber) {
  // The invoice number names one file in the signature folder, never another folder or a
  // pattern that could match someone else's signature.
  if (IsPlainFileName(invoiceNumber)) {
    const std::string path = InvoiceSignaturePath(state_.linkRoot, invoiceNumber);
    if (!platform::findFiles(path, platform::kAttrNormal).empty())
      layout_.control("Signature").setPicture(report::Picture::load(path));
  }
  layout_.control("sigShape").setVisible(true);
}

void InvoiceReader::readFooter(const Record& r) {
  requireFields(r, 27, kFooterRecord);
  int field = 2;
  for (const char* name : kFooterFields) layout_.control(name).setText(r.field(field++));
}

void InvoiceReader::readDetail(const Record& r) {
  if (layout_.lineCount_ == std::numeric_limits<int16_t>::max())
    throw platform::Error::runtime(6, "InvoiceReader");
  ++layout_.lineCount_;
  layout_.linesForAdding().Add(r.field(2), r.field(3), r.field(4), r.field(5), r.field(6),
                               r.field(7), r.field(8), r.field(9), r.field(10), r.field(11),
                               r.field(12));
}

void InvoiceReader::endReading() {
  const int blanks = paddingFor(layout_.lineCount_);
  for (int i = 0; i < blanks; ++i)
    layout_.linesForAdding().Add(" ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ");
}

}  // namespace reports
