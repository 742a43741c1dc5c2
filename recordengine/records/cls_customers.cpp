/*
 * Moves one customer between a fixed-position record and the properties of clsCustomers, and picks
 * the state and ZIP code out of the address text. Both directions handle the account first, then
 * the name and address lines under the dash alphabet, then one shared field table, so a field
 * added to that table is both read and written. The base-40 alphabet is shared state, swapped for
 * the text lines and put back before the table runs. State and ZIP code are derived on reading
 * alone: changing an address line leaves both as they were until a record is unpacked again.
 */
#include "recordengine/records/cls_customers.h"

#include <algorithm>
#include <vector>

#include "recordengine/records/record_fields.h"

namespace recordengine::records {

namespace {

using CustomerField = FieldDef<clsCustomers>;

// The periods keep neighbouring codes apart: without them "KA" would be found across AK and AR.
// FindAddressWord turns the periods of the address into blanks before it splits words, so a word
// it passes cannot span a separator.
constexpr const char* kStateCodes =
    "AL.AK.AR.AZ.CA.CO.CT.DC.DE.FL.GA.HI.IA.ID.IL.IN.KS.KY.LA.MA.MD.ME.MI.MN.MO.MS.MT.NC.ND.NE.NH."
    "NJ.NM.NV.NY."
    "OH.OK.OR.PA.RI.SC.SD.TN.TX.UT.VA.VT.WA.WI.WV.WY.PR.CN.";

// The fields after the name and address lines, by kind, in the record's order.
const std::vector<CustomerField>& CustomerFields() {
  // Built on the first call and shared by later ones. The positions show the widths: "L" fields
  // sit four bytes apart (121, 125), "K" and "D" fields three (242, 245 and 112, 115), "C" two and
  // "B" one, so a new entry must fit a gap. The flags at 92 and at 185 share one byte each and are
  // told apart by their masks. Date_of_Last_Close, though listed last, fills 194 to 196, just
  // before DetailChain.
  static const std::vector<CustomerField> fields{
      IntField(&clsCustomers::Area_Code, "C", 86),
      IntField(&clsCustomers::Phone_Number, "L", 88),
      FlagField(&clsCustomers::Part_Sales_Trackng, 92, 1),
      FlagField(&clsCustomers::Partial_Ship, 92, 2),
      FlagField(&clsCustomers::Back_Order_Cust, 92, 4),
      FlagField(&clsCustomers::Line_Sales_Trackng, 92, 8),
      IntField(&clsCustomers::Default_Ship_Type, "B", 93),
      IntField(&clsCustomers::Category, "B", 94),
      IntField(&clsCustomers::SalesMan, "B", 95),
      PlainField(&clsCustomers::Credit_Code, 96, 1),
      PlainField(&clsCustomers::Tax_Default, 97, 1),
      IntField(&clsCustomers::Tax_Table, "B", 98),
      IntField(&clsCustomers::Branch_Code, "B", 99),
      PlainField(&clsCustomers::AR_Type, 100, 1),
      IntField(&clsCustomers::Discount_Code, "B", 101),
      IntField(&clsCustomers::Serv_Charge_Code, "B", 102),
      IntField(&clsCustomers::Credit_Limit, "L", 103),
      IntField(&clsCustomers::Price_Matrix, "C", 107),
      IntField(&clsCustomers::Default_Level, "B", 109),
      IntField(&clsCustomers::Percentage_Bump, "J", 110),
      DateField(&clsCustomers::Date_SetUp, "D", 112),
      DateField(&clsCustomers::Date_of_Last_Sale, "D", 115),
      DateField(&clsCustomers::Date_of_Last_Pmt, "D", 118),
      MoneyField(&clsCustomers::MTD_Sales, "L", 121, 2),
      MoneyField(&clsCustomers::MTD_COGS, "L", 125, 2),
      MoneyField(&clsCustomers::MTD_Charges, "L", 129, 2),
      MoneyField(&clsCustomers::MTD_Credits, "L", 133, 2),
      MoneyField(&clsCustomers::MTD_Payments, "L", 137, 2),
      MoneyField(&clsCustomers::MTD_Adjustmnts, "L", 141, 2),
      MoneyField(&clsCustomers::MTD_Discounts, "L", 145, 2),
      MoneyField(&clsCustomers::MTD_Tot_Bal, "L", 149, 2),
      MoneyField(&clsCustomers::Statement_MTD, "L", 153, 2),
      MoneyField(&clsCustomers::Statement_30_days, "L", 157, 2),
      MoneyField(&clsCustomers::Statement_60_days, "L", 161, 2),
      MoneyField(&clsCustomers::Statement_90_days, "L", 165, 2),
      MoneyField(&clsCustomers::Statement_Tot_Due, "L", 169, 2),
      MoneyField(&clsCustomers::YTD_Sales, "L", 173, 2),
      MoneyField(&clsCustomers::YTD_COGS, "L", 177, 2),
      IntField(&clsCustomers::Alternate_Tax_Code, "C", 181),
      PlainField(&clsCustomers::Group_Code, 183, 1),
      IntField(&clsCustomers::Responsibility_Cd, "B", 184),
      FlagField(&clsCustomers::PO_Required, 185, 1),
      FlagField(&clsCustomers::Approval_Required, 185, 2),
      FlagField(&clsCustomers::Print_Balance, 185, 4),
      FlagField(&clsCustomers::Print_Duplicate, 185, 8),
      FlagField(&clsCustomers::Prompt_Delivery, 185, 16),
      FlagField(&clsCustomers::Dead_Account, 185, 32),
      FlagField(&clsCustomers::Write_Off, 185, 64),
      FlagField(&clsCustomers::Prompt_Ship_To, 185, 128),
      MoneyField(&clsCustomers::PYTD_Sales, "L", 186, 2),
      MoneyField(&clsCustomers::PYTD_COGS, "L", 190, 2),
      IntField(&clsCustomers::DetailChain, "L", 197),
      IntField(&clsCustomers::Phone_Number_2, "L", 201),
      Text40Field(&clsCustomers::Contact_1, 205, 12),
      Text40Field(&clsCustomers::CONTACT_2, 217, 12),
      Text40Field(&clsCustomers::Sales_Tax_No, 229, 8),
      PlainField(&clsCustomers::Delivery_Zone, 237, 5),
      IntField(&clsCustomers::Orders_MTD, "K", 242),
      IntField(&clsCustomers::Orders_Filled_MTD, "K", 245),
      IntField(&clsCustomers::Orders_YTD, "K", 248),
      IntField(&clsCustomers::Orders_Filled_YTD, "K", 251),
      IntField(&clsCustomers::Orders_PYTD, "K", 254),
      IntField(&clsCustomers::Orders_Filled_PYTD, "K", 257),
      Text40Field(&clsCustomers::Duns_Number, 260, 10),
      IntField(&clsCustomers::Times_Past_Due_30, "B", 270),
      IntField(&clsCustomers::Times_Past_Due_60, "B", 271),
      IntField(&clsCustomers::Times_Past_Due_90, "B", 272),
      IntField(&clsCustomers::High_Credit, "L", 273),
      IntField(&clsCustomers::Min_Autofill_Amt, "L", 277),
      IntField(&clsCustomers::MTD_Deposits, "L", 281),
      IntField(&clsCustomers::Area_Code_2, "C", 285),
      IntField(&clsCustomers::Area_Code_3, "C", 287),
      IntField(&clsCustomers::Phone_Number_3, "L", 289),
      IntField(&clsCustomers::Note_Chain, "L", 297),
      // Read and written as MMDDYY, the form the customer file's writer uses.
      DateField(&clsCustomers::Date_of_Last_Close, "D", 194),
  };
  return fields;
}

// The length counts stored bytes, not characters: base 40 packs three characters into two bytes,
// so 20 bytes hold a line of 30.
std::string Field40(const std::string& record, int32_t position) {
  return GetText40(record, position, 20);
}

}  // namespace

void clsCustomers::Unpack(const std::string& record) {
  Step([&] { Account = GetInt("D", record, 3); });
  {
    // The name and address lines use the dash alphabet; the caller's comes back afterwards.
    const Base40AlphabetScope keep(Base40Alphabet());
    Step([] { SetAlphabetFour(kDashFour); });
    Step([&] { Name = Field40(record, 6); });
    Step([&] { Address_Line_1 = Field40(record, 26); });
    Step([&] { Address_Line_2 = Field40(record, 46); });
    Step([&] { Address_Line_3 = Field40(record, 66); });
    Step([&] {
      // Positions 6 to 85 are the name and the three address lines in one read: 80 bytes give 120
      // characters, so the lines start at 0, 30, 60 and 90, the offsets FindAddressWord tests. The
      // search blanks parts of its argument, hence a local copy.
      std::string block = GetText40(record, 6, 80);
      State = StateFromAddress(block);
    });
    Step([&] {
      // This has to stay inside the dash-alphabet block: a ZIP such as 63101-1234 is recognised by
      // its dash, which the default alphabet would give as a slash.
      std::string block = GetText40(record, 6, 80);
      Zip_Code = ZipFromAddress(block);
    });
  }
  for (const CustomerField& f : CustomerFields()) {
    UnpackField(*this, f, record);
    // Checked as soon as the field is read: 9999999, the largest seven-digit number, stays, while
    // 10000000 or -1 becomes 0. Phone_Number and Area_Code are kept as read.
    if (f.i == &clsCustomers::Phone_Number_2 && (Phone_Number_2 > 9999999 || Phone_Number_2 < 0))
      Phone_Number_2 = 0;
    if (f.i == &clsCustomers::Area_Code_2 && Area_Code_2 > 999) Area_Code_2 = 0;
    if (f.i == &clsCustomers::Area_Code_3 && Area_Code_3 > 999) Area_Code_3 = 0;
    if (f.i == &clsCustomers::Phone_Number_3 && (Phone_Number_3 > 9999999 || Phone_Number_3 < 0))
      Phone_Number_3 = 0;
  }
}

void clsCustomers::Pack(std::string& record) const {
  Step([&] { PutInt("D", record, Account, 3); });
  {
    // The block must close before the table is packed, because the text fields there, such as
    // Contact_1, are written in the caller's alphabet, just as Unpack reads them.
    const Base40AlphabetScope keep(Base40Alphabet());
    Step([] { SetAlphabetFour(kDashFour); });
    Step([&] { PutText40(record, 6, 20, Name); });
    Step([&] { PutText40(record, 26, 20, Address_Line_1); });
    Step([&] { PutText40(record, 46, 20, Address_Line_2); });
    Step([&] { PutText40(record, 66, 20, Address_Line_3); });
  }
  for (const CustomerField& f : CustomerFields()) PackField(*this, f, record);
}

std::string StateFromAddress(std::string& block) { return FindAddressWord(block, "STATE"); }
std::string ZipFromAddress(std::string& block) { return FindAddressWord(block, "ZIP"); }

std::string FindAddressWord(std::string& block, const std::string& kind) {
  // This must come before periods become blanks, since the leading period is what marks a line to
  // ignore. A short or empty block is allowed: offsets past its end are skipped and a partial last
  // line is blanked only as far as it goes.
  for (size_t start : {0u, 30u, 60u, 90u})
    if (start < block.size() && block[start] == '.')
      block.replace(start, std::min<size_t>(30, block.size() - start),
                    std::min<size_t>(30, block.size() - start), ' ');
  for (char& c : block)
    if (c == ',' || c == '.') c = ' ';
  std::vector<std::string> words;
  std::string word;
  // The added blank closes the last word, which would otherwise be lost when the text does not end
  // in one.
  for (char c : block + " ") {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  // The last match wins. "ST. LOUIS, MO 63101" splits into ST, LOUIS, MO and 63101: the state
  // search passes over 63101 and returns MO, the ZIP search stops at 63101. The name line is
  // searched too, but only after the address lines below it.
  for (auto it = words.rbegin(); it != words.rend(); ++it)
    if (kind == "STATE" ? IsStateCode(*it) : IsZipCode(*it)) return *it;
  return "";
}

bool IsStateCode(const std::string& word) {
  // The empty word is refused first because a search for it would succeed at position 0. Case
  // counts: "MO" is found, "mo" is not.
  return !word.empty() && std::string_view(kStateCodes).find(word) != std::string_view::npos;
}

namespace {
bool AllDigits(std::string_view s) {
  // The empty test is needed because all_of is true for an empty range.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

bool IsZipCode(const std::string& word) {
  if (word.size() == 5 || word.size() == 9) return AllDigits(word);
  // Leaving out the dash at index 5 lets 63101-1234 be tested as the nine digits 631011234.
  if (word.size() == 10 && word[5] == '-') return AllDigits(word.substr(0, 5) + word.substr(6));
  return false;
}

}  // namespace recordengine::records
