#include "recordengine/records/cls_invoice_history.h"

#include "recordengine/records/record_fields.h"

namespace recordengine::records {

namespace {

// The flags of the invoice's 2-byte field at 63, bit 0 first.
int16_t clsInvoiceHistory::*const kInvoiceFlags[] = {
    &clsInvoiceHistory::Voided,
    &clsInvoiceHistory::CreatedByEDI,
    &clsInvoiceHistory::Printed,
    &clsInvoiceHistory::Pay_As_Sold,
    &clsInvoiceHistory::Settled,
    &clsInvoiceHistory::NonDemandSale,
    &clsInvoiceHistory::EmergencyOrder,
    &clsInvoiceHistory::FarmPlanInvoice,
    &clsInvoiceHistory::PickTicketLabelPrinted,
    &clsInvoiceHistory::WarrantyUpdated,
};

struct ByteFlag {
  int16_t clsInvoiceHistory::*member;
  int32_t bit;
};
const ByteFlag kShipFlags[] = {{&clsInvoiceHistory::Partial_Ship, 2},
                               {&clsInvoiceHistory::Back_Orders, 4},
                               {&clsInvoiceHistory::Drop_Ship, 16},
                               {&clsInvoiceHistory::Dated, 32}};

}  // namespace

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
  Step([&] {
    status = GetInt("J", r, 1);
    kind = HeaderKindOf(status);
  });
  if (kind == HeaderKind::Invoice) {
    Shop = false;
    Step([&] { Account = GetInt("D", r, 3); });
    Step([&] {
      if (GetInt("K", r, 141) != -1) {
        ShipTo = GetInt("D", r, 141);
        if (ShipTo < 0) ShipTo = Account;
      } else {
        ShipTo = Account;
      }
    });
    Step([&] { Invoice_Time = GetInt("C", r, 50); });
    Step([&] { Invoice_Date = GetDate("J", r, 48); });
    Step([&] { Terminal = GetInt("B", r, 54); });
    Step([&] { DateDue = GetDate("J", r, 55); });
    Step([&] { UPSBoxes = GetInt("B", r, 57); });
    Step([&] { Deposit = GetMoney("K", r, 58, 2); });
    Step([&] { Future_Ship = GetInt("C", r, 61); });
    Step([&] { Future_Ship_Date = GetDate("J", r, 61); });
    for (int bit = 0; bit < 10; ++bit)
      Step([&] { this->*kInvoiceFlags[bit] = GetBit("C", r, 63, 1 << bit); });
    Step([&] { Pay_type_1 = GetInt("B", r, 65); });
    Step([&] { Pay_Amount_1 = GetMoney("K", r, 66, 2); });
    Step([&] { Pay_type_2 = GetInt("B", r, 69); });
    Step([&] { Pay_Amount_2 = GetMoney("K", r, 70, 2); });
    Step([&] { Pay_type_3 = GetInt("B", r, 73); });
    Step([&] { Pay_Amount_3 = GetMoney("K", r, 74, 2); });
    Step([&] { Attention_of = GetText40(r, 86, 20); });
    Step([&] { Invoice_Number = GetInt("L", r, 106); });
    Step([&] { Number_of_Pages = GetInt("B", r, 115); });
    for (const ByteFlag& f : kShipFlags)
      Step([&] { this->*f.member = GetBit("B", r, 116, f.bit); });
    Step([&] { Purchase_Order_No = GetText40(r, 117, 6); });
    Step([&] {
      ManualInvoice = false;
      ManualInvoice = GetInt("B", r, 123) > 20;
    });
    Step([&] { Down_Payment = GetMoney("K", r, 158, 2); });
    Step([&] {
      if (status == 2)
        Packing_Slip_No = GetInt("L", r, 151);
      else
        Price_Code = GetInt("C", r, 151);
    });
    Step([&] { Category = GetInt("B", r, 156); });
  } else if (kind == HeaderKind::ShopOrder) {
    Shop = true;
    Step([&] { Account = GetInt("L", r, 3); });
    Step([&] { ShipTo = GetInt("D", r, 7); });
    Step([&] { ReplacementEstimate = GetMoney("C", r, 10, 0); });
    Step([&] { Meter = GetMoney("D", r, 14, 1); });
    Step([&] { ScheduleDate = GetDate("J", r, 17); });
    Step([&] { PostCardDate = GetDate("J", r, 19); });
    for (int i = 0; i < 3; ++i) Step([&] { CallDates[i] = GetDate("J", r, 21 + 2 * i); });
    Step([&] { RepairBrand = GetText40(r, 27, 10); });
    Step([&] { RepairBrandDescription = GetText40(r, 37, 14); });
    Step([&] { SerialNumber1 = GetText40(r, 51, 12); });
    Step([&] { SerialNumber2 = GetText40(r, 63, 12); });
    Step([&] { ShopReference = GetInt("L", r, 75); });
    Step([&] { Mechanic = GetInt("B", r, 79); });
    Step([&] { PostCardCount = GetInt("B", r, 80); });
    Step([&] { EstimateAmount = GetMoney("C", r, 81, 0); });
    Step([&] { PromiseDate = GetDate("J", r, 83); });
    Step([&] { DeliveryDate = GetDate("J", r, 85); });
    Step([&] { Purchase_Order_No = GetText40(r, 87, 6); });
    Step([&] { DateCompleted = GetDate("J", r, 93); });
    Step([&] { DateCheckedIn = GetDate("J", r, 95); });
    Step([&] { Status = GetPlain(r, 99, 1); });
    Step([&] { Delivery_Code = GetInt("B", r, 100); });
    Step([&] { JobNumber = GetInt("C", r, 101); });
    Step([&] { TimeIn = GetInt("C", r, 103); });
    Step([&] { PhoneNumber2 = GetText40(r, 105, 8); });
    Step([&] { Page = GetInt("B", r, 115); });
    Step([&] { Rental = GetBit("B", r, 116, 64) != 0; });
    Step([&] { WarrVend[0] = GetInt("C", r, 117); });
    Step([&] { WarrVend[1] = GetInt("C", r, 97); });
    Step([&] { Warranty = GetPlain(r, 119, 1); });
    for (int i = 0; i < 3; ++i) Step([&] { CallStatus[i] = GetInt("B", r, 120 + i); });
    ManualInvoice = false;
    Step([&] { Price_Code = GetInt("C", r, 151); });
    Step([&] { Priority = GetInt("B", r, 156); });
    Step([&] { Terminal = GetInt("B", r, 157); });
  }
  Step([&] { Record_Status = GetInt("J", r, 1); });
  Step([&] { AlternateTaxCode = GetInt("C", r, 12); });
  Step([&] { COUNTERMAN_Number = GetInt("B", r, 113); });
  Step([&] { Salesman_Number = GetInt("B", r, 114); });
  Step([&] { Transaction_Type = GetInt("B", r, 123); });
  Step([&] { Delivery_Code = GetInt("B", r, 124); });
  Step([&] { Sub_Total = GetMoney("L", r, 125, 2); });
  if (!Shop) Transaction_Type %= 10;
  if (Sub_Total < Currency()) {
    if (Transaction_Type == 3)
      Transaction_Type = 1;
    else if (Transaction_Type == 4)
      Transaction_Type = 2;
  }
  Step([&] { Disc_Percentage = GetInt("J", r, 129); });
  Step([&] { Discount_Amount = GetMoney("L", r, 131, 2); });
  Step([&] { Tax_Rate = GetInt("C", r, 135); });
  Step([&] { Tax_Amount = GetMoney("L", r, 137, 2); });
  Step([&] { Department = GetInt("B", r, 145); });
  Step([&] { Sales_Code = GetPlain(r, 147, 1); });
  Step([&] { Tax_Code = GetPlain(r, 148, 1); });
  Step([&] { Tax_Rate_Code = GetInt("B", r, 149); });
  Step([&] { Terms_Code = GetInt("B", r, 157); });
}

