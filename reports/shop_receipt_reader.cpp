/*
 * Sorts request records by kind and moves their fields into the shop receipt's layout; a kind that
 * matches no branch is passed over. The header record does most of the work, and its signature
 * step comes last because it reads the shop reference back from the Shopref control.
 */
#include "reports/shop_receipt_reader.h"

#include "platform/files.h"
#include "reports/request_paths.h"
#include "reports/shop_receipt_layout.h"

namespace reports {

ShopReceiptReader::ShopReceiptReader(ShopReceipt& layout)
    : ReportReader(layout.state(), layout.copies_), layout_(layout) {}

void ShopReceiptReader::readRecord(const Record& r) {
  const std::string& kind = r.kind();
  if (kind == "*") {
    // The printer makes the copies, so any count from 0 up is one job.
    readTransactionHeader(r);
  } else if (kind == "H") {
    readHeader(r);
  } else if (kind == "F") {
    // The text is read back before the fields are added, so a second "F" record continues the
    // legal text instead of replacing it.
    report::Control& legal = layout_.control("Legal");
    std::string text = legal.text();
    appendFields(r, text);
    legal.setText(std::move(text));
  } else if (kind == "D") {
    layout_.linesForAdding().Add(r.field(2), "");
  }
}

void ShopReceiptReader::readHeader(const Record& r) {
  requireFields(r, 36, kHeaderRecord);
  layout_.fillSharedHeader(r);
  layout_.control("Jobno2").setText(r.field(27));
  layout_.control("lblPO").setCaption(r.field(30));
  layout_.control("Estimate").setText(r.field(31));
  // An empty field 33 adds no line break: "A" and "" give "A", while "A" and "B" give two lines.
  std::string schedule = r.field(32);
  if (!r.field(33).empty()) schedule += "\r\n" + r.field(33);
  layout_.control("WarrSched").setText(std::move(schedule));
  layout_.control("Barcode1").setText(r.field(34) + "\r");
  layout_.control("Barcode2").setText(r.field(34) + "\r");
  layout_.control("EmailAddr").setText(r.field(36));
  // Fields 37 to 39 lie past the 36 required above, so an absent one leaves its control as it was.
  if (r.has(37)) layout_.control("Meter").setText(r.field(37));
  if (r.has(38)) layout_.control("EstDate").setText(r.field(38));
  if (r.has(39)) layout_.control("AcctType").setText(r.field(39));
  layout_.choosePrinter(r.field(35));
  placeSignature(layout_.control("Shopref").text());
}

void ShopReceiptReader::placeSignature(const std::string& shopReference) {
  // The shop reference names one file in the shop signature folder and nothing else.
  if (!IsPlainFileName(shopReference)) return;
  const std::string path = ShopSignaturePath(state_.linkRoot, shopReference);
  if (!platform::findFiles(path, platform::kAttrNormal).empty())
    layout_.control("Signature").setPicture(report::Picture::load(path));
}

}  // namespace reports
