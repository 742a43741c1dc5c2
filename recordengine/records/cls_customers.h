#pragma once
// clsCustomers: one customer of the customer master, unpacked from and packed into a record the
// caller supplies. The name and address lines use the name alphabet (a dash where the default
// has a slash); the state and ZIP code are found in them by the address routines.
#include <cstdint>
#include <string>

#include "recordengine/currency.h"
#include "recordengine/field_codec.h"

namespace recordengine::records {

class clsCustomers {
 public:
  // Fills the properties, State and Zip_Code included; a field that cannot be read keeps its
  // value.
  void Unpack(const std::string& record);
  // Writes the properties into the record in place; State, Zip_Code and RecNo are not written,
  // and a field that cannot be written keeps its bytes.
  void Pack(std::string& record) const;

  int32_t Account = 0;
  std::string Name;
  std::string Address_Line_1;
  std::string Address_Line_2;
  std::string Address_Line_3;
  std::string State;
  std::string Zip_Code;
  int32_t Area_Code = 0;
  int32_t Phone_Number = 0;
  int16_t Part_Sales_Trackng = 0;
  int16_t Partial_Ship = 0;
  int16_t Back_Order_Cust = 0;
  int16_t Line_Sales_Trackng = 0;
  int32_t Default_Ship_Type = 0;
  int32_t Category = 0;
  int32_t SalesMan = 0;
  std::string Credit_Code;
  std::string Tax_Default;
  int32_t Tax_Table = 0;
  int32_t Branch_Code = 0;
  std::string AR_Type;
  int32_t Discount_Code = 0;
  int32_t Serv_Charge_Code = 0;
  int32_t Credit_Limit = 0;
  int32_t Price_Matrix = 0;
  int32_t Default_Level = 0;
  int32_t Percentage_Bump = 0;
  EngineDate Date_SetUp = EngineDate{};
  EngineDate Date_of_Last_Sale = EngineDate{};
  EngineDate Date_of_Last_Pmt = EngineDate{};
  Currency MTD_Sales = {};
  Currency MTD_COGS = {};
  Currency MTD_Charges = {};
  Currency MTD_Credits = {};
  Currency MTD_Payments = {};
  Currency MTD_Adjustmnts = {};
  Currency MTD_Discounts = {};
  Currency MTD_Tot_Bal = {};
  Currency Statement_MTD = {};
  Currency Statement_30_days = {};
  Currency Statement_60_days = {};
  Currency Statement_90_days = {};
  Currency Statement_Tot_Due = {};
  Currency YTD_Sales = {};
  Currency YTD_COGS = {};
  int32_t Alternate_Tax_Code = 0;
  std::string Group_Code;
  int32_t Responsibility_Cd = 0;
  int16_t PO_Required = 0;
  int16_t Approval_Required = 0;
  int16_t Print_Balance = 0;
  int16_t Print_Duplicate = 0;
  int16_t Prompt_Delivery = 0;
  int16_t Dead_Account = 0;
  int16_t Write_Off = 0;
  int16_t Prompt_Ship_To = 0;
  Currency PYTD_Sales = {};
  Currency PYTD_COGS = {};
  EngineDate Date_of_Last_Close = EngineDate{};
  int32_t DetailChain = 0;
  int32_t Phone_Number_2 = 0;
  std::string Contact_1;
  std::string CONTACT_2;
  std::string Sales_Tax_No;
  std::string Delivery_Zone;
  int32_t Orders_MTD = 0;
  int32_t Orders_Filled_MTD = 0;
  int32_t Orders_YTD = 0;
  int32_t Orders_Filled_YTD = 0;
  int32_t Orders_PYTD = 0;
  int32_t Orders_Filled_PYTD = 0;
  std::string Duns_Number;
  int32_t Times_Past_Due_30 = 0;
  int32_t Times_Past_Due_60 = 0;
  int32_t Times_Past_Due_90 = 0;
  int32_t High_Credit = 0;
  int32_t Min_Autofill_Amt = 0;
  int32_t MTD_Deposits = 0;
  int32_t Area_Code_2 = 0;
  int32_t Area_Code_3 = 0;
  int32_t Phone_Number_3 = 0;
  int32_t Note_Chain = 0;
  int32_t RecNo = 0;  // set by no method of the class
};

// The address routines: an address block is four lines of 30 characters.
std::string StateFromAddress(std::string& block);
std::string ZipFromAddress(std::string& block);
// Searches the block from its end for a word that looks like a state code (kind "STATE") or,
// for any other kind, a ZIP code, and returns it (empty if none). Lines that begin with a period
// are blanked and commas and periods become blanks, in the caller's variable.
std::string FindAddressWord(std::string& block, const std::string& kind);
bool IsStateCode(const std::string& word);
// 5 or 9 digits, or 5 digits, "-" and 4 digits.
bool IsZipCode(const std::string& word);

}  // namespace recordengine::records
