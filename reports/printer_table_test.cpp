/*
 * Checks how lines of the printer assignment file become table rows, and what a missing file
 * gives. The file is written to a temporary prefix and read back through the same path that the
 * lookups use.
 */
#include "reports/printer_table.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "testing/temp_prefix.h"

namespace {

using namespace reports;

TEST(PrinterTable, ReadsFiveFieldsPerTerminalAndSkipsLinesThatDoNotFit) {
  testing_support::TempPrefix prefix;
  const std::string path = "\\\\S\\KELLINK\\KEL2\\KELPRINTERS";
  prefix.writeFile(path,
                   "1|Invoices|Cash|Shop|Pic|Topaz\r\n"
                   "\r\n"             // blank
                   "2|OnlyTwo\r\n"    // fewer than five fields
                   "100|X|X|X|X\r\n"  // no such terminal
                   "-1|X|X|X|X\r\n"
                   "abc|X|X|X|X\r\n"
                   "3|Inv3|||\r\n"                       // five fields, some empty
                   " 4 |Inv4|C4|S4|P4\r\n"               // a number with blanks around it
                   "1|Invoices2|Cash2|Shop2|Pic2\r\n");  // a later line for the same terminal wins
  ASSERT_TRUE(PrinterTableExists(path));
  auto table = ReadPrinterTable(path);
  ASSERT_TRUE(table);
  // Terminal 1 appears twice, and the later line has replaced all four printers of the first.
  EXPECT_EQ(table->at(1, kInvoicePrinterColumn), "Invoices2");
  EXPECT_EQ(table->at(1, kCashReceiptPrinterColumn), "Cash2");
  EXPECT_EQ(table->at(1, kShopReceiptPrinterColumn), "Shop2");
  EXPECT_EQ(table->at(1, kPicTicketPrinterColumn), "Pic2");
  // Column 0 is never filled from a line, not even with the terminal number.
  EXPECT_EQ(table->at(1, 0), "");
  // The short line was skipped as a whole, so its one printer name is not kept either.
  EXPECT_EQ(table->at(2, kInvoicePrinterColumn), "");
  EXPECT_EQ(table->at(3, kInvoicePrinterColumn), "Inv3");
  EXPECT_EQ(table->at(3, kCashReceiptPrinterColumn), "");
  EXPECT_EQ(table->at(4, kPicTicketPrinterColumn), "P4");
  // Row 99 is the last valid one and reads as blank, while row 100 and column 5 are just past the
  // edge and throw.
  EXPECT_EQ(table->at(99, kInvoicePrinterColumn), "");
  EXPECT_THROW(table->at(100, 1), platform::Error);
  EXPECT_THROW(table->at(-1, 1), platform::Error);
  EXPECT_THROW(table->at(1, 5), platform::Error);
}

TEST(PrinterTable, AMissingFileIsNotFound) {
  testing_support::TempPrefix prefix;
  EXPECT_FALSE(PrinterTableExists("\\\\S\\KELLINK\\KEL2\\KELPRINTERS"));
  EXPECT_FALSE(ReadPrinterTable("\\\\S\\KELLINK\\KEL2\\KELPRINTERS"));
}

}  // namespace
