// The request objects on their own: the transaction fields' writer filters,
// Validate, Clear and ClearSensitiveFields; the security and customer fields'
// request elements.
#include <gtest/gtest.h>

#include <sstream>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/customer_fields.h"
#include "paymentcontrol/objects/security_fields.h"
#include "paymentcontrol/objects/trans_fields.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;

// format_raw prints without indentation or line breaks, so a test can compare the whole element as
// one string.
std::string Xml(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

using TextGet = HRESULT (ITransFields::*)(std::string*);
using TextPut = HRESULT (ITransFields::*)(const std::string&);

// Each row names a writer and its matching reader, the text passed in and the text expected back.
// "12a345678" loses its letter and stops at five digits, "12345". The 17 characters of
// "INV-0000123456789" keep their last ten, while "AB-12" fits and keeps its dash. Cashier loses
// '#', the comma and both UTF-8 bytes of the accented letter, whereas AccountData keeps '#' and is
// cut from 600 to 512 characters.
TEST(TransFields, WritersFilterAndCapEachText) {
  struct Case {
    // Member pointers of the interface let one loop drive properties with different filters.
    TextPut put;
    TextGet get;
    std::string written;
    std::string stored;
  } cases[] = {
      {&ITransFields::put_CVVNumber, &ITransFields::get_CVVNumber, "12a345678", "12345"},
      {&ITransFields::put_AccountExpirationDate, &ITransFields::get_AccountExpirationDate, "12/25",
       "1225"},
      {&ITransFields::put_TransactionReference, &ITransFields::get_TransactionReference,
       "INV-0000123456789", "0123456789"},
      {&ITransFields::put_TransactionReference, &ITransFields::get_TransactionReference, "AB-12",
       "AB-12"},
      {&ITransFields::put_BillingStreetAddress, &ITransFields::get_BillingStreetAddress,
       "123 Main St.", "123 Main St."},
      {&ITransFields::put_BillingZip, &ITransFields::get_BillingZip, "12345-6789", "12345-6789"},
      {&ITransFields::put_Cashier, &ITransFields::get_Cashier, "Till #2, Caf\xC3\xA9",
       "Till 2 Caf"},
      {&ITransFields::put_AccountData, &ITransFields::get_AccountData, std::string(600, '#'),
       std::string(512, '#')},
      {&ITransFields::put_ApprovalNumber, &ITransFields::get_ApprovalNumber, std::string(25, 'A'),
       std::string(20, 'A')},
      {&ITransFields::put_FileName, &ITransFields::get_FileName, "C:\\sig <1>.bmp",
       "C:\\sig <1>.bmp"},
      {&ITransFields::put_PinpadBlock, &ITransFields::get_PinpadBlock, "A#B", "A#B"},
  };
  for (const Case& c : cases) {
    // A new object for each row keeps a value stored by one row out of the next, which matters
    // because TransactionReference appears twice.
    auto t = makeObject<TTransFields>();
    ((*t).*c.put)(c.written);
    std::string stored;
    ((*t).*c.get)(&stored);
    EXPECT_EQ(stored, c.stored) << c.written;
  }
}

// Validate shortens values that the writers had accepted: the street "123 Main St." becomes "123",
// and the ten-character zip "12345-6789" becomes the nine characters "12345-678". The reference
// was already cut to ten by its writer, so Validate leaves it alone.
TEST(TransFields, ValidateAppliesItsOwnCaps) {
  auto t = makeObject<TTransFields>();
  t->put_BillingStreetAddress("123 Main St.");
  t->put_BillingZip("12345-6789");
  t->put_TransactionReference("INV-0000123456789");
  t->Validate();
  std::string street, zip, ref;
  t->get_BillingStreetAddress(&street);
  t->get_BillingZip(&zip);
  t->get_TransactionReference(&ref);
  EXPECT_EQ(street, "123");
  EXPECT_EQ(zip, "12345-678");
  EXPECT_EQ(ref, "0123456789");
}

// The two clearing calls cover different sets. ClearSensitiveFields empties the account, routing
// and approval texts and zeroes Level2Tax, but leaves the cashier, ACHType and AmountTotal. Clear
// does nearly the reverse for the values read here: Routing stays, while the cashier and the total
// go.
TEST(TransFields, ClearKeepsTheCheckAndAchDataAndClearSensitiveKeepsTheAmounts) {
  auto t = makeObject<TTransFields>();
  t->put_Routing("021000021");
  t->put_Phone("555");
  t->put_ACHType("PPD");
  t->put_Checknumber("1001");
  t->put_devices("pad");
  t->put_AccountData("4111111111111111");
  t->put_AmountTotal(10);
  t->put_Level2Tax(1);
  t->put_Cashier("Ann");
  t->put_ApprovalNumber("OK1");
  t->ClearSensitiveFields();
  std::string account, routing, cashier, approval, ach;
  // The start values differ from the expected ones, so a reader that wrote nothing would fail the
  // checks below.
  double total = 0, tax = 1;
  t->get_AccountData(&account);
  t->get_Routing(&routing);
  t->get_Cashier(&cashier);
  t->get_ApprovalNumber(&approval);
  t->get_ACHType(&ach);
  t->get_AmountTotal(&total);
  t->get_Level2Tax(&tax);
  EXPECT_EQ(account, "");
  EXPECT_EQ(routing, "");
  EXPECT_EQ(approval, "");  // before any request: not a CreditForce
  EXPECT_EQ(cashier, "Ann");
  EXPECT_EQ(ach, "PPD");
  EXPECT_EQ(total, 10);
  EXPECT_EQ(tax, 0);

  // ClearSensitiveFields emptied Routing, so it is written again; otherwise its survival through
  // Clear could not be seen.
  t->put_Routing("021000021");
  t->put_Cashier("Ann");
  t->Clear();
  t->get_Routing(&routing);
  t->get_Cashier(&cashier);
  t->get_AmountTotal(&total);
  EXPECT_EQ(routing, "021000021");
  EXPECT_EQ(cashier, "");
  EXPECT_EQ(total, 0);
  // clone reports success but hands out no object, so a caller has to test the pointer as well as
  // the HRESULT.
  ComPtr<ITransFields> copy;
  EXPECT_EQ(t->clone(&copy), S_OK);
  EXPECT_FALSE(copy);
}

// One flag is set, and the full text is compared, so the check covers the attribute order and the
// "True"/"False" spelling as well as the values. Flags that were not set are still written, as
// "False".
TEST(SecurityFields, NineFlagsInTheirOrder) {
  auto s = makeObject<TSecurityFields>();
  s->put_PreventDeleteAccount(true);
  pugi::xml_document doc;
  pugi::xml_node trans = doc.append_child("TransFields");
  s->setFields(trans);
  EXPECT_EQ(Xml(trans),
            "<TransFields><SecurityFields PreventOneTimeTransaction=\"False\" "
            "PreventAddAccount=\"False\" "
            "PreventDeleteAccount=\"True\" PreventChangeExpDate=\"False\" "
            "PreventSetDefault=\"False\" "
            "PreventChangeName=\"False\" PreventTestAVS=\"False\" "
            "PreventUseChecks=\"False\" "
            "PreventSchedulePayments=\"False\"/></TransFields>");
  // The second setFields writes into the element made by the first: no "True" is left from the
  // earlier flag, and the count stays at one.
  s->Clear();
  s->setFields(trans);
  EXPECT_EQ(Xml(trans).find("True"), std::string::npos);
  EXPECT_EQ(trans.select_nodes("SecurityFields").size(), 1u);
}

// The properties are set in the order EMail, Zip, Company, yet the attributes come out in the
// writer's own order. Texts that were not set are written as empty attributes, and the EMail
// property appears under the name "Email". In the company name '&' and '<' are escaped, while '>'
// is left as it is.
TEST(CustomerFields, RequestAttributesInTheirOrderWithZipLast) {
  auto f = makeObject<TCustomerFields>();
  f->put_EMail("a@b.c");
  f->put_Zip("12345");
  f->put_Company("R&D <1>");
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Document");
  f->writeRequest(root);
  EXPECT_EQ(Xml(root),
            "<Document><CustomerFields CustomerID=\"\" Company=\"R&amp;D "
            "&lt;1>\" FirstName=\"\" LastName=\"\" "
            "Address=\"\" Address2=\"\" City=\"\" State=\"\" Country=\"\" "
            "Phone=\"\" Email=\"a@b.c\" "
            "Zip=\"12345\"/></Document>");
}

}  // namespace
}  // namespace paymentcontrol
