/*
 * Checks the record classes against hand-built byte records. The round-trip tests lay out a record
 * with RecordBuilder, unpack it, compare the properties and pack it back, so that a changed byte
 * shows up even where no property lies. Others feed in rounding ties, short records, a missing
 * engine, and damaged page chains, indexes or directories. Tests on the Records fixture call
 * startWith before they build a class, because constructors such as that of clsParts need the
 * shared engine.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "recordengine/records/cls_customers.h"
#include "recordengine/records/cls_inv_detail.h"
#include "recordengine/records/cls_invoice_history.h"
#include "recordengine/records/cls_invoice_history_detail.h"
#include "recordengine/records/cls_lines.h"
#include "recordengine/records/cls_parts.h"
#include "recordengine/records/records_test_support.h"
#include "recordengine/engine_error.h"
#include "recordengine/test_support.h"

namespace recordengine::records {
namespace {

using recordengine::testsupport::EngineTest;
using testsupport::RecordBuilder;
using testsupport::RecordsDataSet;

Currency Money(const char* text) { return Currency::parse(text); }
// `n` must be at least the text's length: the subtraction is unsigned, so a longer text would ask
// for an enormous blank string and throw. Base-40 text keeps its trailing blanks, which is why the
// expected values are padded.
std::string Padded(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// A joined parts record (PARTL 150 bytes + EPARTL 150 bytes) with every date field set and
// marker bytes where no property lies.
std::string PartsRecord() {
  // The first 150 bytes become the PARTL record and the rest the EPARTL record, so positions from
  // 151 on lie in the extension. The 12-byte base-40 field at 5 holds 18 characters, and the 2
  // bytes at 17 hold the dash code "3", which makes AB12 read as AB-12.
  RecordBuilder b(300);
  b.raw(1, "\x5A\x5A")
      .num("C", 3, 42)
      .text40(5, 12, "AB12")
      .text40(17, 2, "3")
      .text40(19, 2, "BOX");
  b.raw(21, "\x11\x22\x33\x44").num("J", 25, -7).num("C", 27, 6).raw(31, "\x5A\x5A").raw(35, "A");
  // Amounts are stored as scaled whole numbers: 124 at 36 reads as 12.4, in tenths, while 123456
  // at 43 reads as 1234.56, in hundredths.
  b.num("K", 36, 124).num("C", 39, 3).num("K", 43, 123456).num("K", 46, -250).num("K", 61, 999);
  b.date("R", 70, 2024, 2, 29).date("R", 73, 1999, 12, 31).num("J", 76, 11);
  // The bit of value 1 in byte 88 belongs to no flag, so it is lost if packing rebuilds the byte
  // instead of changing single bits.
  b.raw(88, std::string(1, static_cast<char>(4 | 64 | 1)))
      .raw(89, std::string(1, static_cast<char>(8 | 16 | 32 | 1)));
  b.num("C", 90, 1234).num("B", 92, 9).raw(95, "XYZ").date("R", 98, 2001, 1, 2);
  b.text40(129, 10, "SUB99")
      .text40(139, 2, "2")
      .raw(141, "BIN001")
      .raw(147, "\x5A")
      .num("D", 148, 55);
  b.num("K", 151, -3)
      .num("K", 154, 77)
      .raw(157, "\x5A")
      .num("L", 163, -123456789)
      .text40(179, 14, "WIDGET, SMALL");
  b.num("J", 241, 13)
      .raw(273, std::string(1, static_cast<char>(2 | 128)))
      .num("J", 274, 20000)
      .num("J", 277, 2);
  b.raw(281, "Q").raw(285, "Z").num("D", 286, 7777);
  return b.str();
}

class Records : public EngineTest {
 protected:
  void startWith(const RecordsDataSet& r) { start(testsupport::MakeDataSet(r)); }
};

// The record goes through the files, the join and Unpack before it is compared. Packing into a
// copy of the same bytes then shows that the properties write back what they read and that the
// 0x5A marker bytes are not touched.
TEST_F(Records, PartsReadNamedValuesAndPackBackByteForByte) {
  const std::string joined = PartsRecord();
  RecordsDataSet r;
  r.partl = {joined.substr(0, 150)};
  r.epartl = {joined.substr(150)};
  startWith(r);
  clsParts parts;
  parts.Read(1, -1);
  EXPECT_EQ(parts.Record_Number, 1);
  EXPECT_EQ(parts.Line, 42);
  EXPECT_EQ(parts.Part_Number, Padded("AB12", 18));
  // A dash code names the places the dashes take in the finished text: "3" makes the third
  // character of AB-12 a dash, and the sub part's "2" gives S-UB99.
  EXPECT_EQ(parts.Part_w_Dash, Padded("AB-12", 19));
  EXPECT_EQ(parts.Package_Code, "BOX");
  EXPECT_EQ(parts.Package_Quantity, -7);
  EXPECT_EQ(parts.Price_Code, "A");
  EXPECT_EQ(parts.Quantity_On_Hand, Money("12.4"));
  EXPECT_EQ(parts.List_Price, Money("1234.56"));
  EXPECT_EQ(parts.Level_1_Price, Money("-2.5"));
  EXPECT_EQ(parts.Date_Last_Change, EngineDate::fromYmd(2024, 2, 29));
  EXPECT_EQ(parts.Price_Lock_Factors, 1);
  EXPECT_EQ(parts.Price_Lock_All, 1);
  EXPECT_EQ(parts.Seasonal, 0);
  EXPECT_EQ(parts.Meter, 1);
  // Serial_Numbers is not a plain 0 or 1 flag: byte 89 with 8, 16, 32 and 1 set reads as 2, and
  // still packs back unchanged.
  EXPECT_EQ(parts.Serial_Numbers, 2);
  EXPECT_EQ(parts.Last_Tran_Codes, "XYZ");
  EXPECT_EQ(parts.Sub_Part_Number, Padded("SUB99", 15));
  EXPECT_EQ(parts.Sub_Part_w_Dash.substr(0, 6), "S-UB99");
  EXPECT_EQ(parts.Bin, "BIN001");
  EXPECT_EQ(parts.Quantity_Alloc, Money("5.5"));
  EXPECT_EQ(parts.MTD_Sales, Money("-1234567.89"));
  EXPECT_EQ(parts.Description, Padded("WIDGET, SMALL", 21));
  EXPECT_EQ(parts.MTD_Demand_13_back, 13);
  EXPECT_EQ(parts.Lock_Line_Point, 1);
  EXPECT_EQ(parts.Stockout_Updated, 0);
  EXPECT_EQ(parts.Spring_Order_Qty, 7777);

  std::string packed = joined;
  parts.Pack(packed);
  EXPECT_EQ(packed, joined);
}

TEST_F(Records, PartsPackRoundsQuantitiesAndKeepsOtherBits) {
  RecordsDataSet r;
  r.partl = {std::string(150, '\0')};
  r.epartl = {std::string(150, '\0')};
  startWith(r);
  clsParts parts;
  std::string record(300, '\0');
  record[87] = static_cast<char>(0x13);  // byte 88: bits no flag owns
  parts.Quantity_On_Hand = Money("12.35");
  // Any non-zero value sets a flag, so -1 turns 0x13 into 0x17 and leaves the other bits alone.
  parts.Price_Lock_Factors = -1;
  // A 3 is stored as 16 in byte 89, so it reads back as 1 rather than 3.
  parts.Serial_Numbers = 3;
  parts.Bin = "A7";
  // Part_Number stays empty here, so the AB-12 read back below can only have come from the dashed
  // text.
  parts.Part_w_Dash = "AB-12";
  parts.Pack(record);
  EXPECT_EQ(recordengine::Unpack("K", record, 36), 124);
  EXPECT_EQ(static_cast<uint8_t>(record[87]), 0x13 | 4);
  EXPECT_EQ(static_cast<uint8_t>(record[88]), 16);
  EXPECT_EQ(record.substr(140, 6), "A7    ");
  parts.Quantity_On_Hand = Money("12.25");
  parts.Pack(record);
  EXPECT_EQ(recordengine::Unpack("K", record, 36), 122);
  parts.Unpack(record);
  EXPECT_EQ(parts.Part_w_Dash, Padded("AB-12", 19));
  EXPECT_EQ(parts.Serial_Numbers, 1);

  // A value its field cannot hold leaves the field's bytes as they were.
  parts.Line = 70000;
  // A "C" field has two bytes and ends at 65535, so 70000 is refused and the 0 packed earlier
  // remains.
  parts.Pack(record);
  EXPECT_EQ(recordengine::Unpack("C", record, 3), 0);

  // A short record: fields past its end are skipped, nothing is appended.
  std::string shortRecord(100, '\0');
  parts.Spring_Order_Qty = 5;
  // Spring_Order_Qty lies at 286, beyond the 100 bytes, so Pack leaves it out and the Unpack that
  // follows keeps the 5 instead of clearing it.
  parts.Pack(shortRecord);
  EXPECT_EQ(shortRecord.size(), 100u);
  parts.Unpack(shortRecord);
  EXPECT_EQ(parts.Spring_Order_Qty, 5);
}

TEST_F(Records, PartsReadRefusesNumbersOutsideTheFile) {
  RecordsDataSet r;
  r.partl = {std::string(150, '\0'), std::string(150, '\0')};
  r.epartl = r.partl;
  startWith(r);
  clsParts parts;
  // With two records the range is 1 to 2. The refused numbers are zero, a negative and one past
  // the end; the read of 2 afterwards shows that the last record is still accepted.
  for (int n : {0, -5, 3})
    EXPECT_ENGINE_ERROR(parts.Read(n, -1), 81, "", "Read - Illegal Record Number");
  parts.Read(2, -1);
  EXPECT_EQ(parts.Record_Number, 2);
}

// These constructors let error 91 out, unlike clsCustomers, which can be built without an engine
// and then skips the fields that need one.
TEST(RecordsWithoutEngine, ConstructionNeedsTheSharedEngine) {
  ResetModule();
  EXPECT_ENGINE_ERROR(clsParts(), 91);
  EXPECT_ENGINE_ERROR(clsLines(), 91);
}

// The 240 bytes split into 120 for LINEL and 120 for ELINEL. The year figures are sums of two
// stored amounts: 3 at 83 and 30 at 95 give 33 sales, 2500 at 87 and 10000 at 99 give 125.00, and
// 1000 at 91 and 4000 at 103 give 50.00.
std::string LineRecord(int status, int line, char commodity) {
  RecordBuilder b(240);
  b.num("J", 1, status).num("C", 3, line).text40(5, 2, "ABC").text40(7, 20, "FILTERS").raw(27, "Y");
  b.raw(28, std::string(1, commodity)).num("B", 29, 4).raw(30, "\x5A\x5A\x5A").num("C", 33, 100);
  b.raw(39, "AN1234").num("J", 53, -15).num("L", 87, 2500).num("L", 91, 1000).num("L", 95, 30);
  b.num("L", 83, 3).num("L", 99, 10000).num("L", 103, 4000).raw(121, "T").raw(124, "Y");
  b.text40(127, 2, "DB1").raw(142, "U").raw(192, "\x5A").raw(197, "S").raw(199, "\x5A\x5A\x5A\x5A");
  b.raw(203, "RC").num("J", 205, 900).num("L", 219, 123456);
  return b.str();
}

TEST_F(Records, LinesReadWithCommoditiesAndPackBackByteForByte) {
  const std::string joined = LineRecord(1, 12, 'A');
  RecordsDataSet r;
  r.linel = {joined.substr(0, 120)};
  r.elinel = {joined.substr(120)};
  auto key = [](int line, char c) {
    std::string k(4, '\0');
    recordengine::Pack("C", k, line, 1);
    k[2] = c;
    return k;
  };
  r.comodi = {{key(11, 'Z'), 1},
              {key(12, 'A'), 2},
              {key(12, 'B'), 3},
              {key(12, 'C'), 4},
              {key(13, 'A'), 5}};
  startWith(r);
  clsLines lines;
  lines.Read(1, -1);
  EXPECT_EQ(lines.RecNo, 1);
  EXPECT_EQ(lines.Line, 12);
  EXPECT_EQ(lines.Line_Name, Padded("FILTERS", 30));
  EXPECT_EQ(lines.Comodities, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(lines.YTD_No_Sales, 33);
  EXPECT_EQ(lines.YTD_Sales, Money("125"));
  EXPECT_EQ(lines.YTD_COGS, Money("50"));
  EXPECT_EQ(lines.ReCalculateMax, 1);
  EXPECT_EQ(lines.Line_Type, "U");
  EXPECT_EQ(lines.Seas_ReOrder_Codes, "RC");
  EXPECT_EQ(lines.EOY_Freight_Cost, 123456);
  std::string packed = joined;
  lines.Pack(packed);
  EXPECT_EQ(packed, joined);

  // An X in byte 142 reads as line type "P", and a small y in byte 124 does not count as a yes:
  // the comparison is with the capital letter.
  std::string other = joined;
  other[141] = 'X';
  other[123] = 'y';
  lines.Unpack(other);
  EXPECT_EQ(lines.Line_Type, "P");
  EXPECT_EQ(lines.ReCalculateMax, 0);
}

TEST_F(Records, LineCollectionLoadsLiveLinesUnderTheirNumbers) {
  RecordsDataSet r;
  for (auto [status, line] : {std::pair{0, 1}, {-1, 2}, {1, 999}, {1, 1000}, {1, 65535}, {2, 12}}) {
    const std::string rec = LineRecord(status, line, 'A');
    r.linel.push_back(rec.substr(0, 120));
    r.elinel.push_back(rec.substr(120));
  }
  startWith(r);
  clnLines all;
  ASSERT_EQ(all.Count(), 2);
  EXPECT_EQ(all.Item("12")->Line, 12);
  EXPECT_EQ(all.Item("999")->RecNo, 3);
  // The keys are plain numbers without leading zeros, so "012" is not found and raises error 5.
  EXPECT_ENGINE_ERROR(all.Item("012"), 5);
}

TEST_F(Records, LineCollectionFailsOnASecondLiveRecordOfALine) {
  RecordsDataSet r;
  for (int i = 0; i < 2; ++i) {
    const std::string rec = LineRecord(1, 7, 'A');
    r.linel.push_back(rec.substr(0, 120));
    r.elinel.push_back(rec.substr(120));
  }
  startWith(r);
  // The constructor does the loading, so a second record with line number 7 makes the construction
  // itself fail on the repeated key, and no half-filled collection is left to the caller.
  EXPECT_ENGINE_ERROR(clnLines(), 457);
}

// A later line wins over an earlier one unless it starts with a dot: ".OMAHA NE 68101" is passed
// over, and IA and 50001 come from the line above it. In "50001 1234" followed by "123456" only
// the five-digit word counts, as four or six digits make no zip code.
TEST(AddressWords, StateAndZipAreTheLastQualifyingWords) {
  struct Case {
    std::string l1, l2, l3, l4, state, zip;
  } cases[] = {
      {"ACME SUPPLY", "100 MAIN ST", "SPRINGFIELD IA 50001", "", "IA", "50001"},
      {"ACME", "SPRINGFIELD IA 50001-1234", "", "", "IA", "50001-1234"},
      {"ACME", "SPRINGFIELD IA 50001", ".OMAHA NE 68101", "", "IA", "50001"},
      {"ACME", "APT C", "", "", "C", ""},
      {"ACME", "APT B", "", "", "", ""},
      {"ACME", "50001 1234", "123456", "", "", "50001"},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string block = Padded(c.l1, 30) + Padded(c.l2, 30) + Padded(c.l3, 30) + Padded(c.l4, 30);
    std::string copy = block;
    EXPECT_EQ(StateFromAddress(block), c.state) << c.l2;
    EXPECT_EQ(ZipFromAddress(copy), c.zip) << c.l2;
  }
  EXPECT_TRUE(IsZipCode("123456789"));
  EXPECT_FALSE(IsZipCode("1234"));
  EXPECT_FALSE(IsZipCode("5000A"));
}

// The text is packed with the default alphabet, whose third character is a slash. The customer
// class reads that same digit as a dash, so 50001/1234 comes out as 50001-1234.
std::string CustomerRecord() {
  RecordBuilder b(300);
  b.raw(1, "\x5A\x5A").num("D", 3, 123456);
  b.text40(6, 20, "ACME SUPPLY")
      .text40(26, 20, "100 MAIN ST")
      .text40(46, 20, "SPRINGFIELD IA 50001/1234");
  b.num("C", 86, 1000).num("L", 88, 5551234).raw(92, "\x0B").num("B", 93, 2).raw(96, "AB");
  b.num("L", 103, 5000).num("J", 110, -3).date("D", 112, 2020, 5, 17).date("D", 115, 2024, 1, 31);
  b.date("D", 118, 1999, 12, 31).num("L", 121, -12345).num("L", 149, 99).raw(183, "G");
  b.raw(185, "\xA5").num("L", 186, 777).date("D", 194, 2023, 6, 30).num("L", 197, 99999);
  b.num("L", 201, 5550000).text40(205, 12, "JOHN").text40(229, 8, "TX123").raw(237, "ZONE5");
  b.num("K", 242, -1).text40(260, 10, "123456789").num("L", 273, 1000000).num("C", 285, 515);
  b.num("C", 287, 712).num("L", 289, 1234567).raw(293, "\x5A\x5A\x5A\x5A").num("L", 297, 4);
  return b.str();
}

// State and Zip_Code have no bytes of their own in this record; they are picked out of the words
// of the address lines when it is unpacked.
TEST_F(Records, CustomersReadNamedValuesAndPackBackByteForByte) {
  startWith(RecordsDataSet{});
  const std::string record = CustomerRecord();
  clsCustomers c;
  c.Unpack(record);
  EXPECT_EQ(c.Account, 123456);
  EXPECT_EQ(c.Name, Padded("ACME SUPPLY", 30));
  // Digit 2 of the base-40 alphabet is a dash in the name and address lines.
  EXPECT_EQ(c.Address_Line_2, Padded("SPRINGFIELD IA 50001-1234", 30));
  EXPECT_EQ(c.State, "IA");
  EXPECT_EQ(c.Zip_Code, "50001-1234");
  EXPECT_EQ(c.Area_Code, 1000);
  EXPECT_EQ(c.Part_Sales_Trackng, 1);
  EXPECT_EQ(c.Back_Order_Cust, 0);
  EXPECT_EQ(c.Line_Sales_Trackng, 1);
  EXPECT_EQ(c.Credit_Code, "A");
  EXPECT_EQ(c.Date_SetUp, EngineDate::fromYmd(2020, 5, 17));
  EXPECT_EQ(c.MTD_Sales, Money("-123.45"));
  EXPECT_EQ(c.Date_of_Last_Close, EngineDate::fromYmd(2023, 6, 30));
  EXPECT_EQ(c.Contact_1, Padded("JOHN", 18));
  EXPECT_EQ(c.Delivery_Zone, "ZONE5");
  EXPECT_EQ(c.Area_Code_2, 515);
  // Unpack needs the dash alphabet for names and addresses. Leaving it switched would change how
  // slashes in base-40 text read for whatever uses the shared alphabet next.
  EXPECT_EQ(Base40Alphabet(), kDefaultBase40Alphabet);
  std::string packed = record;
  c.Pack(packed);
  EXPECT_EQ(packed, record);

  // Out-of-range telephone parts read as 0; Area_Code has no such rule.
  std::string odd = record;
  // Eight digits are one too many for the seven of a telephone number, and 1000 is one digit too
  // long for an area code.
  recordengine::Pack("L", odd, 12345678, 201);
  recordengine::Pack("C", odd, 1000, 285);
  c.Unpack(odd);
  EXPECT_EQ(c.Phone_Number_2, 0);
  EXPECT_EQ(c.Area_Code_2, 0);
  EXPECT_EQ(c.Area_Code, 1000);
  // A slash in a name is packed as a blank.
  c.Name = "A/B";
  c.Pack(odd);
  c.Unpack(odd);
  EXPECT_EQ(c.Name, Padded("A B", 30));
}

// Credit_Code is plain text and reaches byte 96 without the engine. Account needs the engine, so
// its step fails and bytes 3 to 5 keep their zeros.
TEST(RecordsWithoutEngine, CustomersWithoutEngineKeepPlainTextOnly) {
  ResetModule();
  clsCustomers c;
  c.Credit_Code = "Z";
  c.Account = 5;
  std::string record(300, '\0');
  c.Pack(record);
  EXPECT_EQ(record[95], 'Z');
  EXPECT_EQ(record.substr(2, 3), std::string(3, '\0'));
}

// The status in the first two bytes decides how later ones are read: those from 151 are a 2-byte
// price code under status 1, but a 4-byte packing slip number under status 2.
std::string InvoiceHeader(int status) {
  RecordBuilder b(170);
  b.num("J", 1, status)
      .num("D", 3, 4711)
      .num("C", 12, 3)
      .date("J", 48, 2024, 3, 15)
      .num("C", 50, 1230);
  b.num("B", 54, 5)
      .date("J", 55, 2024, 4, 15)
      .num("B", 57, 2)
      .num("K", 58, 1050)
      .date("J", 61, 2024, 5, 1);
  // The bits 1, 4 and 512 at 63 make Voided, Printed and WarrantyUpdated read as 1. 512 does not
  // fit in one byte, so these flags have to be handled as a 2-byte field.
  b.num("C", 63, 1 | 4 | 512).num("B", 65, 3).num("K", 66, 2500).num("B", 69, 1).num("K", 70, -100);
  b.text40(86, 20, "JANE DOE").num("L", 106, 880001).date("D", 110, 2024, 3, 15).num("B", 113, 7);
  b.num("B", 114, 8).num("B", 115, 2).raw(116, std::string(1, static_cast<char>(2 | 32 | 1)));
  b.text40(117, 6, "PO77")
      .num("B", 123, 23)
      .num("B", 124, 4)
      .num("L", 125, -5000)
      .num("J", 129, 10);
  b.num("L", 131, 250).num("C", 135, 700).num("L", 137, 350).num("K", 141, 7).num("B", 145, 1);
  b.raw(147, "ST")
      .num("B", 149, 2)
      .num("C", 151, 5)
      .num("B", 155, 3)
      .num("B", 156, 9)
      .num("B", 157, 30);
  b.num("K", 158, 400);
  return b.str();
}

TEST_F(Records, InvoiceHeaderReadsAndPacksIdempotentlyKeepingItsTerminal) {
  startWith(RecordsDataSet{});
  const std::string record = InvoiceHeader(1);
  clsInvoiceHistory h;
  h.Unpack(record);
  EXPECT_FALSE(h.Shop);
  EXPECT_EQ(h.Account, 4711);
  EXPECT_EQ(h.ShipTo, 7);
  EXPECT_EQ(h.Terminal, 5);
  EXPECT_EQ(h.Invoice_Date, EngineDate::fromYmd(2024, 3, 15));
  EXPECT_EQ(h.Voided, 1);
  EXPECT_EQ(h.Printed, 1);
  EXPECT_EQ(h.WarrantyUpdated, 1);
  EXPECT_EQ(h.CreatedByEDI, 0);
  EXPECT_EQ(h.Pay_Amount_2, Money("-1"));
  EXPECT_EQ(h.Attention_of, Padded("JANE DOE", 30));
  EXPECT_EQ(h.Partial_Ship, 1);
  EXPECT_EQ(h.Dated, 1);
  EXPECT_TRUE(h.ManualInvoice);
  EXPECT_EQ(h.Transaction_Type, 1);  // 23: manual, a return of type 1 with a negative total
  EXPECT_EQ(h.Sub_Total, Money("-50"));
  EXPECT_EQ(h.Sales_Code, "S");
  EXPECT_EQ(h.Price_Code, 5);
  EXPECT_EQ(h.Terms_Code, 30);
  // Reading a header must not carry its terminal, 5, over into the engine's Sys(4).
  EXPECT_NE(Sys(4), 5);

  std::string packed = record;
  h.Pack(packed);
  EXPECT_EQ(packed, record);
  // Packing must leave the object as it was. The stored 23 combines the type, the manual mark and
  // the sign of the total, so a Pack that kept the combined code in the property would go wrong
  // the second time.
  h.Pack(packed);
  EXPECT_EQ(packed, record);
  EXPECT_EQ(h.Transaction_Type, 1);
}

TEST_F(Records, InvoiceHeaderFieldRules) {
  startWith(RecordsDataSet{});
  clsInvoiceHistory h;
  std::string record = InvoiceHeader(2);
  // Ship-to bytes of all one bits make ShipTo fall back to the account number, 4711.
  record.replace(140, 3, "\xFF\xFF\xFF");
  recordengine::Pack("L", record, 123456, 151);
  h.Unpack(record);
  EXPECT_EQ(h.ShipTo, 4711);
  EXPECT_EQ(h.Packing_Slip_No, 123456);
  EXPECT_EQ(h.Price_Code, 0);

  // 12.345 is 1234.5 hundredths and goes to the even 1234; 12.355 is 1235.5 and goes to 1236.
  h.Sub_Total = Money("12.345");
  // The field's 20 bytes hold 30 characters, so the last five of these 35 are cut off.
  h.Attention_of = std::string(35, 'A');
  h.Pack(record);
  EXPECT_EQ(recordengine::Unpack("L", record, 125), 1234);
  h.Sub_Total = Money("12.355");
  h.Pack(record);
  EXPECT_EQ(recordengine::Unpack("L", record, 125), 1236);
  h.Unpack(record);
  EXPECT_EQ(h.Attention_of, std::string(30, 'A'));

  // A shop order keeps its transaction code whole.
  std::string shop =
      RecordBuilder(170).num("J", 1, 80).num("L", 3, 99).num("B", 123, 23).num("B", 157, 6).str();
  h.Unpack(shop);
  EXPECT_TRUE(h.Shop);
  EXPECT_EQ(h.Transaction_Type, 23);
  EXPECT_FALSE(h.ManualInvoice);
  EXPECT_EQ(h.Terminal, 6);
  std::string packedShop = shop;
  h.Pack(packedShop);
  // A shop order comes back with the same bytes except byte 116, where packing writes 0x80.
  EXPECT_EQ(packedShop, RecordBuilder(170).raw(1, shop).raw(116, "\x80").str());

  // Another status reads only the common part and leaves Shop as it was.
  std::string other = RecordBuilder(170).num("J", 1, 50).num("D", 3, 1).str();
  // The object still holds the shop order, so Account staying 99 instead of becoming 1 shows that
  // status 50 left the property untouched.
  h.Unpack(other);
  EXPECT_TRUE(h.Shop);
  EXPECT_EQ(h.Account, 99);
}

// The builder fills the gaps with 0x5A, so a write outside a field is noticed. The quantity is
// kept in tenths (25 is 2.5) and the price in hundredths (100 is 1.00); reading and packing must
// agree on both.
TEST_F(Records, DetailPartLineRoundTripsInOneScale) {
  startWith(RecordsDataSet{});
  // Base 12345 with the dash code 36 (dashes after positions 2 and 4).
  const std::string record = RecordBuilder(60, '\x5A')
                                 .num("L", 3, 880001)
                                 .num("C", 7, 2)
                                 .text40(9, 2, "AC")
                                 .text40(11, 12, "12345")
                                 .text40(23, 2, "36")
                                 .text40(25, 14, "OIL FILTER")
                                 .num("J", 39, 25)
                                 .num("D", 41, 100)
                                 .num("D", 44, 60)
                                 .num("J", 47, 10)
                                 .raw(49, "C")
                                 .num("B", 50, 4)
                                 .num("C", 51, 0x8001)
                                 .str();
  clsInvoiceHistoryDetail d;
  d.Unpack(record);
  EXPECT_EQ(d.Line, "AC ");
  EXPECT_EQ(d.Part_Number, Padded("12345", 18));
  EXPECT_EQ(d.Part_w_Dash, Padded("12-34-5", 20));
  EXPECT_EQ(d.Quantity, Money("2.5"));
  EXPECT_EQ(d.Back_Ordered_Qty, Money("1"));
  EXPECT_EQ(d.Net_Each, Money("1"));
  EXPECT_EQ(d.Taxable, 1);
  EXPECT_EQ(d.Special_Order, 1);
  EXPECT_EQ(d.Defect, 0);
  EXPECT_EQ(Base40Alphabet(), kDefaultBase40Alphabet);
  std::string packed = record;
  d.Pack(packed);
  EXPECT_EQ(packed, record);
  // 1.005 is a tie at 100.5 hundredths and goes to 100, while 1.015 at 101.5 goes to 102. Such
  // ties need an exact decimal amount, as binary floating point cannot hold either value.
  d.Net_Each = Money("1.005");
  d.Pack(packed);
  EXPECT_EQ(recordengine::Unpack("D", packed, 41), 100);
  d.Net_Each = Money("1.015");
  d.Pack(packed);
  EXPECT_EQ(recordengine::Unpack("D", packed, 41), 102);
}

TEST_F(Records, DetailRemarkLines) {
  startWith(RecordsDataSet{});
  clsInvoiceHistoryDetail d;
  d.Line = "REM";
  d.Comment = "SN-XJ900";
  d.snLine = 7;
  d.snPartNumber = "ABC";
  std::string record(60, '\0');
  d.Pack(record);
  clsInvoiceHistoryDetail back;
  // A remark has no quantity, so the 3 put in beforehand shows that Unpack resets the property
  // instead of leaving an old part line's value in it.
  back.Quantity = Money("3");
  back.Unpack(record);
  EXPECT_EQ(back.snLine, 7);
  EXPECT_EQ(back.Description, back.Comment);
  EXPECT_EQ(back.Comment.substr(0, 8), "SN-XJ900");
  EXPECT_EQ(back.Quantity, Currency());
  EXPECT_TRUE(back.Part_Number.empty());
  {
    const Base40AlphabetScope dash(" ,-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::string digits = record.substr(34, 2);
    EXPECT_EQ(Ucm(digits), "007");
  }
  // A remark of no known kind leaves boDate at 12/31/67.
  d.Comment = "HELLO";
  d.Pack(record);
  back.Unpack(record);
  EXPECT_EQ(back.boDate, EngineDate::fromYmd(1967, 12, 31));
}

// An INVOL page record: page number, link to the page before, and its items.
std::string Page(int page, int link, const std::vector<std::string>& items) {
  RecordBuilder b(512);
  b.num("K", 110, link).num("B", 115, page).num("B", 146, static_cast<int64_t>(items.size()));
  // Items are 44 bytes each from position 161, so eight of them fill the page exactly: 160 + 8 x
  // 44 = 512.
  for (size_t i = 0; i < items.size(); ++i) b.raw(static_cast<int32_t>(161 + 44 * i), items[i]);
  return b.str();
}
// A part item and a serial-number item (built with the default alphabet, whose "/" is the dash
// alphabet's "-").
std::string PartItem(const std::string& line, const std::string& base, const std::string& code,
                     const std::string& description) {
  return RecordBuilder(44)
      .text40(1, 2, line)
      .text40(3, 12, base)
      .text40(15, 2, code)
      .text40(17, 14, description)
      .str();
}
std::string SerialItem(const std::string& serial) {
  return RecordBuilder(44).text40(1, 2, "REM").text40(3, 2, "SN/").text40(5, 12, serial).str();
}

// The chain starts at the last page and runs backwards: record 30 is page 3 and links to 20, which
// is page 2 and links to 10, page 1. The link -20 leads to record 20, so its sign does not matter.
// Slot 0 of the page table holds the highest page and slot n the record of page n, which lets the
// items be read in page order.
TEST_F(Records, DetailReaderWalksThePageChainAndCollectsSerialNumbers) {
  RecordsDataSet r;
  r.invol.assign(30, std::string(512, '\0'));
  r.invol[9] = Page(1, 0, {PartItem("AC", "12345", "36", "MOWER"), SerialItem("SER1")});
  r.invol[19] = Page(2, 10, {});
  r.invol[29] =
      Page(3, -20, {SerialItem("SER2"), PartItem("BR", "X9", "", "BLADE"), SerialItem("SER3")});
  startWith(r);
  clsInvDetail reader;
  reader.setInvoiceRec(30);
  reader.GetDetail();
  EXPECT_FALSE(reader.DetailError()) << reader.ErrorText();
  EXPECT_EQ(reader.PageTable()[0], 3);
  EXPECT_EQ(reader.PageTable()[1], 10);
  EXPECT_EQ(reader.PageTable()[2], 20);
  EXPECT_EQ(reader.PageTable()[3], 30);
  EXPECT_EQ(reader.InvoiceRec(), 0);
  const auto& entries = *reader.DetailReturn();
  ASSERT_EQ(entries.Count(), 3);
  EXPECT_EQ(entries.Item(1L)->at(0).text(), "AC ");
  EXPECT_EQ(entries.Item(1L)->at(1).text(), Padded("12-34-5", 20));
  EXPECT_EQ(entries.Item(1L)->at(2).text(), Padded("MOWER", 21));
  EXPECT_EQ(entries.Item(1L)->at(3).text(), Padded("SER1", 18));
  // A serial number right after another takes that one's item as its part line.
  EXPECT_EQ(entries.Item(2L)->at(0).text(), "REM");
  EXPECT_EQ(entries.Item(2L)->at(3).text(), Padded("SER2", 18));
  EXPECT_EQ(entries.Item(3L)->at(2).text(), Padded("BLADE", 21));
  EXPECT_TRUE(entries.Item(3L)->at(4).isEmpty());
  EXPECT_EQ(Base40Alphabet(), kDefaultBase40Alphabet);
}

TEST_F(Records, DetailReaderStopsOnADamagedChain) {
  RecordsDataSet r;
  r.invol.assign(4, std::string(512, '\0'));
  // Records 1 and 2 link to each other as pages 3 and 2, so only a check on the walk can end it.
  r.invol[0] = Page(3, 2, {});
  r.invol[1] = Page(2, 1, {});  // loops back to record 1, never page 1
  r.invol[2] = Page(201, 0, {});
  r.invol[3] = Page(1, 0, {SerialItem("S")});
  startWith(r);
  clsInvDetail looping;
  looping.setInvoiceRec(1);
  looping.GetDetail();
  EXPECT_TRUE(looping.DetailError());
  ASSERT_EQ(looping.ErrorLog().size(), 2u);
  EXPECT_NE(looping.ErrorLog()[0].find("clsShopDetail : BuildPage-11"), std::string::npos)
      << looping.ErrorLog()[0];
  // Page 1 was never found, so its slot stays 0 and reading it ends the detail.
  EXPECT_NE(looping.ErrorText().find("clsShopDetail : BuildDetail81"), std::string::npos)
      << looping.ErrorText();
  EXPECT_EQ(looping.DetailReturn()->Count(), 0);
  ASSERT_TRUE(looping.DetailReturn());

  // Page number 201 is refused with error 9 as soon as its record is read, before the page can
  // claim a slot in the table.
  clsInvDetail tooHigh;
  tooHigh.setInvoiceRec(3);
  tooHigh.GetDetail();
  EXPECT_TRUE(tooHigh.DetailError());
  EXPECT_NE(tooHigh.ErrorText().find("clsShopDetail : BuildPage9"), std::string::npos)
      << tooHigh.ErrorText();

  clsInvDetail outside;
  // The file has four records, so 99 fails with error 81 on the very first read, which is logged
  // under GetDetail rather than BuildPage.
  outside.setInvoiceRec(99);
  outside.GetDetail();
  EXPECT_TRUE(outside.DetailError());
  ASSERT_FALSE(outside.ErrorLog().empty());
  EXPECT_NE(outside.ErrorLog()[0].find("clsShopDetail : GetDetail81"), std::string::npos)
      << outside.ErrorLog()[0];
}

// The code's digits are positions in the dashed result: 3 and 6 turn 12345 into 12-34-5, counting
// the first dash. The function changes its argument as well as returning the text, and "J" adds no
// dash.
TEST(AddDashTest, PutsDashesWhereTheCodeSays) {
  std::string part = "12345";
  EXPECT_EQ(AddDash(part, "36"), "12-34-5");
  EXPECT_EQ(part, "12-34-5");
  std::string other = "12345";
  EXPECT_EQ(AddDash(other, "J"), "12345");
}

// Damaged files read through the record classes: each ends with its error, or, where the class
// skips a failing step, with what it could read. Each runs in a child process that has a few
// seconds: a read that would not end fails the test instead of hanging it.
template <class Body>
void WithinSeconds(unsigned seconds, Body body) {
  EXPECT_EXIT(
      {
        alarm(seconds);
        body();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

std::string ComodiKey(int line, char code) {
  std::string k(4, '\0');
  recordengine::Pack("C", k, line, 1);
  k[2] = code;
  return k;
}

TEST_F(Records, CommoditiesOfALoopingIndexEndWithWhatWasRead) {
  const std::string joined = LineRecord(1, 12, 'A');
  RecordsDataSet r;
  r.linel = {joined.substr(0, 120)};
  r.elinel = {joined.substr(120)};
  std::vector<std::pair<std::string, int32_t>> keys;
  for (char c : std::string("ABCDEF")) keys.push_back({ComodiKey(12, c), c - 'A' + 1});
  // Leaves [A B C] [D E F] [high key]; the second links back to the first.
  r.comodiImage = fixtures::IndexImage(4, keys, 3);
  r.comodiImage[2 * 512 + 3] = 1;
  startWith(r);
  WithinSeconds(5, [&] {
    clsLines lines;
    lines.Read(1, -1);
    EXPECT_EQ(lines.Line_Name, Padded("FILTERS", 30));
    // Going round the loop repeats codes, so there may be more than six; the first six must still
    // be the real ones in order.
    ASSERT_GE(lines.Comodities.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.Comodities.begin(), lines.Comodities.begin() + 6),
              (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    // The walk stopped where the index's blocks end: no more codes than its leaves can hold.
    EXPECT_LE(lines.Comodities.size(), 1u + 5u * 3u);
    EXPECT_EQ(lines.EOY_Freight_Cost, 123456) << "the fields after the codes are read too";
  });
}

TEST_F(Records, LinesOfAFileClaimingMoreRecordsThanItHoldsAreDamaged) {
  RecordsDataSet r;
  const std::string rec = LineRecord(1, 7, 'A');
  r.linel = {rec.substr(0, 120)};
  r.elinel = {rec.substr(120)};
  startWith(r);
  // LINEL's directory entry (the third) claims 2^31 - 1 records.
  const std::string resolution = "\\\\DATASRV\\KELLINK\\RES\\PARTS.RS";
  // Directory entries are 32 bytes long, so the third starts at offset 64. Pack counts from 1,
  // which puts the record count written below at 64 + 17, 16 bytes into the entry. The name check
  // guards against changing another file's entry.
  std::string directory = prefix.readFile(resolution);
  ASSERT_EQ(directory.substr(64, 5), "LINEL");
  recordengine::Pack("L", directory, 2147483647, 64 + 17);
  prefix.writeFile(resolution, directory);
  WithinSeconds(5, [] {
    // The false count must be caught as damage at construction; trusting it would mean trying to
    // read over two thousand million records.
    EXPECT_ENGINE_ERROR(clnLines(), kDamagedFile);
    EXPECT_ENGINE_ERROR(clsLines(), kDamagedFile);
  });
}

TEST_F(Records, DetailReaderRefusesPageZero) {
  // Record 300 says it is page 0: its record number must not become the highest page.
  RecordsDataSet r;
  r.invol.assign(300, std::string(512, '\0'));
  r.invol[0] = Page(1, 0, {SerialItem("S1")});
  r.invol[299] = Page(0, 1, {});
  startWith(r);
  WithinSeconds(5, [] {
    clsInvDetail reader;
    reader.setInvoiceRec(300);
    // The second call runs on the state the first one left behind, so a bad highest page stored by
    // the failed walk would show up here.
    for (int call = 0; call < 2; ++call) {
      reader.GetDetail();
      EXPECT_TRUE(reader.DetailError());
      EXPECT_LE(reader.PageTable()[0], kMaxInvoicePages);
    }
    ASSERT_FALSE(reader.ErrorLog().empty());
    EXPECT_NE(reader.ErrorLog()[0].find("clsShopDetail : BuildPage9"), std::string::npos)
        << reader.ErrorLog()[0];
  });
}

TEST_F(Records, CustomersGiveTheCallersAlphabetBack) {
  startWith(RecordsDataSet{});
  // The alphabet starts with an asterisk, unlike the default, so a class that put back the default
  // instead of the caller's own would be noticed.
  const std::string callers = "*,/.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  SetBase40Alphabet(callers);
  clsCustomers c;
  std::string record = CustomerRecord();
  c.Unpack(record);
  EXPECT_EQ(Base40Alphabet(), callers);
  c.Pack(record);
  EXPECT_EQ(Base40Alphabet(), callers);
  // Without an engine, too.
  ResetModule();
  // Set again after the reset so that the check does not depend on what ResetModule does to the
  // alphabet.
  SetBase40Alphabet(callers);
  c.Unpack(record);
  EXPECT_EQ(Base40Alphabet(), callers);
}

}  // namespace
}  // namespace recordengine::records
