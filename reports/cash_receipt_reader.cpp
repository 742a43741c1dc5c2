/*
 * Fills the cash receipt layout from the records of one request. The record kind picks a branch
 * that sets controls, extends a footer text or adds a sale line, and kinds without a branch are
 * ignored. The header record also chooses the printer and places the signature, so the view and
 * signature flags in `state_` must be set before it arrives.
 */
#include "reports/cash_receipt_reader.h"

#include "platform/files.h"
#include "reports/cash_receipt_layout.h"
#include "reports/printer_table.h"
#include "reports/report_output.h"
#include "reports/request_paths.h"

namespace reports {
namespace {

// "H" fields and the controls they fill.
constexpr HeaderField kCashReceiptHeaderFields[] = {
    {2, "Store1"},   {3, "Store2"},     {4, "Store3"},   {5, "Store4"},
    {6, "Bill1"},    {7, "Bill2"},      {8, "Bill3"},    {9, "Bill4"},
    {18, "Time"},    {19, "HdrBillto"}, {21, "HdrDate"}, {22, "HdrInvoice"},
    {23, "HdrCMSM"}, {25, "PO"},        {26, "HdrATTN"}, {30, "Phone"},
};

}  // namespace

CashReceiptReader::CashReceiptReader(CashReceipt2& layout)
    : ReportReader(layout.state(), layout.copies_), layout_(layout) {}

void CashReceiptReader::readRecord(const Record& r) {
  const std::string& kind = r.kind();
  if (kind == "*") {
    // Every copy needs a copy name, so a count beyond them is refused before anything prints.
    readTransactionHeader(r, kCopyNameCount);
  } else if (kind == "#") {
    readCopyNames(r);
  } else if (kind == "H") {
    readHeader(r);
  } else if (kind == "S") {
    appendTo("SubField", r);
  } else if (kind == "P") {
    appendTo("PmtField", r);
  } else if (kind == "M") {
    appendTo("MsgField", r);
  } else if (kind == "D") {
    // Fields 2 to 12 go over in record order, so the order of these arguments is the mapping.
    layout_.linesForAdding().Add(r.field(2), r.field(3), r.field(4), r.field(5), r.field(6),
                                 r.field(7), r.field(8), r.field(9), r.field(10), r.field(11),
                                 r.field(12));
  } else if (kind == "L") {
    requireFields(r, 6, kLegaleseRecord);
  }
}

// Reads the control's present text, appends the record's fields and writes the result back, so
// repeated records of one kind build up a block instead of replacing it.
void CashReceiptReader::appendTo(const char* control, const Record& r) {
  report::Control& c = layout_.control(control);
  std::string text = c.text();
  appendFields(r, text);
  c.setText(std::move(text));
}

// The length check comes before any control is set, so a short record does not leave a half-filled
// header. Field 32 lies beyond the required 31 and needs its own `has` test.
void CashReceiptReader::readHeader(const Record& r) {
  requireFields(r, 31, kHeaderRecord);
  for (const auto& h : kCashReceiptHeaderFields)
    layout_.control(h.control).setText(r.field(h.field));
  if (r.has(32) && r.field(32) == "1") layout_.control("lblVoid").setVisible(true);
  // In view mode no printer is chosen.
  if (!state_.viewMode)
    ReportOutput(layout_, state_, copies_).choosePrinter(r.field(28), kCashReceiptPrinterColumn);
  if (state_.signatureFlag) placeSignature(r.field(22));
  // The frame follows the flag alone: it shows even if no signature file was found.
  layout_.control("sigShape").setVisible(state_.signatureFlag);
}

void CashReceiptReader::placeSignature(const std::string& invoiceNumber) {
  // The invoice number names one file in the signature folder, never another folder or a
  // pattern that could match someone else's signature.
  if (!IsPlainFileName(invoiceNumber)) return;
  const std::string path = InvoiceSignaturePath(state_.linkRoot, invoiceNumber);
  // The picture is loaded only when the search returns a match; otherwise the control is left as
  // it was.
  if (!platform::findFiles(path, platform::kAttrNormal).empty())
    layout_.control("Signature").setPicture(report::Picture::load(path));
}

}  // namespace reports
