/*
 * Loads product lines and converts them between the joined record and properties. clnLines scans
 * LINEL and has a clsLines read each live record; Read joins the two files' records, Unpack fills
 * the properties, and a walk of the COMODI index adds the further commodity codes. One field table
 * drives both Unpack and Pack, with extra steps hooked to certain entries for values that are
 * derived. The year-to-date sales values are such a case: the record holds them without the
 * current month, the properties with it.
 */
#include "recordengine/records/cls_lines.h"

#include "recordengine/do_assist.h"
#include "recordengine/engine_error.h"
#include "recordengine/open_files.h"
#include "recordengine/records/record_fields.h"

namespace recordengine::records {

namespace {

using LineField = FieldDef<clsLines>;

// The fields read and written by kind, in the record's order. The year-to-date values,
// ReCalculateMax and Line_Type have steps of their own.
const std::vector<LineField>& LineFields() {
  // The order of the entries matters: Unpack splits the table at position 28 and attaches the
  // year-to-date sums to MTD entries, which must come after the values they add. Positions count
  // from 1, and text lengths are in bytes, so the 20 bytes of Line_Name hold 30 base-40
  // characters.
  static const std::vector<LineField> fields{
      IntField(&clsLines::Line, "C", 3),
      Text40Field(&clsLines::Alpha_Line, 5, 2),
      Text40Field(&clsLines::Line_Name, 7, 20),
      PlainField(&clsLines::Auto_Order, 27, 1),
      PlainField(&clsLines::Comodity, 28, 1),
      IntField(&clsLines::Distributor_Number, "B", 29),
      IntField(&clsLines::Stock_Depth, "C", 33),
      IntField(&clsLines::Re_Order_Percent, "C", 35),
      IntField(&clsLines::Low_GP_Waring_Perc, "C", 37),
      PlainField(&clsLines::Sequencing_ANAN, 39, 6),
      PlainField(&clsLines::Sequencing_Prior, 45, 6),
      IntField(&clsLines::Price_Def_1_Level, "B", 51),
      IntField(&clsLines::Price_Def_1_Use, "B", 52),
      IntField(&clsLines::Price_Def_1_Perc, "J", 53),
      IntField(&clsLines::Price_Def_2_Level, "B", 55),
      IntField(&clsLines::Price_Def_2_Use, "B", 56),
      IntField(&clsLines::Price_Def_2_Perc, "J", 57),
      IntField(&clsLines::Price_Def_3_Level, "B", 59),
      IntField(&clsLines::Price_Def_3_Use, "B", 60),
      IntField(&clsLines::Price_Def_3_Perc, "J", 61),
      IntField(&clsLines::Price_Def_4_Level, "B", 63),
      IntField(&clsLines::Price_Def_4_Use, "B", 64),
      IntField(&clsLines::Price_Def_4_Perc, "J", 65),
      IntField(&clsLines::Price_Def_5_Level, "B", 67),
      IntField(&clsLines::Price_Def_5_Use, "B", 68),
      IntField(&clsLines::Price_Def_5_Perc, "J", 69),
      IntField(&clsLines::Price_Def_6_Level, "B", 71),
      IntField(&clsLines::Price_Def_6_Use, "B", 72),
      IntField(&clsLines::Price_Def_6_Perc, "J", 73),
      MoneyField(&clsLines::Cost_of_Mdse, "L", 75, 2),
      MoneyField(&clsLines::Cost_of_Freight, "L", 79, 2),
      IntField(&clsLines::MTD_No_Sales, "L", 83),
      MoneyField(&clsLines::MTD_Sales, "L", 87, 2),
      MoneyField(&clsLines::MTD_COGS, "L", 91, 2),
      IntField(&clsLines::PYTD_No_Sales, "L", 107),
      MoneyField(&clsLines::PYTD_Sales, "L", 111, 2),
      MoneyField(&clsLines::PYTD_COGS, "L", 115, 2),
      IntField(&clsLines::Default_Cost_GP, "C", 119),
      PlainField(&clsLines::Taxable, 121, 1),
      IntField(&clsLines::Default_Frt_Markup, "C", 122),
      IntField(&clsLines::High_Stock_Amount, "C", 125),
      Text40Field(&clsLines::DataBase_Name, 127, 2),
      IntField(&clsLines::Warranty, "B", 129),
      IntField(&clsLines::SerPol_No_Months_1, "B", 130),
      IntField(&clsLines::SerPol_List_Perc_1, "C", 131),
      IntField(&clsLines::SerPol_No_Months_2, "B", 133),
      IntField(&clsLines::SerPol_List_Perc_2, "C", 134),
      IntField(&clsLines::SerPol_No_Months_3, "B", 136),
      IntField(&clsLines::SerPol_List_Perc_3, "C", 137),
      IntField(&clsLines::SerPol_No_Months_4, "B", 139),
      IntField(&clsLines::SerPol_List_Perc_4, "C", 140),
      IntField(&clsLines::Unit_Counter, "L", 143),
      IntField(&clsLines::A_P_Company, "B", 147),
      IntField(&clsLines::A_P_Vendor, "L", 148),
      IntField(&clsLines::MTD_Items_Ordered, "J", 152),
      IntField(&clsLines::MTD_Items_Filled, "J", 154),
      IntField(&clsLines::MTD_Pieces_Ordered, "K", 156),
      IntField(&clsLines::MTD_Pieces_Filled, "K", 159),
      IntField(&clsLines::MTD_Dollars_Ord, "L", 162),
      IntField(&clsLines::MTD_Dollars_Filled, "L", 166),
      IntField(&clsLines::YTD_Items_Ordered, "K", 170),
      IntField(&clsLines::YTD_Items_Filled, "K", 173),
      IntField(&clsLines::YTD_Pieces_Ordered, "L", 176),
      IntField(&clsLines::YTD_Pieces_Filled, "L", 180),
      IntField(&clsLines::YTD_Dollars_Ord, "L", 184),
      IntField(&clsLines::YTD_Dollars_Filled, "L", 188),
      IntField(&clsLines::Primary_Vendor, "L", 193),
      PlainField(&clsLines::Order_Type_Switch, 197, 1),
      IntField(&clsLines::Seas_percentage, "B", 198),
      PlainField(&clsLines::Seas_ReOrder_Codes, 203, 2),
      DateField(&clsLines::Seas_Date_Last_Gen, "J", 205),
      IntField(&clsLines::EOM_Mdse_Cost, "L", 207),
      IntField(&clsLines::EOM_Freight_Cost, "L", 211),
      IntField(&clsLines::EOY_Mdse_Cost, "L", 215),
      IntField(&clsLines::EOY_Freight_Cost, "L", 219),
  };
  return fields;
}

// The commodity codes of the line: its own first, then one per COMODI entry of the same line
// after its own key. The walk is one operation: the index file is checked once, not at each step.
std::vector<std::string> Commodities(int32_t line, const std::string& own) {
  // Filled outside the Step, so the line's own code is returned even when the index walk fails;
  // codes found before the failure stay too.
  std::vector<std::string> codes{own};
  Step([&] {
    ReadScope walk;
    cBusinessBasic& engine = Engine();
    // The search key is the line number in bytes 1 and 2 and the commodity in byte 3. With an
    // empty commodity that byte stays zero.
    std::string key(4, '\0');
    PutInt("C", key, line, 1);
    if (!own.empty()) key[2] = own[0];
    std::string cursor;
    int32_t rec = 0;
    int16_t orb = -1;
    LogicalFileArg file = std::string("COMODI");
    engine.KFind(file, cursor, key, rec, orb);
    engine.KNext(file, cursor, key, rec, orb);
    // The walk ends at a record number below 1 or at the first key of another line. The size test
    // comes before the key is decoded and cut.
    while (rec >= 1 && key.size() >= 3 && GetInt("C", key, 1) == line) {
      codes.push_back(key.substr(2, 1));
      engine.KNext(file, cursor, key, rec, orb);
    }
  });
  return codes;
}

}  // namespace

// Both files are opened once here and kept for every later Read.
clsLines::clsLines() {
  cBusinessBasic& engine = Engine();
  linel_ = engine.LogicalOpen("LINEL");
  elinel_ = engine.LogicalOpen("ELINEL");
}

clsLines::~clsLines() = default;

// Works in two passes over the table, since the index walk between them needs Line (position 3)
// and Comodity (position 28) already filled.
void clsLines::Unpack(const std::string& record) {
  for (const LineField& f : LineFields())
    if (f.position <= 28) UnpackField(*this, f, record);
  Comodities = Commodities(Line, Comodity);
  for (const LineField& f : LineFields()) {
    if (f.position <= 28) continue;
    UnpackField(*this, f, record);
    // The record keeps the count of the earlier months only. With 120 stored and MTD_No_Sales 15,
    // YTD_No_Sales becomes 135, and Pack writes 135 - 15 = 120 again.
    if (f.i == &clsLines::MTD_No_Sales)
      Step([&] {
        // A sum past the 32-bit range is an overflow (error 6), which skips the field.
        if (__builtin_add_overflow(GetInt("L", record, 95), MTD_No_Sales, &YTD_No_Sales))
          throw platform::Error::runtime(6);
      });
    // Waits for MTD_COGS, the later of the two monthly amounts, so that both are read before they
    // are added.
    if (f.m == &clsLines::MTD_COGS) {
      Step([&] { YTD_Sales = GetMoney("L", record, 99, 2) + MTD_Sales; });
      Step([&] { YTD_COGS = GetMoney("L", record, 103, 2) + MTD_COGS; });
    }
    if (f.i == &clsLines::SerPol_List_Perc_4)
      Step([&] {
        // Reduces the type to U, R or P. A blank or any other code is read as P, and a later Pack
        // then stores that P.
        const std::string type = GetPlain(record, 142, 1);
        Line_Type = (type == "U" || type == "R") ? type : "P";
      });
  }
  Step([&] { ReCalculateMax = YNToFlag(GetPlain(record, 124, 1)); });
}

// Of the commodity codes only Comodity goes into the record; the Comodities list comes from the
// index and is not written here.
void clsLines::Pack(std::string& record) const {
  for (const LineField& f : LineFields()) {
    PackField(*this, f, record);
    // Takes the current month out again, in 64 bits so that the subtraction cannot overflow. A new
    // sale has to raise both counts: raising MTD_No_Sales alone lowers the stored number.
    if (f.i == &clsLines::MTD_No_Sales)
      Step([&] { PutInt("L", record, static_cast<int64_t>(YTD_No_Sales) - MTD_No_Sales, 95); });
    if (f.m == &clsLines::MTD_COGS) {
      Step([&] { PutMoney("L", record, YTD_Sales - MTD_Sales, 99, 2); });
      Step([&] { PutMoney("L", record, YTD_COGS - MTD_COGS, 103, 2); });
    }
  }
  Step([&] { PutPlain(record, 124, 1, FlagToYN(ReCalculateMax)); });
  Step([&] { PutPlain(record, 142, 1, Line_Type); });
}

// An illegal number throws before Unpack, so the properties and RecNo still describe the previous
// record. RecNo is set last for the same reason.
void clsLines::Read(int32_t n, int16_t remotePath) {
  const std::string joined = ReadJoined(linel_, elinel_, n, remotePath, "Illegal Record Number");
  Unpack(joined);
  RecNo = n;
}

clnLines::clnLines() {
  cBusinessBasic& engine = Engine();
  const auto linel = engine.LogicalOpen("LINEL");
  if (!linel) raiseRuntime(91);
  // Taken once, so records appended during the load are not visited.
  const int32_t last = linel->LastRecord;
  for (int32_t i = 1; i <= last; ++i) {
    int16_t orb = -1;
    const std::string record = engine.LreadFile(std::string("LINEL"), i, orb);
    // Status and line number are checked on the plain LINEL record first, which spares skipped
    // records the joined read and the index walk.
    const int32_t status = GetInt("J", record, 1);
    const int32_t line = GetInt("C", record, 3);
    if (status > 0 && line < 1000) {
      auto lines = std::make_shared<clsLines>();
      lines->Read(i, -1);
      Add(lines, std::to_string(lines->Line));
    }
  }
}

// An item added with an empty key can be reached by position or iteration only. The caller gets
// back the pointer it passed in.
std::shared_ptr<clsLines> clnLines::Add(std::shared_ptr<clsLines> cLines, const std::string& sKey) {
  if (sKey.empty())
    mCol.Add(cLines);
  else
    mCol.Add(cLines, sKey);
  return cLines;
}

}  // namespace recordengine::records
