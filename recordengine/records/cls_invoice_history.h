#pragma once
// clsInvoiceHistory: the header of one invoice or shop order of the invoice history. Its layout
// depends on the status at position 1: invoices (1, 2, 3, 13, 17, 19, 99), shop orders (80, 81)
// and a common part every status has.
#include <array>
#include <cstdint>
#include <string>

#include "recordengine/currency.h"
#include "recordengine/field_codec.h"

namespace recordengine::records {

enum class HeaderKind { Invoice, ShopOrder, CommonOnly };
HeaderKind HeaderKindOf(int32_t recordStatus);

class clsInvoiceHistory {
 public:
  // Fills the properties from the record; a field that cannot be read keeps its value.
  void Unpack(const std::string& record);
  // Writes the properties into the record in place. Packing changes no property, so packing
  // twice gives the same bytes, and the record keeps its own terminal number (Terminal).
  void Pack(std::string& record) const;

  int32_t Record_Status = 0;
  int32_t Account = 0;
  int32_t AlternateTaxCode = 0;
  int32_t Invoice_Time = 0;
  EngineDate Invoice_Date{};
  int32_t Future_Ship = 0;
  int32_t Terminal = 0;
  EngineDate DateDue{};
  int32_t UPSBoxes = 0;
  Currency Deposit;
  EngineDate Future_Ship_Date{};
  int16_t Voided = 0;
  int16_t CreatedByEDI = 0;
  int16_t Printed = 0;
  int16_t Pay_As_Sold = 0;
  int16_t Settled = 0;
  int16_t NonDemandSale = 0;
  int16_t EmergencyOrder = 0;
  int16_t FarmPlanInvoice = 0;
  int16_t PickTicketLabelPrinted = 0;
  int16_t WarrantyUpdated = 0;
  int32_t Pay_type_1 = 0;
  Currency Pay_Amount_1;
  int32_t Pay_type_2 = 0;
  Currency Pay_Amount_2;
  int32_t Pay_type_3 = 0;
  Currency Pay_Amount_3;
  Currency Down_Payment;
  Currency Meter;
  EngineDate PostCardDate{};
  std::string RepairBrand;
  std::string SerialNumber1;
  int32_t ShopReference = 0;
  int32_t PostCardCount = 0;
  EngineDate PromiseDate{};
  EngineDate DateCompleted{};
  std::string Status;
  int32_t JobNumber = 0;
  std::string PhoneNumber2;
  bool Rental = false;
  int32_t Distributor = 0;
  std::string Warranty;
  int32_t Priority = 0;
  std::string Notes;
  std::string Attention_of;
  int32_t Invoice_Number = 0;
  int32_t COUNTERMAN_Number = 0;
  int32_t Salesman_Number = 0;
  int32_t Number_of_Pages = 0;
  int16_t Partial_Ship = 0;
  int16_t Back_Orders = 0;
  int16_t Drop_Ship = 0;
  int16_t Dated = 0;
  std::string Purchase_Order_No;
  bool ManualInvoice = false;
  int32_t Transaction_Type = 0;
  int32_t Delivery_Code = 0;
  Currency Sub_Total;
  int32_t Disc_Percentage = 0;
  Currency Discount_Amount;
  int32_t Tax_Rate = 0;
  Currency Tax_Amount;
  int32_t ShipTo = 0;
  int32_t Department = 0;
  std::string Sales_Code;
  std::string Tax_Code;
  int32_t Tax_Rate_Code = 0;
  int32_t Price_Code = 0;
  int32_t Packing_Slip_No = 0;
  int32_t Category = 0;
  int32_t Terms_Code = 0;
  Currency ReplacementEstimate;
  EngineDate ScheduleDate{};
  std::array<EngineDate, 3> CallDates{};
  std::string RepairBrandDescription;
  std::string SerialNumber2;
  int32_t Mechanic = 0;
  Currency EstimateAmount;
  EngineDate DeliveryDate{};
  EngineDate DateCheckedIn{};
  int32_t DeliveryCode = 0;
  int32_t TimeIn = 0;
  int32_t Page = 0;
  bool Shop = false;
  std::array<int32_t, 2> WarrVend{};
  std::array<int32_t, 3> CallStatus{};
  int32_t RecordNumber = 0;
  int32_t Codes = 0;
};

}  // namespace recordengine::records
