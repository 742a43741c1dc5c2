// The request writers on a real control: the TransFields element (golden
// attribute order, the account data first for gift types or encrypted swipes),
// its SecurityFields child, and the FSATransFields and FormFields elements.
#include <gtest/gtest.h>

#include <clocale>

#include "paymentcontrol/control/linkwell.h"
#include "paymentcontrol/control/test_helpers/control_doubles.h"

namespace paymentcontrol {
namespace {

using testing_doubles::XmlText;

// root is initialised from doc, so doc must stay declared first. root is only a handle into doc
// and is valid no longer than the Request itself.
struct Request {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Document");
};

// What FilledControl's values should look like once written. The tests compare whole texts, so a
// changed order fails as surely as a changed value. Fields that FilledControl leaves unset still
// appear, as "0" for CashBack and as empty texts for the names and dates.
const std::string kCommonAttributes =
    R"(ACHFormat="CCD" ACHType="PPD" AmountFee="0.25" AmountTip="2" AmountTotal="12.5" ApprovalNumber="AP1" )"
    R"(BillingName="Ann Lee" BillingStreetAddress="1 Main" BillingZip="12345" CashBack="0" Cashier="Till 2" )"
    R"(CheckNumber="1001" CVVNumber="123" Level2CustomerCode="L2C" Level2OrderNumber="PO7" Level2Tax="1.5" )"
    R"(PinpadBlock="" TransactionReference="INV-42" UniqueTransRef="U1" Text="" FileName="" ReportName="" )"
    R"(Format="" SignatureReduction="0" FromDate="" ToDate="")";

// Flags are written as "True" and "False" with a capital. Only PreventUseChecks is "True", because
// FilledControl sets that one alone.
const std::string kSecurity =
    R"(<SecurityFields PreventOneTimeTransaction="False" PreventAddAccount="False" PreventDeleteAccount="False" )"
    R"(PreventChangeExpDate="False" PreventSetDefault="False" PreventChangeName="False" PreventTestAVS="False" )"
    R"(PreventUseChecks="True" PreventSchedulePayments="False"/>)";

// Gives each test a control of its own with known values, so that state left by one writer call
// can't reach the next case. The caller's ComPtr keeps the control alive, which the writers need.
ComPtr<TLinkwell> FilledControl() {
  ComPtr<TLinkwell> lw = platform::com::makeObject<TLinkwell>();
  TTransFields& t = lw->Trans();
  t.put_AccountData("4111111111111111");
  t.put_AccountExpirationDate("1225");
  t.put_ACHFormat("CCD");
  t.put_ACHType("PPD");
  t.put_AmountFee(0.25);
  t.put_AmountTip(2);
  t.put_AmountTotal(12.5);
  t.put_ApprovalNumber("AP1");
  t.put_BillingName("Ann Lee");
  t.put_BillingStreetAddress("1 Main");
  t.put_BillingZip("12345");
  // The expected text has "Till 2", so this value also checks that the number sign is dropped on
  // the way to the request.
  t.put_Cashier("Till #2");
  t.put_Checknumber("1001");
  t.put_CVVNumber("123");
  t.put_Level2CustomerCode("L2C");
  t.put_Level2OrderNumber("PO7");
  t.put_Level2Tax(1.5);
  t.put_TransactionReference("INV-42");
  t.put_UniqueTransRef("U1");
  t.put_Routing("021000021");  // never sent
  ComPtr<ISecurityFields> security;
  // The interface refers to the control's own security object, so the flag set through it shows up
  // in the written SecurityFields child.
  lw->CustomerObject().get_SecurityFields(&security);
  security->put_PreventUseChecks(true);
  return lw;
}

// The control does hold an account number and expiry date here, so their absence from the text is
// the writer's choice for this transaction type.
TEST(TransFieldsWriter, AttributesInTheirFixedOrderWithoutAccountDataForACardSale) {
  ComPtr<TLinkwell> lw = FilledControl();
  Request r;
  lw->Trans().setTransFields(r.root, "CreditSale");
  EXPECT_EQ(XmlText(r.root), "<Document><TransFields " + kCommonAttributes + ">" + kSecurity +
                                 "</TransFields></Document>");
  // The writer also remembers the type it was called with, and ClearSensitiveFields later depends
  // on that.
  EXPECT_EQ(lw->Trans().trans(), "CreditSale");
}

TEST(TransFieldsWriter, GiftTypesAndEncryptedSwipesWriteTheAccountDataFirst) {
  const std::string withAccount = R"(<Document><TransFields AccountData="4111111111111111" )"
                                  R"(AccountExpirationDate="1225" )" +
                                  kCommonAttributes + ">" + kSecurity + "</TransFields></Document>";
  // The names have "Gift" at the start and at the end, with and without spaces, so matching one
  // fixed spelling would not pass.
  for (const char* gift :
       {"GiftRedeem", "Gift Add Value", "GiftBalance", "Void Gift", "GiftVoidRedeem"}) {
    ComPtr<TLinkwell> lw = FilledControl();
    Request r;
    lw->Trans().setTransFields(r.root, gift);
    EXPECT_EQ(XmlText(r.root), withAccount) << gift;
  }
  // An ordinary sale gives the same text as the gift types once the encrypted swipe flag is set,
  // so either condition is enough.
  ComPtr<TLinkwell> lw = FilledControl();
  lw->Config().SetEncryptedSwipe(true);
  Request r;
  lw->Trans().setTransFields(r.root, "CreditSale");
  EXPECT_EQ(XmlText(r.root), withAccount);
}

// Request amounts carry a full stop whatever the locale, so a request reads the same on every
// workstation.
TEST(TransFieldsWriter, AmountsCarryAFullStopUnderACommaLocale) {
  // Copied into a string because the next setlocale call may overwrite the buffer that this
  // pointer refers to.
  std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  ComPtr<TLinkwell> lw = platform::com::makeObject<TLinkwell>();
  lw->Trans().put_AmountTotal(1.5);
  lw->FSA().put_HealthCareAmount(20.25);
  Request r;
  lw->Trans().setTransFields(r.root, "CreditSale");
  lw->FSA().setFSATransFields(r.root, "CreditSale");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(r.root.child("TransFields").attribute("AmountTotal").value(), std::string("1.5"));
  EXPECT_EQ(r.root.child("FSATransFields").attribute("HealthCareAmount").value(),
            std::string("20.25"));
}

// The writer looks for TransFields below the root at greater depth too. Here it finds the one
// inside Params and fills that in instead of adding a second.
TEST(TransFieldsWriter, AnExistingElementAnywhereIsReusedAndItsAttributesKeepTheirPlace) {
  ComPtr<TLinkwell> lw = platform::com::makeObject<TLinkwell>();
  Request r;
  pugi::xml_node params = r.root.append_child("Params");
  pugi::xml_node inner = params.append_child("TransFields");
  inner.append_attribute("ReportName") = "old";
  inner.append_attribute("Extra") = "x";
  // A decoy: the transaction fields have a ReportName of their own, still empty, and that is the
  // one written. "Daily" must not appear.
  lw->Reports().put_ReportName("Daily");
  lw->Trans().setTransFields(r.root, "GetReport");
  // child() gives an empty handle when nothing matches, so equality means that no TransFields was
  // added directly under the root.
  EXPECT_EQ(r.root.child("TransFields"), pugi::xml_node());
  EXPECT_EQ(inner.first_attribute().name(), std::string("ReportName"));
  EXPECT_EQ(inner.first_attribute().value(),
            std::string(""));  // the transaction fields' own ReportName
  // An attribute the writer doesn't know is kept, still right behind ReportName.
  EXPECT_EQ(inner.first_attribute().next_attribute().name(), std::string("Extra"));
}

// The writer needs both the control's own security object and a living control. If either is
// missing it throws ControlError.
TEST(TransFieldsWriter, AHostsOwnSecurityObjectOrADeadControlFailsTheWriter) {
  ComPtr<TLinkwell> lw = platform::com::makeObject<TLinkwell>();
  lw->CustomerObject().put_SecurityFields(nullptr);
  Request r;
  EXPECT_THROW(lw->Trans().setTransFields(r.root, "CreditSale"), ControlError);

  // Declared outside the block so that the transaction object outlives its control, whose last
  // reference goes at the closing brace.
  ComPtr<ITransFields> held;
  {
    ComPtr<TLinkwell> gone = platform::com::makeObject<TLinkwell>();
    gone->get_TransFields(&held);
  }
  ComPtr<TTransFields> orphan = ImplOf<TTransFields>(held);
  // Stops the test here if the cast fails, since the next line dereferences orphan.
  ASSERT_TRUE(orphan);
  EXPECT_THROW(orphan->setTransFields(r.root, "CreditSale"), ControlError);
  // The host's reference still works as a plain object.
  EXPECT_EQ(held->put_Cashier("Ann"), S_OK);
}

// What gets cleared depends on the type kept by the last setTransFields call, so the writer must
// run first. The match is exact: "CreditForce" keeps "AP1", while "Credit Force" with a space
// loses it like a sale does. The account number goes in all three cases.
TEST(ClearSensitiveFields, AfterCreditForceTheApprovalNumberStays) {
  for (const char* trans : {"CreditForce", "CreditSale", "Credit Force"}) {
    ComPtr<TLinkwell> lw = FilledControl();
    Request r;
    lw->Trans().setTransFields(r.root, trans);
    lw->Trans().ClearSensitiveFields();
    std::string approval, account;
    lw->Trans().get_ApprovalNumber(&approval);
    lw->Trans().get_AccountData(&account);
    EXPECT_EQ(approval, std::string(trans) == "CreditForce" ? "AP1" : "") << trans;
    EXPECT_EQ(account, "");
  }
}

// Zero amounts are written as "0" and not left out, and -5 is written as it stands.
TEST(FSAWriter, SixAmountsAllZeroOnAFreshControlAndNegativeValuesAsGiven) {
  ComPtr<TLinkwell> lw = platform::com::makeObject<TLinkwell>();
  Request r;
  lw->FSA().setFSATransFields(r.root, "CreditSale");
  EXPECT_EQ(
      XmlText(r.root),
      R"(<Document><FSATransFields HealthCareAmount="0" RxAmount="0" ClinicalAmount="0" DentalAmount="0" )"
      R"(VisionAmount="0" CopayAmount="0"/></Document>)");
  lw->FSA().put_HealthCareAmount(20);
  lw->FSA().put_CopayAmount(-5);
  // Uses the same request again. The expected text has one FSATransFields, so the second call
  // updates the first element, and the gift type adds no account data to it.
  lw->FSA().setFSATransFields(r.root, "GiftRedeem");
  EXPECT_EQ(
      XmlText(r.root),
      R"(<Document><FSATransFields HealthCareAmount="20" RxAmount="0" ClinicalAmount="0" DentalAmount="0" )"
      R"(VisionAmount="0" CopayAmount="-5"/></Document>)");
}

TEST(FormWriter, SevenAttributesEscapedByTheWriter) {
  ComPtr<TLinkwell> lw = platform::com::makeObject<TLinkwell>();
  // Covers an ampersand, quotes and both angle brackets. In the expected text the closing bracket
  // stays as it is, and the others become entities.
  lw->Form().put_Title("Pay & \"go\" <now>");
  lw->Form().put_Result(3);
  Request r;
  lw->Form().setFormFields(r.root, "ShowForm");
  EXPECT_EQ(
      XmlText(r.root),
      R"(<Document><FormFields Title="Pay &amp; &quot;go&quot; &lt;now>" Message="" Button1Text="" )"
      R"(Button2Text="" Button3Text="" Button4Text="" Result="3"/></Document>)");
  // The same text comes back unchanged from a reply that echoes it.
  lw->Form().Populate(XmlText(r.root));
  std::string title;
  lw->Form().get_Title(&title);
  EXPECT_EQ(title, "Pay & \"go\" <now>");
}

}  // namespace
}  // namespace paymentcontrol
