/*
 * Converts one part between its joined PARTL and EPARTL record and properties. Read fetches the
 * joined record, hands it to Unpack and then notes the record number; Pack changes only the string
 * it is given and writes to no file. One field table serves both directions, and separate steps
 * around it handle what a single entry cannot express: part numbers split into base and dash code,
 * codes sharing bytes, and flag bits. Steps fail one by one, so an unreadable field does not stop
 * those after it.
 */
#include "recordengine/records/cls_parts.h"

#include <vector>

#include "recordengine/do_assist.h"
#include "recordengine/records/record_fields.h"

namespace recordengine::records {

namespace {

using PartField = FieldDef<clsParts>;

// The fields read and written by kind, in the record's order. Part_w_Dash, the six codes of
// bytes 21-24, the flag bytes and Bin have steps of their own.
const std::vector<PartField>& PartFields() {
  // Unpack and Pack share these entries, so a changed position or type code moves the field in
  // both directions at once. The last argument of a money entry is its number of decimals:
  // Quantity_On_Hand with 1 is in tenths, so a stored 125 is 12.5, and List_Price with 2 is in
  // hundredths, so 1999 is 19.99. Neighbouring positions show the widths in use, such as three
  // bytes for K (43, 46, 49) and two for J (101, 103, 105).
  static const std::vector<PartField> fields{
      IntField(&clsParts::Line, "C", 3),
      Text40Field(&clsParts::Package_Code, 19, 2),
      IntField(&clsParts::Package_Quantity, "J", 25),
      IntField(&clsParts::Matched_Set_Qty, "C", 27),
      IntField(&clsParts::Manual_Minimum, "C", 29),
      IntField(&clsParts::Maximum_Stock_Lvl, "C", 33),
      PlainField(&clsParts::Price_Code, 35, 1),
      MoneyField(&clsParts::Quantity_On_Hand, "K", 36, 1),
      IntField(&clsParts::Quantity_On_Order, "C", 39),
      IntField(&clsParts::Qty_Back_Ordered, "C", 41),
      MoneyField(&clsParts::List_Price, "K", 43, 2),
      MoneyField(&clsParts::Level_1_Price, "K", 46, 2),
      MoneyField(&clsParts::Level_2_Price, "K", 49, 2),
      MoneyField(&clsParts::Level_3_Price, "K", 52, 2),
      MoneyField(&clsParts::Level_4_Price, "K", 55, 2),
      MoneyField(&clsParts::Level_5_Price, "K", 58, 2),
      MoneyField(&clsParts::Cost, "K", 61, 2),
      MoneyField(&clsParts::F_Freight_Resale, "K", 64, 2),
      MoneyField(&clsParts::F_Freight_Cost, "K", 67, 2),
      DateField(&clsParts::Date_Last_Change, "R", 70),
      DateField(&clsParts::Date_Last_Demand, "R", 73),
      IntField(&clsParts::MTD_Number_Sold, "J", 76),
      IntField(&clsParts::MTD_Lost_Sales, "C", 78),
      IntField(&clsParts::YTD_Number_Picks, "J", 80),
      IntField(&clsParts::YTD_Number_Sold, "J", 82),
      IntField(&clsParts::YTD_Picks_Lost, "C", 84),
      IntField(&clsParts::YTD_Lost_Sales, "C", 86),
      IntField(&clsParts::Weight, "C", 90),
      IntField(&clsParts::Days_On_Order, "B", 92),
      IntField(&clsParts::Days_Back_Ordered, "B", 93),
      IntField(&clsParts::Location, "B", 94),
      PlainField(&clsParts::Last_Tran_Codes, 95, 3),
      DateField(&clsParts::Date_Stocked, "R", 98),
      IntField(&clsParts::YTD_Demand_2_back, "J", 101),
      IntField(&clsParts::YTD_Demand_1_back, "J", 103),
      IntField(&clsParts::MTD_Demand_12_back, "J", 105),
      IntField(&clsParts::MTD_Demand_11_back, "J", 107),
      IntField(&clsParts::MTD_Demand_10_back, "J", 109),
      IntField(&clsParts::MTD_Demand_9_back, "J", 111),
      IntField(&clsParts::MTD_Demand_8_back, "J", 113),
      IntField(&clsParts::MTD_Demand_7_back, "J", 115),
      IntField(&clsParts::MTD_Demand_6_back, "J", 117),
      IntField(&clsParts::MTD_Demand_5_back, "J", 119),
      IntField(&clsParts::MTD_Demand_4_back, "J", 121),
      IntField(&clsParts::MTD_Demand_3_back, "J", 123),
      IntField(&clsParts::MTD_Demand_2_back, "J", 125),
      IntField(&clsParts::MTD_Demand_1_back, "J", 127),
      Text40Field(&clsParts::Sub_Part_Number, 129, 10),
      PlainField(&clsParts::Bin, 141, 6),
      MoneyField(&clsParts::Quantity_Alloc, "D", 148, 1),
      IntField(&clsParts::Year_End_Quantity, "K", 151),
      MoneyField(&clsParts::Year_End_Cost, "K", 154, 2),
      MoneyField(&clsParts::Average_Cost, "K", 158, 2),
      IntField(&clsParts::LayAway, "C", 161),
      MoneyField(&clsParts::MTD_Sales, "L", 163, 2),
      MoneyField(&clsParts::MTD_Cost, "L", 167, 2),
      MoneyField(&clsParts::YTD_Sales, "L", 171, 2),
      MoneyField(&clsParts::YTD_Cost, "L", 175, 2),
      Text40Field(&clsParts::Description, 179, 14),
      IntField(&clsParts::YTD_Demand_3_back, "J", 193),
      IntField(&clsParts::MTD_Demand_36_back, "J", 195),
      IntField(&clsParts::MTD_Demand_35_back, "J", 197),
      IntField(&clsParts::MTD_Demand_34_back, "J", 199),
      IntField(&clsParts::MTD_Demand_33_back, "J", 201),
      IntField(&clsParts::MTD_Demand_32_back, "J", 203),
      IntField(&clsParts::MTD_Demand_31_back, "J", 205),
      IntField(&clsParts::MTD_Demand_30_back, "J", 207),
      IntField(&clsParts::MTD_Demand_29_back, "J", 209),
      IntField(&clsParts::MTD_Demand_28_back, "J", 211),
      IntField(&clsParts::MTD_Demand_27_back, "J", 213),
      IntField(&clsParts::MTD_Demand_26_back, "J", 215),
      IntField(&clsParts::MTD_Demand_25_back, "J", 217),
      IntField(&clsParts::MTD_Demand_24_back, "J", 219),
      IntField(&clsParts::MTD_Demand_23_back, "J", 221),
      IntField(&clsParts::MTD_Demand_22_back, "J", 223),
      IntField(&clsParts::MTD_Demand_21_back, "J", 225),
      IntField(&clsParts::MTD_Demand_20_back, "J", 227),
      IntField(&clsParts::MTD_Demand_19_back, "J", 229),
      IntField(&clsParts::MTD_Demand_18_back, "J", 231),
      IntField(&clsParts::MTD_Demand_17_back, "J", 233),
      IntField(&clsParts::MTD_Demand_16_back, "J", 235),
      IntField(&clsParts::MTD_Demand_15_back, "J", 237),
      IntField(&clsParts::MTD_Demand_14_back, "J", 239),
      IntField(&clsParts::MTD_Demand_13_back, "J", 241),
      IntField(&clsParts::Alt_Demand_12_back, "J", 243),
      IntField(&clsParts::Alt_Demand_11_back, "J", 245),
      IntField(&clsParts::Alt_Demand_10_back, "J", 247),
      IntField(&clsParts::Alt_Demand_9_back, "J", 249),
      IntField(&clsParts::Alt_Demand_8_back, "J", 251),
      IntField(&clsParts::Alt_Demand_7_back, "J", 253),
      IntField(&clsParts::Alt_Demand_6_back, "J", 255),
      IntField(&clsParts::Alt_Demand_5_back, "J", 257),
      IntField(&clsParts::Alt_Demand_4_back, "J", 259),
      IntField(&clsParts::Alt_Demand_3_back, "J", 261),
      IntField(&clsParts::Alt_Demand_2_back, "J", 263),
      IntField(&clsParts::Alt_Demand_1_back, "J", 265),
      IntField(&clsParts::Usage_Rate, "C", 267),
      IntField(&clsParts::Order_Point, "C", 269),
      IntField(&clsParts::Line_Point, "C", 271),
      DateField(&clsParts::Date_Last_Stockout, "J", 274),
      IntField(&clsParts::YTD_Stockout_Times, "B", 276),
      DateField(&clsParts::Date_Last_Recvd, "J", 277),
      IntField(&clsParts::Econ_Order_Qty, "C", 279),
      PlainField(&clsParts::Order_Type_Switch, 281, 1),
      IntField(&clsParts::MTD_Stockout_Days, "B", 282),
      IntField(&clsParts::Last_Qty_Received, "C", 283),
      PlainField(&clsParts::Zone, 285, 1),
      IntField(&clsParts::Spring_Order_Qty, "D", 286),
  };
  return fields;
}

// One yes/no property kept as a single bit of a byte that it shares with others.
struct Flag {
  int16_t clsParts::*member;
  int32_t position;
  // The bit's value, not its number: 8 means the fourth bit from the low end.
  int32_t bit;
};
const std::vector<Flag>& Flags() {
  // Byte 89 also carries the two bits of Serial_Numbers (16 and 32). They are left out here
  // because together they form one number, which has its own steps in Unpack and Pack.
  static const std::vector<Flag> flags{
      {&clsParts::Price_Lock_Factors, 88, 4},
      {&clsParts::Order_In_Sets, 88, 8},
      {&clsParts::Monthly_Max, 88, 32},
      {&clsParts::Price_Lock_All, 88, 64},
      {&clsParts::Seasonal, 88, 128},
      {&clsParts::Label, 89, 2},
      {&clsParts::Meter, 89, 8},
      {&clsParts::Lock_Line_Point, 273, 2},
      {&clsParts::Stockout_Updated, 273, 4},
  };
  return flags;
}

// The base (18 characters) and dash code (3) of a part number held in `bytes` bytes of base and
// two of dash code, dashes put back.
std::string DashedPart(const std::string& record, int32_t position, int32_t baseBytes) {
  // Reads base and dash code in one go, which works because the two dash bytes directly follow the
  // base.
  std::string both = GetText40(record, position, baseBytes + 2);
  // Three characters take two bytes, so baseBytes must be even: 12 bytes give 18 characters and 10
  // bytes give 15. What follows in the text is the dash code.
  const size_t baseChars = static_cast<size_t>(baseBytes) * 3 / 2;
  std::string base = MidText(both, 0, baseChars);
  return RestoreDashes(base, MidText(both, baseChars));
}

}  // namespace

// Both files stay open for the life of the object, and Read uses them for each record.
clsParts::clsParts() {
  cBusinessBasic& engine = Engine();
  partl_ = engine.LogicalOpen("PARTL");
  epartl_ = engine.LogicalOpen("EPARTL");
}

clsParts::~clsParts() = default;

// A field that fails keeps what it held before, so on a reused object it may still show the
// previous part's value.
void clsParts::Unpack(const std::string& record) {
  Step([&] { Line = GetInt("C", record, 3); });
  Step([&] { Part_Number = GetText40(record, 5, 12); });
  // Covers bytes 5 to 18: 12 of base and 2 of dash code. Part_Number above takes the base alone.
  Step([&] { Part_w_Dash = DashedPart(record, 5, 12); });
  Step([&] { Package_Code = GetText40(record, 19, 2); });
  // Four bytes hold six characters, one for each code. They are read in a single Step, so a failed
  // read leaves all six unchanged.
  Step([&] {
    const std::string codes = GetText40(record, 21, 4);
    Comodity = MidText(codes, 0, 1);
    Unit_of_Measure = MidText(codes, 1, 1);
    Return_Flag = MidText(codes, 2, 1);
    Mfg_Popularity = MidText(codes, 3, 1);
    Dlr_Popularity = MidText(codes, 4, 1);
    Order_Code = MidText(codes, 5, 1);
  });
  // Package_Code is skipped because it was read above; it stays in the table for Pack.
  for (const PartField& f : PartFields())
    if (f.s != &clsParts::Package_Code) UnpackField(*this, f, record);
  for (const Flag& f : Flags())
    Step([&] { this->*f.member = GetBit("B", record, f.position, f.bit); });
  // Turns two bits into one number: neither set is 0, bit 16 alone is 1, and bit 32 is 2 with or
  // without bit 16. The byte is read before the property is reset, so a failed read keeps the old
  // value.
  Step([&] {
    const int32_t byte = GetInt("B", record, 89);
    Serial_Numbers = 0;
    if (byte & 16) Serial_Numbers = 1;
    if (byte & 32) Serial_Numbers = 2;
  });
  // The sub part number's dash code lies in the two bytes after its base, as the part number's.
  Step([&] { Sub_Part_w_Dash = DashedPart(record, 129, 10); });
  // Replaces the raw Bin that the table walk has just filled, so this step has to come after it.
  // Zero bytes become blanks: A1 followed by four zero bytes is read as A1 and four blanks, and a
  // later Pack stores those blanks.
  Step([&] {
    std::string bin = GetPlain(record, 141, 6);
    for (char& c : bin)
      if (c == '\0') c = ' ';
    Bin = bin;
  });
}

// The part number is stored from Part_w_Dash. Part_Number is not looked at, so a change to it
// alone does not reach the record.
void clsParts::Pack(std::string& record) const {
  // A copy, because StripDashes takes the dashes out of the text it is given and Pack must leave
  // the property as it is.
  std::string base = Part_w_Dash;
  std::string dashCode;
  Step([&] { StripDashes(base, dashCode); });
  Step([&] { PutInt("C", record, Line, 3); });
  Step([&] { PutText40(record, 5, 12, base); });
  // The code goes to bytes 17 and 18, right behind the 12 bytes of base from 5 on, where
  // DashedPart expects it.
  Step([&] { PutText40(record, 17, 2, dashCode); });
  // Line was written above and is passed over here.
  for (const PartField& f : PartFields())
    if (f.i != &clsParts::Line) PackField(*this, f, record);
  for (const Flag& f : Flags())
    Step([&] { PutBit("B", record, f.position, f.bit, this->*f.member); });
  Step([&] {
    // Has to follow the flag loop: the byte is read back with the Label and Meter bits already in
    // place, and the mask 207 clears only the serial bits.
    int32_t byte = GetInt("B", record, 89) & (255 - 16 - 32);
    // A value of 1 sets bit 16, and 2 sets both bits, adding 48. Any other value except 0 is
    // stored like 1.
    if (Serial_Numbers != 0) byte |= 16;
    if (Serial_Numbers == 2) byte |= 32;
    PutInt("B", record, byte, 89);
  });
}

// Record_Number changes only after the join and Unpack have gone through, so when an illegal
// number is refused it still belongs to the properties held.
void clsParts::Read(int32_t n, int16_t remotePath) {
  const std::string joined =
      ReadJoined(partl_, epartl_, n, remotePath, "Read - Illegal Record Number");
  Unpack(joined);
  Record_Number = n;
}

}  // namespace recordengine::records
