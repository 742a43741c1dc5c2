#pragma once
// clsInvoiceHistoryDetail: one line of an invoice, a part line or a remark line ("REM"); the
// serial-number ("SN-"), back-order ("B.O. INV") and unit-price ("...UNIT NUMBER...") remarks
// carry fields of their own. Bytes 9 to 52 have the layout of an invoice page's detail item.
#include <cstdint>
#include <string>

#include "recordengine/currency.h"
#include "recordengine/field_codec.h"

namespace recordengine::records {

class clsInvoiceHistoryDetail {
 public:
  // Fills the properties from the record. The engine's alphabet is as it was before.
  void Unpack(const std::string& record);
  // Writes the properties into the record in place. Quantities are stored in tenths, as they
  // are read. The engine's alphabet is as it was before.
  void Pack(std::string& record) const;

  int32_t Invoice_Number = 0;
  int32_t Item_Number = 0;
  std::string Line;
  std::string Part_Number;
  std::string Part_w_Dash;
  std::string Description;
  std::string Comment;
  Currency Quantity;
  Currency Net_Each;
  Currency Cost_Each;
  Currency Back_Ordered_Qty;
  std::string Commodity;
  int32_t Mechanic_No = 0;
  // Bits 15 (Taxable) down to 0 (Special_Order) of the 2-byte field at 51.
  int16_t Taxable = 0;
  int16_t Factory_Freight = 0;
  int16_t Defect = 0;
  int16_t Rebate = 0;
  int16_t Return_Item = 0;
  int16_t Non_Stock = 0;
  int16_t Emergency = 0;
  int16_t Service_Policy = 0;
  int16_t Warranty = 0;
  int16_t Price_Changed = 0;
  int16_t Estimated_Cost = 0;
  int16_t Cost_Entered = 0;
  int16_t Non_Replaced = 0;
  int16_t Pre_Posted = 0;
  int16_t Trade_In = 0;
  int16_t Special_Order = 0;
  int32_t snLine = 0;
  std::string snPartNumber;
  int32_t snQtyOrdered = 0;
  int32_t snFactory_Warranty = 0;
  std::string snSerialNumber;
  int32_t snFlooringRecNo = 0;
  EngineDate boDate{};
  int32_t boRecNumber = 0;
  int32_t boInvoiceNumber = 0;
  int32_t boPurchaseOrder = 0;
  Currency UnitNet;
};

}  // namespace recordengine::records
