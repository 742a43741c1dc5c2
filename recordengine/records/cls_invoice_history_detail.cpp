/*
 * Converts one invoice line between a fixed-position record and its properties. Both directions
 * branch on Line: "REM" takes the remark layout and returns early, and anything else takes the
 * part layout over the same bytes. Each field goes through its own Step, so one that fails is
 * passed over and the rest still run. Both directions switch the engine's shared base-40 alphabet
 * on the way, so the order of the text steps matters.
 */
#include "recordengine/records/cls_invoice_history_detail.h"

#include <cstdio>

#include "platform/text.h"
#include "recordengine/do_assist.h"
#include "recordengine/records/record_fields.h"

namespace recordengine::records {

namespace {

// The place in this table decides the stored bit, so moving or inserting an entry would reassign
// the flags of existing records.
int16_t clsInvoiceHistoryDetail::*const kFlags[] = {
    &clsInvoiceHistoryDetail::Taxable,        &clsInvoiceHistoryDetail::Factory_Freight,
    &clsInvoiceHistoryDetail::Defect,         &clsInvoiceHistoryDetail::Rebate,
    &clsInvoiceHistoryDetail::Return_Item,    &clsInvoiceHistoryDetail::Non_Stock,
    &clsInvoiceHistoryDetail::Emergency,      &clsInvoiceHistoryDetail::Service_Policy,
    &clsInvoiceHistoryDetail::Warranty,       &clsInvoiceHistoryDetail::Price_Changed,
    &clsInvoiceHistoryDetail::Estimated_Cost, &clsInvoiceHistoryDetail::Cost_Entered,
    &clsInvoiceHistoryDetail::Non_Replaced,   &clsInvoiceHistoryDetail::Pre_Posted,
    &clsInvoiceHistoryDetail::Trade_In,       &clsInvoiceHistoryDetail::Special_Order,
};
// Index 0 gives 1 << 15 = 32768, index 15 gives 1.
int32_t FlagBit(int index) { return 1 << (15 - index); }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void clsInvoiceHistoryDetail::Unpack(const std::string& r) {
  // Puts the engine's alphabet back on every way out, the early return for remarks included.
  const Base40AlphabetScope keep(Base40Alphabet());
  // Reset first because only the matching kind of remark fills them; a reused object would
  // otherwise still show the previous line's values.
  snLine = 0;
  snQtyOrdered = 0;
  snFactory_Warranty = 0;
  boRecNumber = 0;
  snPartNumber.clear();
  boDate = EngineDate::fromYmd(1967, 12, 31);
  Step([&] { Invoice_Number = GetInt("L", r, 3); });
  Step([&] { Item_Number = GetInt("C", r, 7); });
  Step([&] { Line = GetText40(r, 9, 2); });
  Step([&] { SetAlphabetFour(kSlashFour); });
  Step([&] { Part_Number = GetText40(r, 11, 12); });
  Step([&] { SetAlphabetFour(kDashFour); });
  // The 14 bytes hold 21 characters, three to every two bytes: 18 of the base, then 3 of the dash
  // code.
  Step([&] {
    std::string both = GetText40(r, 11, 14);
    std::string base = MidText(both, 0, 18);
    Part_w_Dash = RestoreDashes(base, MidText(both, 18));
  });
  Step([&] { Description = GetText40(r, 25, 14); });
  // These 24 bytes overlap the part number and the start of the description; a remark uses them as
  // one text of 36 characters.
  Step([&] { Comment = GetText40(r, 11, 24); });
  if (Line == "REM") {
    Part_Number.clear();
    Part_w_Dash.clear();
    Description = Comment;
    Quantity = Net_Each = Cost_Each = Currency();
    Taxable = 0;
    // The prefix decides what the later bytes mean, here from 35 to 51.
    if (StartsWith(Comment, "SN-")) {
      Step([&] { snLine = static_cast<int32_t>(platform::Val(GetText40(r, 35, 2))); });
      Step([&] { snPartNumber = GetText40(r, 37, 12); });
      Step([&] { snQtyOrdered = GetInt("J", r, 49); });
      Step([&] { snFactory_Warranty = GetInt("B", r, 51); });
    } else if (StartsWith(Comment, "B.O. INV")) {
      Step([&] { boRecNumber = GetInt("C", r, 35); });
      Step([&] { boDate = GetDate("J", r, 37); });
    } else if (StartsWith(Comment, "...UNIT NUMBER...")) {
      Step([&] { UnitNet = GetMoney("L", r, 48, 2); });
    }
    return;
  }
  // Stored in tenths: 25 is read as 2.5.
  Step([&] { Quantity = GetMoney("J", r, 39, 1); });
  Step([&] { Back_Ordered_Qty = GetMoney("J", r, 47, 1); });
  Step([&] { Net_Each = GetMoney("D", r, 41, 2); });
  Step([&] { Cost_Each = GetMoney("D", r, 44, 2); });
  Step([&] { Commodity = GetPlain(r, 49, 1); });
  Step([&] { Mechanic_No = GetInt("B", r, 50); });
  for (int i = 0; i < 16; ++i) Step([&] { this->*kFlags[i] = GetBit("C", r, 51, FlagBit(i)); });
}

void clsInvoiceHistoryDetail::Pack(std::string& r) const {
  const Base40AlphabetScope keep(Base40Alphabet());
  Step([&] { PutInt("L", r, Invoice_Number, 3); });
  Step([&] { PutInt("C", r, Item_Number, 7); });
  // An empty Line leaves bytes 9 and 10 as they are.
  if (!Line.empty()) Step([&] { PutText40(r, 9, 2, Line); });
  if (Line == "REM") {
    Step([&] { SetAlphabetFour(kDashFour); });
    Step([&] { PutText40(r, 11, 24, Comment); });
    if (StartsWith(Comment, "SN-")) {
      char digits[16];
      // Three digits fill the two bytes exactly: 7 is written as 007, which Val reads back as 7.
      std::snprintf(digits, sizeof digits, "%03d", snLine);
      Step([&] { PutText40(r, 35, 2, digits); });
      Step([&] { PutText40(r, 37, 12, snPartNumber); });
      Step([&] { PutInt("J", r, snQtyOrdered, 49); });
      Step([&] { PutInt("B", r, snFactory_Warranty, 51); });
    } else if (StartsWith(Comment, "B.O. INV")) {
      Step([&] { PutInt("C", r, boRecNumber, 35); });
      Step([&] { PutDate("J", r, boDate, 37); });
    } else if (StartsWith(Comment, "...UNIT NUMBER...")) {
      Step([&] { PutMoney("L", r, UnitNet, 48, 2); });
    }
    return;
  }
  // The part number is stored from Part_w_Dash, so a change to Part_Number alone is not saved.
  // StripDashes works on a copy because Pack may not alter the property.
  std::string base = Part_w_Dash;
  std::string dashCode;
  Step([&] { StripDashes(base, dashCode); });
  Step([&] { SetAlphabetFour(kSlashFour); });
  Step([&] { PutText40(r, 11, 12, base); });
  Step([&] { SetAlphabetFour(kDashFour); });
  Step([&] { PutText40(r, 23, 2, dashCode); });
  Step([&] { PutText40(r, 25, 14, Description); });
  Step([&] { PutMoney("J", r, Quantity, 39, 1); });
  Step([&] { PutMoney("J", r, Back_Ordered_Qty, 47, 1); });
  Step([&] { PutMoney("D", r, Net_Each, 41, 2); });
  Step([&] { PutMoney("D", r, Cost_Each, 44, 2); });
  Step([&] { PutChar(r, 49, Commodity); });
  Step([&] { PutInt("B", r, Mechanic_No, 50); });
  for (int i = 0; i < 16; ++i) Step([&] { PutBit("C", r, 51, FlagBit(i), this->*kFlags[i]); });
}

}  // namespace recordengine::records