void clsInvoiceHistory::Pack(std::string& r) const {
  const HeaderKind kind = HeaderKindOf(Record_Status);
  if (kind == HeaderKind::Invoice) {
    Step([&] { PutInt("D", r, Account, 3); });
    Step([&] { PutDate("J", r, Invoice_Date, 48); });
    Step([&] { PutInt("C", r, Invoice_Time, 50); });
    Step([&] { PutInt("B", r, Terminal, 54); });
    Step([&] { PutDate("J", r, DateDue, 55); });
    Step([&] { PutInt("B", r, UPSBoxes, 57); });
    Step([&] { PutMoney("K", r, Deposit, 58, 2); });
    Step([&] { PutDate("J", r, Future_Ship_Date, 61); });
    for (int bit = 0; bit < 10; ++bit)
      Step([&] { PutBit("C", r, 63, 1 << bit, this->*kInvoiceFlags[bit]); });
    Step([&] { PutInt("B", r, Pay_type_1, 65); });
    Step([&] { PutMoney("K", r, Pay_Amount_1, 66, 2); });
    Step([&] { PutInt("B", r, Pay_type_2, 69); });
    Step([&] { PutMoney("K", r, Pay_Amount_2, 70, 2); });
    Step([&] { PutInt("B", r, Pay_type_3, 73); });
    Step([&] { PutMoney("K", r, Pay_Amount_3, 74, 2); });
    Step([&] { PutText40(r, 86, 20, Attention_of); });
    Step([&] { PutInt("L", r, Invoice_Number, 106); });
    Step([&] { PutDate("D", r, Invoice_Date, 110); });
    Step([&] { PutInt("B", r, Number_of_Pages, 115); });
    for (const ByteFlag& f : kShipFlags) Step([&] { PutBit("B", r, 116, f.bit, this->*f.member); });
    Step([&] { PutBit("B", r, 116, 64, Rental ? 1 : 0); });
    Step([&] { PutText40(r, 117, 6, Purchase_Order_No); });
    Step([&] { PutInt("C", r, Price_Code, 151); });
    if (Packing_Slip_No != 0) Step([&] { PutInt("L", r, Packing_Slip_No, 151); });
    Step([&] { PutInt("B", r, Pay_type_1, 155); });
    Step([&] { PutInt("B", r, Category, 156); });
    Step([&] { PutMoney("K", r, Down_Payment, 158, 2); });
  } else if (kind == HeaderKind::ShopOrder) {
    Step([&] { PutInt("L", r, Account, 3); });
    Step([&] { PutInt("D", r, ShipTo, 7); });
    Step([&] { PutMoney("C", r, ReplacementEstimate, 10, 0); });
    Step([&] { PutMoney("D", r, Meter, 14, 1); });
    Step([&] { PutDate("J", r, ScheduleDate, 17); });
    Step([&] { PutDate("J", r, PostCardDate, 19); });
    for (int i = 0; i < 3; ++i) Step([&] { PutDate("J", r, CallDates[i], 21 + 2 * i); });
    Step([&] { PutText40(r, 27, 10, RepairBrand); });
    Step([&] { PutText40(r, 37, 14, RepairBrandDescription); });
    Step([&] { PutText40(r, 51, 12, SerialNumber1); });
    Step([&] { PutText40(r, 63, 12, SerialNumber2); });
    Step([&] { PutInt("L", r, ShopReference, 75); });
    Step([&] { PutInt("B", r, Mechanic, 79); });
    Step([&] { PutInt("B", r, PostCardCount, 80); });
    Step([&] { PutMoney("C", r, EstimateAmount, 81, 0); });
    Step([&] { PutDate("J", r, PromiseDate, 83); });
    Step([&] { PutDate("J", r, DeliveryDate, 85); });
    Step([&] { PutText40(r, 87, 6, Purchase_Order_No); });
    Step([&] { PutDate("J", r, DateCompleted, 93); });
    Step([&] { PutDate("J", r, DateCheckedIn, 95); });
    Step([&] { PutInt("C", r, WarrVend[1], 97); });
    Step([&] { PutChar(r, 99, Status); });
    Step([&] { PutInt("B", r, Delivery_Code, 100); });
    Step([&] { PutInt("C", r, JobNumber, 101); });
    Step([&] { PutInt("C", r, TimeIn, 103); });
    Step([&] { PutText40(r, 105, 8, PhoneNumber2); });
    Step([&] { PutInt("B", r, Page, 115); });
    Step([&] { PutInt("C", r, WarrVend[0], 117); });
    Step([&] { PutChar(r, 119, Warranty); });
    for (int i = 0; i < 3; ++i) Step([&] { PutInt("B", r, CallStatus[i], 120 + i); });
    Step([&] { PutInt("C", r, Price_Code, 151); });
    Step([&] { PutInt("B", r, Priority, 156); });
  }
  const bool manual = kind != HeaderKind::ShopOrder && ManualInvoice;
  Step([&] { PutInt("J", r, Record_Status, 1); });
  Step([&] { PutInt("C", r, AlternateTaxCode, 12); });
  Step([&] { PutInt("B", r, COUNTERMAN_Number, 113); });
  Step([&] { PutInt("B", r, Salesman_Number, 114); });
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
  if (manual) code += 20;
  Step([&] { PutInt("B", r, code, 123); });
  Step([&] { PutInt("B", r, Delivery_Code, 124); });
  Step([&] { PutMoney("L", r, Sub_Total, 125, 2); });
  Step([&] { PutInt("J", r, Disc_Percentage, 129); });
  Step([&] { PutMoney("L", r, Discount_Amount, 131, 2); });
  Step([&] { PutInt("C", r, Tax_Rate, 135); });
  Step([&] { PutMoney("L", r, Tax_Amount, 137, 2); });
  Step([&] { PutInt("K", r, ShipTo, 141); });
  Step([&] { PutInt("B", r, Department, 145); });
  Step([&] { PutChar(r, 147, Sales_Code); });
  Step([&] { PutChar(r, 148, Tax_Code); });
  Step([&] { PutInt("B", r, Tax_Rate_Code, 149); });
  Step([&] { PutInt("B", r, Terms_Code, 157); });
}

}  // namespace recordengine::records
