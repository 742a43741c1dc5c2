#pragma once
// clsParts: one part of the parts master. A joined record (the PARTL record followed by the
// EPARTL record of the same number) is unpacked into the named properties and packed back into
// a record in place; Read fetches and joins the two records by number.
#include <cstdint>
#include <memory>
#include <string>

#include "recordengine/currency.h"
#include "recordengine/field_codec.h"
#include "recordengine/logical_files.h"

namespace recordengine::records {

class clsParts {
 public:
  // Opens PARTL and EPARTL on the shared engine (a name that cannot be resolved leaves its
  // reference empty); error 91 when there is no shared engine.
  clsParts();
  ~clsParts();

  // Fills the properties from a joined record; a field that cannot be read keeps its value.
  void Unpack(const std::string& record);
  // Writes the properties into the record in place; it keeps its length, and a field that
  // cannot be written (past the end, a value too wide for it) keeps its bytes.
  void Pack(std::string& record) const;
  // Record n of PARTL and EPARTL, joined and unpacked; error 81 "Read - Illegal Record Number"
  // for n outside 1 to PARTL's last record.
  void Read(int32_t n, int16_t remotePath);

  int32_t Line = 0;
  std::string Part_Number;
  std::string Part_w_Dash;
  std::string Package_Code;
  std::string Comodity;
  std::string Unit_of_Measure;
  std::string Return_Flag;
  std::string Mfg_Popularity;
  std::string Dlr_Popularity;
  std::string Order_Code;
  int32_t Package_Quantity = 0;
  int32_t Matched_Set_Qty = 0;
  int32_t Manual_Minimum = 0;
  int32_t Maximum_Stock_Lvl = 0;
  std::string Price_Code;
  Currency Quantity_On_Hand = {};
  int32_t Quantity_On_Order = 0;
  int32_t Qty_Back_Ordered = 0;
  Currency List_Price = {};
  Currency Level_1_Price = {};
  Currency Level_2_Price = {};
  Currency Level_3_Price = {};
  Currency Level_4_Price = {};
  Currency Level_5_Price = {};
  Currency Cost = {};
  Currency F_Freight_Resale = {};
  Currency F_Freight_Cost = {};
  EngineDate Date_Last_Change = EngineDate{};
  EngineDate Date_Last_Demand = EngineDate{};
  int32_t MTD_Number_Sold = 0;
  int32_t MTD_Lost_Sales = 0;
  int32_t YTD_Number_Picks = 0;
  int32_t YTD_Number_Sold = 0;
  int32_t YTD_Picks_Lost = 0;
  int32_t YTD_Lost_Sales = 0;
  int16_t Price_Lock_Factors = 0;
  int16_t Order_In_Sets = 0;
  int16_t Monthly_Max = 0;
  int16_t Price_Lock_All = 0;
  int16_t Seasonal = 0;
  int16_t Label = 0;
  int16_t Meter = 0;
  int16_t Serial_Numbers = 0;
  int32_t Weight = 0;
  int32_t Days_On_Order = 0;
  int32_t Days_Back_Ordered = 0;
  int32_t Location = 0;
  std::string Last_Tran_Codes;
  EngineDate Date_Stocked = EngineDate{};
  int32_t YTD_Demand_2_back = 0;
  int32_t YTD_Demand_1_back = 0;
  int32_t MTD_Demand_12_back = 0;
  int32_t MTD_Demand_11_back = 0;
  int32_t MTD_Demand_10_back = 0;
  int32_t MTD_Demand_9_back = 0;
  int32_t MTD_Demand_8_back = 0;
  int32_t MTD_Demand_7_back = 0;
  int32_t MTD_Demand_6_back = 0;
  int32_t MTD_Demand_5_back = 0;
  int32_t MTD_Demand_4_back = 0;
  int32_t MTD_Demand_3_back = 0;
  int32_t MTD_Demand_2_back = 0;
  int32_t MTD_Demand_1_back = 0;
  std::string Sub_Part_Number;
  std::string Sub_Part_w_Dash;
  std::string Bin;
  Currency Quantity_Alloc = {};
  int32_t Year_End_Quantity = 0;
  Currency Year_End_Cost = {};
  Currency Average_Cost = {};
  int32_t LayAway = 0;
  Currency MTD_Sales = {};
  Currency MTD_Cost = {};
  Currency YTD_Sales = {};
  Currency YTD_Cost = {};
  std::string Description;
  int32_t YTD_Demand_3_back = 0;
  int32_t MTD_Demand_36_back = 0;
  int32_t MTD_Demand_35_back = 0;
  int32_t MTD_Demand_34_back = 0;
  int32_t MTD_Demand_33_back = 0;
  int32_t MTD_Demand_32_back = 0;
  int32_t MTD_Demand_31_back = 0;
  int32_t MTD_Demand_30_back = 0;
  int32_t MTD_Demand_29_back = 0;
  int32_t MTD_Demand_28_back = 0;
  int32_t MTD_Demand_27_back = 0;
  int32_t MTD_Demand_26_back = 0;
  int32_t MTD_Demand_25_back = 0;
  int32_t MTD_Demand_24_back = 0;
  int32_t MTD_Demand_23_back = 0;
  int32_t MTD_Demand_22_back = 0;
  int32_t MTD_Demand_21_back = 0;
  int32_t MTD_Demand_20_back = 0;
  int32_t MTD_Demand_19_back = 0;
  int32_t MTD_Demand_18_back = 0;
  int32_t MTD_Demand_17_back = 0;
  int32_t MTD_Demand_16_back = 0;
  int32_t MTD_Demand_15_back = 0;
  int32_t MTD_Demand_14_back = 0;
  int32_t MTD_Demand_13_back = 0;
  int32_t Alt_Demand_12_back = 0;
  int32_t Alt_Demand_11_back = 0;
  int32_t Alt_Demand_10_back = 0;
  int32_t Alt_Demand_9_back = 0;
  int32_t Alt_Demand_8_back = 0;
  int32_t Alt_Demand_7_back = 0;
  int32_t Alt_Demand_6_back = 0;
  int32_t Alt_Demand_5_back = 0;
  int32_t Alt_Demand_4_back = 0;
  int32_t Alt_Demand_3_back = 0;
  int32_t Alt_Demand_2_back = 0;
  int32_t Alt_Demand_1_back = 0;
  int32_t Usage_Rate = 0;
  int32_t Order_Point = 0;
  int32_t Line_Point = 0;
  int16_t Lock_Line_Point = 0;
  int16_t Stockout_Updated = 0;
  EngineDate Date_Last_Stockout = EngineDate{};
  int32_t YTD_Stockout_Times = 0;
  EngineDate Date_Last_Recvd = EngineDate{};
  int32_t Econ_Order_Qty = 0;
  std::string Order_Type_Switch;
  int32_t MTD_Stockout_Days = 0;
  int32_t Last_Qty_Received = 0;
  std::string Zone;
  int32_t Spring_Order_Qty = 0;
  int32_t Record_Number = 0;  // the record number of the last Read

 private:
  std::shared_ptr<cLogicalFile> partl_;
  std::shared_ptr<cLogicalFile> epartl_;
};

}  // namespace recordengine::records
