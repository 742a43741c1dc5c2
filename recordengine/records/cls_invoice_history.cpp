/*
 * Translates an invoice or shop-order header between its fixed-position record and
 * clsInvoiceHistory. The status at position 1 decides the layout, because the two kinds use the
 * same bytes for different fields; Unpack takes it from the record, Pack from Record_Status, which
 * must therefore be right before packing. Each direction runs the table of the kind, then the
 * steps that do not fit a table, then the table of common fields. The transaction code comes last,
 * since its meaning depends on the sign of the subtotal.
 */
#include "recordengine/records/cls_invoice_history.h"

#include <vector>

#include "recordengine/records/record_fields.h"

namespace recordengine::records {

namespace {

using H = clsInvoiceHistory;
using HistoryField = FieldDef<H>;

// The fields of an invoice, read and written by kind in the record's order. ShipTo, the
// manual-invoice flag, the number at 151 and Rental have steps of their own.
const std::vector<HistoryField>& InvoiceFields() {
  // Some values share bytes or are stored twice. Future_Ship and Future_Ship_Date are two readings
  // of position 61, and only the date is written, so a change to Future_Ship alone is not packed.
  // Invoice_Date and Pay_type_1 are read at 48 and 65; the write-only entries keep their copies at
  // 110 and 155 in step. The flags at 63 name "C" because the masks for bits 8 and 9 (256 and 512)
  // do not fit in one byte.
  static const std::vector<HistoryField> fields{
      IntField(&H::Account, "D", 3),
      DateField(&H::Invoice_Date, "J", 48),
      IntField(&H::Invoice_Time, "C", 50),
      IntField(&H::Terminal, "B", 54),
      DateField(&H::DateDue, "J", 55),
      IntField(&H::UPSBoxes, "B", 57),
      MoneyField(&H::Deposit, "K", 58, 2),
      ReadOnly(IntField(&H::Future_Ship, "C", 61)),
      DateField(&H::Future_Ship_Date, "J", 61),
      // The flags of the 2-byte field at 63, bit 0 first.
      FlagField(&H::Voided, 63, 1 << 0, "C"),
      FlagField(&H::CreatedByEDI, 63, 1 << 1, "C"),
      FlagField(&H::Printed, 63, 1 << 2, "C"),
      FlagField(&H::Pay_As_Sold, 63, 1 << 3, "C"),
      FlagField(&H::Settled, 63, 1 << 4, "C"),
      FlagField(&H::NonDemandSale, 63, 1 << 5, "C"),
      FlagField(&H::EmergencyOrder, 63, 1 << 6, "C"),
      FlagField(&H::FarmPlanInvoice, 63, 1 << 7, "C"),
      FlagField(&H::PickTicketLabelPrinted, 63, 1 << 8, "C"),
      FlagField(&H::WarrantyUpdated, 63, 1 << 9, "C"),
      IntField(&H::Pay_type_1, "B", 65),
      MoneyField(&H::Pay_Amount_1, "K", 66, 2),
      IntField(&H::Pay_type_2, "B", 69),
      MoneyField(&H::Pay_Amount_2, "K", 70, 2),
      IntField(&H::Pay_type_3, "B", 73),
      MoneyField(&H::Pay_Amount_3, "K", 74, 2),
      Text40Field(&H::Attention_of, 86, 20),
      IntField(&H::Invoice_Number, "L", 106),
      WriteOnly(DateField(&H::Invoice_Date, "D", 110)),
      IntField(&H::Number_of_Pages, "B", 115),
      FlagField(&H::Partial_Ship, 116, 2),
      FlagField(&H::Back_Orders, 116, 4),
      FlagField(&H::Drop_Ship, 116, 16),
      FlagField(&H::Dated, 116, 32),
      Text40Field(&H::Purchase_Order_No, 117, 6),
      WriteOnly(IntField(&H::Pay_type_1, "B", 155)),
      IntField(&H::Category, "B", 156),
      MoneyField(&H::Down_Payment, "K", 158, 2),
  };
  return fields;
}

// The fields of a shop order. The call dates and statuses, the warranty vendors and Rental have
// steps of their own.
const std::vector<HistoryField>& ShopOrderFields() {
  // Account is the four-byte "L" here, with ShipTo following at 7, where an invoice has the
  // three-byte "D". Position 157 is read as Terminal here and as Terms_Code by the common table;
  // only Terms_Code is written there.
  static const std::vector<HistoryField> fields{
      IntField(&H::Account, "L", 3),
      IntField(&H::ShipTo, "D", 7),
      MoneyField(&H::ReplacementEstimate, "C", 10, 0),
      MoneyField(&H::Meter, "D", 14, 1),
      DateField(&H::ScheduleDate, "J", 17),
      DateField(&H::PostCardDate, "J", 19),
      Text40Field(&H::RepairBrand, 27, 10),
      Text40Field(&H::RepairBrandDescription, 37, 14),
      Text40Field(&H::SerialNumber1, 51, 12),
      Text40Field(&H::SerialNumber2, 63, 12),
      IntField(&H::ShopReference, "L", 75),
      IntField(&H::Mechanic, "B", 79),
      IntField(&H::PostCardCount, "B", 80),
      MoneyField(&H::EstimateAmount, "C", 81, 0),
      DateField(&H::PromiseDate, "J", 83),
      DateField(&H::DeliveryDate, "J", 85),
      Text40Field(&H::Purchase_Order_No, 87, 6),
      DateField(&H::DateCompleted, "J", 93),
      DateField(&H::DateCheckedIn, "J", 95),
      PlainField(&H::Status, 99, 1),
      IntField(&H::Delivery_Code, "B", 100),
      IntField(&H::JobNumber, "C", 101),
      IntField(&H::TimeIn, "C", 103),
      Text40Field(&H::PhoneNumber2, 105, 8),
      IntField(&H::Page, "B", 115),
      PlainField(&H::Warranty, 119, 1),
      IntField(&H::Price_Code, "C", 151),
      IntField(&H::Priority, "B", 156),
      ReadOnly(IntField(&H::Terminal, "B", 157)),
  };
  return fields;
}
// Two bytes a date: 21, 23 and 25, ending just before RepairBrand at 27.
constexpr int32_t kCallDatesAt = 21;    // three "J" dates
// One byte a status: 120, 121 and 122, ending just before the transaction code at 123.
constexpr int32_t kCallStatusAt = 120;  // three "B" numbers
// Index 0 is the later position: 117 and 118 lie just before Warranty, 97 and 98 just before
// Status.
constexpr int32_t kWarrVendAt[] = {117, 97};

// The fields every status has. The transaction code at 123 and the shop bit have steps of their
// own.
const std::vector<HistoryField>& CommonFields() {
  // ShipTo is write-only because reading it depends on the kind: an invoice has its own step for
  // 141, and a shop order reads position 7. Packing a shop order therefore writes ShipTo at both
  // places.
  static const std::vector<HistoryField> fields{
      IntField(&H::Record_Status, "J", 1),       IntField(&H::AlternateTaxCode, "C", 12),
      IntField(&H::COUNTERMAN_Number, "B", 113), IntField(&H::Salesman_Number, "B", 114),
      IntField(&H::Delivery_Code, "B", 124),     MoneyField(&H::Sub_Total, "L", 125, 2),
      IntField(&H::Disc_Percentage, "J", 129),   MoneyField(&H::Discount_Amount, "L", 131, 2),
      IntField(&H::Tax_Rate, "C", 135),          MoneyField(&H::Tax_Amount, "L", 137, 2),
      WriteOnly(IntField(&H::ShipTo, "K", 141)), IntField(&H::Department, "B", 145),
      PlainField(&H::Sales_Code, 147, 1),        PlainField(&H::Tax_Code, 148, 1),
      IntField(&H::Tax_Rate_Code, "B", 149),     IntField(&H::Terms_Code, "B", 157),
  };
  return fields;
}

}  // namespace

// A status not listed, 0 included, is no error: only the common fields are then moved, and the
// bytes or properties particular to a kind stay as they are.
HeaderKind HeaderKindOf(int32_t status) {
  switch (status) {
    case 1:
    case 2:
    case 3:
    case 13:
    case 17:
    case 19:
    case 99: return HeaderKind::Invoice;
    case 80:
    case 81: return HeaderKind::ShopOrder;
    default: return HeaderKind::CommonOnly;
  }
}

void clsInvoiceHistory::Unpack(const std::string& r) {
  HeaderKind kind = HeaderKind::CommonOnly;
  int32_t status = 0;
  // If the status cannot be read, the kind stays CommonOnly, so no layout is guessed.
  Step([&] {
    status = GetInt("J", r, 1);
    kind = HeaderKindOf(status);
  });
  if (kind == HeaderKind::Invoice) {
    Shop = false;
    for (const HistoryField& f : InvoiceFields()) UnpackField(*this, f, r);
    Step([&] {
      // The same three bytes are read in two formats: -1 as "K" means no separate ship-to, and a
      // negative "D" value is treated alike. Both fall back on Account, which the table above must
      // have filled by now.
      if (GetInt("K", r, 141) != -1) {
        ShipTo = GetInt("D", r, 141);
        if (ShipTo < 0) ShipTo = Account;
      } else {
        ShipTo = Account;
      }
    });
    Step([&] {
      // Cleared first, so that a failed read leaves false and not the value of an earlier record.
      ManualInvoice = false;
      ManualInvoice = GetInt("B", r, 123) > 20;
    });
    Step([&] {
      // Status 2 holds a four-byte packing slip number here; the other invoice statuses hold a
      // two-byte price code in its first half.
      if (status == 2)
        Packing_Slip_No = GetInt("L", r, 151);
      else
        Price_Code = GetInt("C", r, 151);
    });
  } else if (kind == HeaderKind::ShopOrder) {
    Shop = true;
    for (const HistoryField& f : ShopOrderFields()) UnpackField(*this, f, r);
    for (int i = 0; i < 3; ++i) {
      Step([&] { CallDates[i] = GetDate("J", r, kCallDatesAt + 2 * i); });
      Step([&] { CallStatus[i] = GetInt("B", r, kCallStatusAt + i); });
    }
    for (int i = 0; i < 2; ++i) Step([&] { WarrVend[i] = GetInt("C", r, kWarrVendAt[i]); });
    Step([&] { Rental = GetBit("B", r, 116, 64) != 0; });
    ManualInvoice = false;
  }
  // Must run before the sign test below, which needs this record's Sub_Total.
  for (const HistoryField& f : CommonFields()) UnpackField(*this, f, r);
  Step([&] { Transaction_Type = GetInt("B", r, 123); });
  // Drops the 20 that marks a manual invoice. A stored 23 with a negative subtotal becomes 3 here
  // and 1 below, with ManualInvoice already set; Pack turns that back into 3 and then 23. With a
  // subtotal of zero or more, 3 stays 3.
  if (!Shop) Transaction_Type %= 10;
  if (Sub_Total < Currency()) {
    if (Transaction_Type == 3)
      Transaction_Type = 1;
    else if (Transaction_Type == 4)
      Transaction_Type = 2;
  }
}

void clsInvoiceHistory::Pack(std::string& r) const {
  const HeaderKind kind = HeaderKindOf(Record_Status);
  if (kind == HeaderKind::Invoice) {
    for (const HistoryField& f : InvoiceFields()) PackField(*this, f, r);
    Step([&] { PutBit("B", r, 116, 64, Rental ? 1 : 0); });
    // The order matters: the slip number covers 151 to 154 and so replaces the price code just
    // written. The choice rests on the slip number being nonzero, not on the status.
    Step([&] { PutInt("C", r, Price_Code, 151); });
    if (Packing_Slip_No != 0) Step([&] { PutInt("L", r, Packing_Slip_No, 151); });
  } else if (kind == HeaderKind::ShopOrder) {
    for (const HistoryField& f : ShopOrderFields()) PackField(*this, f, r);
    for (int i = 0; i < 3; ++i) {
      Step([&] { PutDate("J", r, CallDates[i], kCallDatesAt + 2 * i); });
      Step([&] { PutInt("B", r, CallStatus[i], kCallStatusAt + i); });
    }
    for (int i = 0; i < 2; ++i) Step([&] { PutInt("C", r, WarrVend[i], kWarrVendAt[i]); });
  }
  for (const HistoryField& f : CommonFields()) PackField(*this, f, r);
  // Written for every kind. Unpack does not read this bit back; it sets Shop from the status.
  Step([&] { PutBit("B", r, 116, 128, Shop ? 1 : 0); });
  // The stored transaction code: a return of a negative sale and 20 more for a manual invoice.
  // It is worked out afresh from the properties at each pack.
  int32_t code = Transaction_Type;
  if (Sub_Total < Currency()) {
    if (code == 1)
      code = 3;
    else if (code == 2)
      code = 4;
  }
  // Shop orders are left out because Unpack keeps their code whole, without taking the remainder
  // by 10.
  if (kind != HeaderKind::ShopOrder && ManualInvoice) code += 20;
  Step([&] { PutInt("B", r, code, 123); });
}

}  // namespace recordengine::records
