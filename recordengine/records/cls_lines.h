#pragma once
// clsLines: one product line (the LINEL record joined with its ELINEL record), with the
// commodity codes the COMODI index holds for the line; clnLines: every live line, keyed by its
// line number.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/keyed_collection.h"
#include "platform/com/variant.h"
#include "recordengine/currency.h"
#include "recordengine/field_codec.h"
#include "recordengine/logical_files.h"

namespace recordengine::records {

class clsLines {
 public:
  // Opens LINEL and ELINEL on the shared engine; error 91 when there is none.
  clsLines();
  ~clsLines();

  // Fills the properties (Comodities included) from a joined record; a field that cannot be
  // read keeps its value.
  void Unpack(const std::string& record);
  // Writes the properties into the record in place; a field that cannot be written keeps its
  // bytes.
  void Pack(std::string& record) const;
  // Record n of LINEL and ELINEL; error 81 "Illegal Record Number" outside 1 to LINEL's last.
  void Read(int32_t n, int16_t remotePath);

  int32_t Line = 0;
  std::string Alpha_Line;
  platform::com::Variant AlternateAlpha;
  std::string Line_Name;
  std::string Auto_Order;
  std::string Comodity;
  std::vector<std::string> Comodities;  // element 0 is the record's own Comodity
  int32_t Distributor_Number = 0;
  int32_t Stock_Depth = 0;
  int32_t Re_Order_Percent = 0;
  int32_t Low_GP_Waring_Perc = 0;
  std::string Sequencing_ANAN;
  std::string Sequencing_Prior;
  int32_t Price_Def_1_Level = 0;
  int32_t Price_Def_1_Use = 0;
  int32_t Price_Def_1_Perc = 0;
  int32_t Price_Def_2_Level = 0;
  int32_t Price_Def_2_Use = 0;
  int32_t Price_Def_2_Perc = 0;
  int32_t Price_Def_3_Level = 0;
  int32_t Price_Def_3_Use = 0;
  int32_t Price_Def_3_Perc = 0;
  int32_t Price_Def_4_Level = 0;
  int32_t Price_Def_4_Use = 0;
  int32_t Price_Def_4_Perc = 0;
  int32_t Price_Def_5_Level = 0;
  int32_t Price_Def_5_Use = 0;
  int32_t Price_Def_5_Perc = 0;
  int32_t Price_Def_6_Level = 0;
  int32_t Price_Def_6_Use = 0;
  int32_t Price_Def_6_Perc = 0;
  Currency Cost_of_Mdse = {};
  Currency Cost_of_Freight = {};
  int32_t MTD_No_Sales = 0;
  Currency MTD_Sales = {};
  Currency MTD_COGS = {};
  int32_t YTD_No_Sales = 0;
  Currency YTD_Sales = {};
  Currency YTD_COGS = {};
  int32_t PYTD_No_Sales = 0;
  Currency PYTD_Sales = {};
  Currency PYTD_COGS = {};
  int32_t Default_Cost_GP = 0;
  std::string Taxable;
  int32_t Default_Frt_Markup = 0;
  int16_t ReCalculateMax = 0;
  int32_t High_Stock_Amount = 0;
  std::string DataBase_Name;
  int32_t Warranty = 0;
  int32_t SerPol_No_Months_1 = 0;
  int32_t SerPol_List_Perc_1 = 0;
  int32_t SerPol_No_Months_2 = 0;
  int32_t SerPol_List_Perc_2 = 0;
  int32_t SerPol_No_Months_3 = 0;
  int32_t SerPol_List_Perc_3 = 0;
  int32_t SerPol_No_Months_4 = 0;
  int32_t SerPol_List_Perc_4 = 0;
  std::string Line_Type;
  int32_t Unit_Counter = 0;
  int32_t A_P_Company = 0;
  int32_t A_P_Vendor = 0;
  int32_t MTD_Items_Ordered = 0;
  int32_t MTD_Items_Filled = 0;
  int32_t MTD_Pieces_Ordered = 0;
  int32_t MTD_Pieces_Filled = 0;
  int32_t MTD_Dollars_Ord = 0;
  int32_t MTD_Dollars_Filled = 0;
  int32_t YTD_Items_Ordered = 0;
  int32_t YTD_Items_Filled = 0;
  int32_t YTD_Pieces_Ordered = 0;
  int32_t YTD_Pieces_Filled = 0;
  int32_t YTD_Dollars_Ord = 0;
  int32_t YTD_Dollars_Filled = 0;
  int32_t Primary_Vendor = 0;
  std::string Order_Type_Switch;
  int32_t Seas_percentage = 0;
  std::string Seas_ReOrder_Codes;
  EngineDate Seas_Date_Last_Gen = EngineDate{};
  int32_t EOM_Mdse_Cost = 0;
  int32_t EOM_Freight_Cost = 0;
  int32_t EOY_Mdse_Cost = 0;
  int32_t EOY_Freight_Cost = 0;
  int32_t RecNo = 0;  // the record number of the last Read

 private:
  std::shared_ptr<cLogicalFile> linel_;
  std::shared_ptr<cLogicalFile> elinel_;
};

// Every live LINEL record (status above 0, line number below 1000) as a clsLines under the key
// of its line number in decimal digits. Construction fails with the first error (a second live
// record of a line already loaded: 457).
class clnLines {
 public:
  clnLines();
  std::shared_ptr<clsLines> Add(std::shared_ptr<clsLines> cLines, const std::string& sKey);
  const std::shared_ptr<clsLines>& Item(std::string_view key) const { return mCol.Item(key); }
  const std::shared_ptr<clsLines>& Item(long position) const { return mCol.Item(position); }
  long Count() const { return mCol.Count(); }
  void Remove(std::string_view key) { mCol.Remove(key); }
  auto begin() const { return mCol.begin(); }
  auto end() const { return mCol.end(); }

 private:
  common::KeyedCollection<clsLines> mCol;
};

}  // namespace recordengine::records
