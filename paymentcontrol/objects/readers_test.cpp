// The reply readers of the payment control's objects, on reply texts: results,
// receipt, close-batch totals, reports, form and customer fields; the empty
// reply and replies that are not well-formed.
#include <gtest/gtest.h>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/close_batch_fields.h"
#include "paymentcontrol/objects/customer_fields.h"
#include "paymentcontrol/objects/form_fields.h"
#include "paymentcontrol/objects/reports_fields.h"
#include "paymentcontrol/objects/results_fields.h"
#include "paymentcontrol/objects/trans_fields.h"
#include "paymentcontrol/objects/xml_element.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;

template <class T, class I>
auto Get(T& obj, HRESULT (I::*getter)(std::string*)) {
  std::string v;
  EXPECT_EQ((obj.*getter)(&v), S_OK);
  return v;
}

// Four ways to be malformed: a tag that never closes, an end tag that does not match, text without
// an element, and two document elements.
const char* kNotWellFormed[] = {"<Results ResultStatus=\"true\"", "<Results></Result>",
                                "plain text", "<a/><b/>"};

// The flags use three spellings, "t", "TRUE" and "1", to show which count as true. BillingName
// carries character references, and the receipt is nested inside the results, so one reply
// exercises both readers.
const char* kApproved =
    R"(<Results ResultStatus="True" ResultMessage="APPROVED" MaskedAccount="XXXXXXXXXXXX1111" )"
    R"(ApprovalNumberResult="A1B2" AccountCardType="VISA" AmountBalance="12.50" AmountProcessed="20.00" )"
    R"(AmountTipped="1.5" TransactionType="CreditSale" UniqueTransID="ABC123456" BillingName="Caf&#233; &amp; Bar" )"
    R"(LWVersion="3.2.1.0" LocationID="1001" Signature="sig" ApprovalNumber="A1B2" AID="A0000000031010">)"
    R"(<Receipt StoreName="Parts Co" StoreAddress="1 Main" City="Town, ST 12345" UseTips="t" UseFees="TRUE" UseLevel2="1" Footer3="Thanks"/>)"
    R"(</Results>)";

// Reads one full reply through the public getters. The receipt's property names differ from the
// reply's attribute names: StoreAddress1 is filled from StoreAddress and CityStateZip from City.
TEST(ResultsReader, AnApprovedReplyFillsTheResultsAndTheReceipt) {
  auto r = makeObject<TResultsFields>();
  ASSERT_EQ(r->populate(kApproved), S_OK);
  bool status = false;
  r->get_ResultStatus(&status);
  EXPECT_TRUE(status);
  EXPECT_EQ(Get(*r, &IResultsFields::get_ResultMessage), "APPROVED");
  // The twelve X places come back as twelve stars before the last four digits.
  EXPECT_EQ(Get(*r, &IResultsFields::get_MaskedAccount), "************1111");
  EXPECT_EQ(Get(*r, &IResultsFields::get_BillingName),
            "Caf\xC3\xA9 & Bar");  // stored as sent
  double balance = 0, tipped = 0;
  r->get_AmountBalance(&balance);
  r->get_AmountTipped(&tipped);
  EXPECT_EQ(balance, 12.5);
  EXPECT_EQ(tipped, 1.5);
  EXPECT_EQ(Get(*r, &IResultsFields::get_AID), "A0000000031010");
  ComPtr<IReceiptFields> receipt;
  r->get_ReceiptFields(&receipt);
  // Stops the test here if there is no receipt, because the lines below dereference it.
  ASSERT_TRUE(receipt);
  EXPECT_EQ(Get(*receipt, &IReceiptFields::get_StoreName), "Parts Co");
  EXPECT_EQ(Get(*receipt, &IReceiptFields::get_StoreAddress1), "1 Main");
  EXPECT_EQ(Get(*receipt, &IReceiptFields::get_CityStateZip), "Town, ST 12345");
  EXPECT_EQ(Get(*receipt, &IReceiptFields::get_Footer3), "Thanks");
  // level2 starts as true, so the false expected for "1" has to come from the getter.
  bool tips = false, fees = false, level2 = true;
  receipt->get_UseTips(&tips);
  receipt->get_UseFees(&fees);
  receipt->get_UseLevel2(&level2);
  EXPECT_TRUE(tips);
  EXPECT_TRUE(fees);
  EXPECT_FALSE(level2);
}

// Letter case does not matter, but "1", "yes", an empty text and a missing attribute all read as
// false. The last row shows that the status is taken from the document element whatever its name
// is.
TEST(ResultsReader, StatusIsTrueOnlyForTheTextTrue) {
  struct Case {
    const char* reply;
    bool status;
  } cases[] = {
      {R"(<Results ResultStatus="True"/>)", true},
      {R"(<Results ResultStatus="TRUE"/>)", true},
      {R"(<Results ResultStatus="true"/>)", true},
      {R"(<Results ResultStatus="1"/>)", false},
      {R"(<Results ResultStatus="yes"/>)", false},
      {R"(<Results ResultStatus=""/>)", false},
      {R"(<Results/>)", false},
      {R"(<Document ResultStatus="true"/>)", true},
  };
  for (const Case& c : cases) {
    auto r = makeObject<TResultsFields>();
    r->Populate(c.reply);
    EXPECT_EQ(r->Status(), c.status) << c.reply;
  }
}

// An empty reply is accepted, unlike a malformed one, and resets the object. It is filled from the
// approved reply first, so the defaults have to replace real values, in the nested receipt too.
TEST(ResultsReader, TheEmptyReplyGivesEveryDefaultAndAnEmptyReceipt) {
  auto r = makeObject<TResultsFields>();
  r->Populate(kApproved);
  // The returned list holds what could not be read; an empty reply adds nothing to it.
  ASSERT_TRUE(r->Populate("").empty());
  EXPECT_FALSE(r->Status());
  EXPECT_EQ(Get(*r, &IResultsFields::get_ResultMessage), "");
  EXPECT_EQ(Get(*r, &IResultsFields::get_LocationID), "");
  double processed = 1;
  r->get_AmountProcessed(&processed);
  EXPECT_EQ(processed, 0);
  EXPECT_EQ(Get(r->ReceiptObject(), &IReceiptFields::get_StoreName), "");
}

// The same failure shows in two ways: Populate throws XmlFormatError, while the interface member
// populate returns DISP_E_EXCEPTION and leaves error information behind. After both calls the
// status and message of the earlier approved reply still stand.
TEST(ResultsReader, AReplyThatIsNotWellFormedFailsAndChangesNothing) {
  for (const char* bad : kNotWellFormed) {
    auto r = makeObject<TResultsFields>();
    r->Populate(kApproved);
    EXPECT_THROW(r->Populate(bad), XmlFormatError) << bad;
    EXPECT_EQ(r->populate(bad), DISP_E_EXCEPTION) << bad;
    EXPECT_TRUE(GetErrorInfo().has_value());
    EXPECT_TRUE(r->Status());
    EXPECT_EQ(r->Message(), "APPROVED");
  }
}

// Clear resets the status, the message and the receipt, but the transaction type, version and
// location of the last reply outlive it.
TEST(ResultsReader, ClearKeepsTransactionTypeVersionAndLocation) {
  auto r = makeObject<TResultsFields>();
  r->Populate(kApproved);
  r->Clear();
  EXPECT_FALSE(r->Status());
  EXPECT_EQ(Get(*r, &IResultsFields::get_ResultMessage), "");
  EXPECT_EQ(Get(*r, &IResultsFields::get_TransactionType), "CreditSale");
  EXPECT_EQ(Get(*r, &IResultsFields::get_LWVersion), "3.2.1.0");
  EXPECT_EQ(Get(*r, &IResultsFields::get_LocationID), "1001");
  EXPECT_EQ(Get(r->ReceiptObject(), &IReceiptFields::get_StoreName), "");
}

// The first "1001" is passed to the registrar and its repeat is not; "2002" is new. A reply
// without a LocationID reads as an empty id, which is registered as well, and the empty reply then
// repeats that id and adds nothing.
TEST(ResultsReader, EachLocationIdIsRegisteredOncePerResultsObject) {
  std::vector<std::string> registered;
  SetLocationRegistrar([&](const std::string& id) { registered.push_back(id); });
  auto r = makeObject<TResultsFields>();
  r->Populate(R"(<Results LocationID="1001"/>)");
  r->Populate(R"(<Results LocationID="1001"/>)");
  r->Populate(R"(<Results LocationID="2002"/>)");
  r->Populate(R"(<Results/>)");
  r->Populate("");
  // The registrar is set through a free function and captures the local vector by reference, so it
  // has to be removed before the vector goes out of scope.
  SetLocationRegistrar({});
  EXPECT_EQ(registered, (std::vector<std::string>{"1001", "2002", ""}));
}

// The registrar's exception must not reach the caller of Populate, and the status from the same
// reply must still be stored.
TEST(ResultsReader, AFailingRegistrationDoesNotFailTheReply) {
  SetLocationRegistrar([](const std::string&) { throw std::runtime_error("disk full"); });
  auto r = makeObject<TResultsFields>();
  EXPECT_NO_THROW(r->Populate(R"(<Results ResultStatus="true" LocationID="7"/>)"));
  SetLocationRegistrar({});
  EXPECT_TRUE(r->Status());
}

// A secondary read that fails leaves the reply's own status (the payment's outcome) and says so
// beside the message.
TEST(ResultsReader, ADeadOwnerLinkKeepsTheApprovalAndIsNotedBesideTheMessage) {
  // This link exists but has no control, as after the control's release, so reaching through it
  // throws ControlError.
  auto link = std::make_shared<OwnerLink>(nullptr);
  auto r = makeObject<TResultsFields>(link);
  ReadNotes notes = r->Populate(R"(<Results ResultStatus="true" ResultMessage="APPROVED"/>)");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(r->Status());
  // rfind from position 0 tests for a prefix: the original message must come first, and the reason
  // after the colon is left open.
  EXPECT_EQ(r->Message().rfind("APPROVED (ApprovalNumber not passed on: ", 0), 0u) << r->Message();
}

// A number of eleven or more digits shows its last four after "***", with or without dashes. Short
// ones show fewer: "123456" leaves two digits and "1234" none. A text already masked with capital
// X keeps its length, the X turned into stars, while one with small x comes back unchanged.
TEST(ResultsFields, MaskedAccountWriterAndReader) {
  struct Case {
    const char* written;
    const char* read;
  } cases[] = {
      {"1234567890123456", "***3456"},
      {"4111-1111-1111-1111", "***1111"},
      {"12345678901", "***8901"},
      {"XXXXXXXXXXXX3456", "************3456"},
      {"xxxx3456", "xxxx3456"},
      {"1234", "***"},
      {"411111XXXXXX1111", "***1111"},  // half masked by a server: the card's first six go
      {"123456", "***56"},              // a short account keeps four places hidden
  };
  for (const Case& c : cases) {
    auto r = makeObject<TResultsFields>();
    r->put_MaskedAccount(c.written);
    EXPECT_EQ(Get(*r, &IResultsFields::get_MaskedAccount), c.read) << c.written;
  }
}

// The writer filters where the reply reader stores the text as sent. Dropping '&' and the two
// bytes of the accented letter leaves two spaces in a row, and '#' goes as well. The second text,
// 150 letters and a '#', is cut to 100 letters.
TEST(ResultsFields, BillingNameWriterKeepsTheSafeSetAndAHundredCharacters) {
  auto r = makeObject<TResultsFields>();
  r->put_BillingName("Caf\xC3\xA9 & Bar #1");
  EXPECT_EQ(Get(*r, &IResultsFields::get_BillingName), "Caf  Bar 1");
  r->put_BillingName(std::string(150, 'a') + "#");
  EXPECT_EQ(Get(*r, &IResultsFields::get_BillingName), std::string(100, 'a'));
}

// Amounts are printed with a dollar sign, thousands separators and two decimals, so "1234.5"
// becomes "$1,234.50", and amounts missing from the reply print as "$0.00". The account and the
// transaction id are both reduced to "***" and their last four characters.
TEST(ResultsFields, LogStringShowsNoAccountOrTransactionIdInFull) {
  auto r = makeObject<TResultsFields>();
  r->Populate(
      R"(<Results ResultStatus="true" MaskedAccount="XXXXXXXXXXXX3456" UniqueTransID="ABC123456" )"
      R"(AmountBalance="1234.5"/>)");
  std::string log;
  ASSERT_EQ(r->get_LogString(&log), S_OK);
  EXPECT_NE(log.find("AmountBalance: $1,234.50  - AmountBill: $0.00 - AmountFee: $0.00"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" - MaskedAccount: ***3456 - "), std::string::npos) << log;
  EXPECT_NE(log.find(" - ResultStatus: True - "), std::string::npos) << log;
  EXPECT_NE(log.find(" - UniqueTransID: ***3456"), std::string::npos) << log;
  // Looks for the whole id anywhere in the log, not just in its own field.
  EXPECT_EQ(log.find("ABC123456"), std::string::npos);
}

// What a reply carries reaches the log string only masked: a declined message that names the
// card, a half-masked account.
TEST(ResultsFields, ALogStringFromAReplyShowsNoCardDigitButTheLastFour) {
  // The card number is placed in three fields. Inside the message its first twelve digits become
  // stars, the nickname keeps its dashes around the stars, and the half-masked account shrinks to
  // "***1111".
  auto r = makeObject<TResultsFields>();
  r->Populate(
      R"(<Results ResultStatus="false" ResultMessage="DECLINED: card 4111111111111111 expired" )"
      R"(MaskedAccount="411111XXXXXX1111" CardNickname="4111-1111-1111-1111"/>)");
  std::string log;
  ASSERT_EQ(r->get_LogString(&log), S_OK);
  EXPECT_NE(log.find("ResultMessage: DECLINED: card ************1111 expired"), std::string::npos)
      << log;
  EXPECT_NE(log.find("MaskedAccount: ***1111 - "), std::string::npos) << log;
  EXPECT_NE(log.find("CardNickname: ****-****-****-1111"), std::string::npos) << log;
  // The first six digits occur in the reply's message and its account, so this search covers the
  // whole log for either one leaking.
  EXPECT_EQ(log.find("411111"), std::string::npos) << log;
  std::string account;
  // The getter gives the same short form as the log, so the six leading digits are not available
  // there either.
  r->get_MaskedAccount(&account);
  EXPECT_EQ(account, "***1111");
}

// The numbers a dispute is settled with stay in clear beside a masked card number.
TEST(ResultsFields, ALogStringKeepsApprovalBatchAndAmountsAndMasksTheCard) {
  // Short digit runs stay readable next to a masked card: the approval number, the nine-digit
  // batch, the street number and the reference 77120. The spaced sixteen-digit card number is
  // masked with its spacing kept, which gives "**** **** **** 1111".
  auto r = makeObject<TResultsFields>();
  r->Populate(
      R"(<Results ResultStatus="true" ApprovalNumberResult="004711" BatchNumber="000123456" )"
      R"(AmountProcessed="123456.78" AmountBalance="1000000" TransactionType="CreditSale" )"
      R"(ResultMessage="APPROVED 004711 for 4111 1111 1111 1111 ref 77120" )"
      R"(AVSResponseText="Street 123456 matched"/>)");
  std::string log;
  ASSERT_EQ(r->get_LogString(&log), S_OK);
  // Two spaces follow the approval number in the log format, and the search text has to match
  // them.
  EXPECT_NE(log.find(" - ApprovalNumberResult: 004711  - "), std::string::npos) << log;
  EXPECT_NE(log.find(" - BatchNumber: 000123456 - "), std::string::npos) << log;
  EXPECT_NE(log.find("AmountProcessed: $123,456.78"), std::string::npos) << log;
  EXPECT_NE(log.find("AmountBalance: $1,000,000.00"), std::string::npos) << log;
  EXPECT_NE(log.find("AVSResponseText: Street 123456 matched"), std::string::npos) << log;
  EXPECT_NE(log.find("ResultMessage: APPROVED 004711 for **** **** **** 1111 ref 77120"),
            std::string::npos)
      << log;
}

// Takes the receipt through three arguments in turn: an element object fills it, another kind of
// object is refused without changing it, and null resets it to empty texts.
TEST(ReceiptReader, PopulateTakesAnElementObjectOrNullAndRefusesAnythingElse) {
  auto receipt = makeObject<TReceiptFields>();
  // A pugixml node is only a handle into its document's memory, so the document is shared with the
  // element object built from it.
  auto doc = std::make_shared<pugi::xml_document>();
  // StoreAddress1 and CityStateZip are names of properties, not of reply attributes, so these two
  // values must not arrive.
  LoadXml(
      *doc,
      R"(<Receipt StoreName="S" StoreAddress1="ignored" CityStateZip="ignored" UseTips="Yes"/>)");
  auto element = makeObject<XmlElement>(doc, doc->document_element());
  ASSERT_EQ(receipt->populate(element.get()), S_OK);
  EXPECT_EQ(Get(*receipt, &IReceiptFields::get_StoreName), "S");
  EXPECT_EQ(Get(*receipt, &IReceiptFields::get_StoreAddress1), "");
  EXPECT_EQ(Get(*receipt, &IReceiptFields::get_CityStateZip), "");
  auto other = makeObject<TCloseBatchFields>();
  EXPECT_EQ(receipt->populate(other->unknown()), E_NOINTERFACE);
  EXPECT_EQ(Get(*receipt, &IReceiptFields::get_StoreName), "S");
  ASSERT_EQ(receipt->populate(static_cast<IUnknown*>(nullptr)), S_OK);
  EXPECT_EQ(Get(*receipt, &IReceiptFields::get_StoreName), "");
}

// Counts must be whole numbers: "12" is taken, while "12.0" and "word" read as 0. An amount that
// does not convert, "abc", reads as 0 too, and none of these fails the reply.
TEST(CloseBatchReader, TotalsComeFromTheDocumentElement) {
  auto c = makeObject<TCloseBatchFields>();
  c->Populate(
      R"(<Results CreditCount="12" CreditSettled="1520.75" CreditSubmitted="1600" DebitCount="12.0" )"
      R"(DebitResultMessage="OK" GiftCount="word" GiftSettled="abc" CreditResultMessage="Batch 7"/>)");
  // The values expected to be 0 start at -1, which shows that the getters wrote them.
  int32_t credit = 0, debit = -1, gift = -1;
  double settled = 0, submitted = 0, giftSettled = -1;
  c->get_CreditCount(&credit);
  c->get_DebitCount(&debit);
  c->get_GiftCount(&gift);
  c->get_CreditSettled(&settled);
  c->get_CreditSubmitted(&submitted);
  c->get_GiftSettled(&giftSettled);
  EXPECT_EQ(credit, 12);
  EXPECT_EQ(debit, 0);
  EXPECT_EQ(gift, 0);
  EXPECT_EQ(settled, 1520.75);
  EXPECT_EQ(submitted, 1600);
  EXPECT_EQ(giftSettled, 0);
  EXPECT_EQ(Get(*c, &ICloseBatchFields::get_CreditResultMessage), "Batch 7");
  EXPECT_EQ(Get(*c, &ICloseBatchFields::get_DebitResultMessage), "OK");
}

// A count inside a child element is not used, so the nested CreditCount of 5 reads as 0, just as
// with the empty reply. The two message defaults differ: CreditResultMessage falls back to the
// text "0" and DebitResultMessage to an empty text.
TEST(CloseBatchReader, MissingTotalsAndTheEmptyReplyGiveTheDefaults) {
  for (const char* reply : {"<Results><Totals CreditCount=\"5\"/></Results>", ""}) {
    auto c = makeObject<TCloseBatchFields>();
    // Puts other values in first, so the second reply has to overwrite them with defaults.
    c->Populate(R"(<Results CreditCount="3" DebitResultMessage="x"/>)");
    c->Populate(reply);
    int32_t credit = -1;
    c->get_CreditCount(&credit);
    EXPECT_EQ(credit, 0) << reply;
    EXPECT_EQ(Get(*c, &ICloseBatchFields::get_CreditResultMessage), "0") << reply;
    EXPECT_EQ(Get(*c, &ICloseBatchFields::get_DebitResultMessage), "") << reply;
  }
}

// The malformed replies all go to the same object, one after the other, and the count of 3 from
// the good reply is still there at the end.
TEST(CloseBatchReader, AReplyThatIsNotWellFormedChangesNothing) {
  auto c = makeObject<TCloseBatchFields>();
  c->Populate(R"(<Results CreditCount="3"/>)");
  for (const char* bad : kNotWellFormed) EXPECT_EQ(c->populate(bad), DISP_E_EXCEPTION) << bad;
  int32_t credit = 0;
  c->get_CreditCount(&credit);
  EXPECT_EQ(credit, 3);
}

// The first element in document order wins, however deep it sits: "deep" lies inside X but comes
// before "second". A ReportData attribute on another element is not taken.
TEST(ReportsReader, ReportDataFromTheFirstReportsFieldsElement) {
  struct Case {
    const char* reply;
    const char* data;
  } cases[] = {
      {R"(<ReportsFields ReportData="a,b"/>)", "a,b"},
      {R"(<Results><X><ReportsFields ReportData="deep"/></X><ReportsFields ReportData="second"/></Results>)",
       "deep"},
      {R"(<Results ReportData="not here"/>)", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto r = makeObject<TReportsFields>();
    // With an old text in place, the empty results expected below prove that the reader resets the
    // data.
    r->put_ReportData("old");
    r->Populate(c.reply);
    EXPECT_EQ(Get(*r, &IReportsFields::get_ReportData), c.data) << c.reply;
  }
  auto r = makeObject<TReportsFields>();
  // A malformed reply differs from an empty one here: the earlier text stays.
  r->put_ReportData("kept");
  for (const char* bad : kNotWellFormed) EXPECT_EQ(r->populate(bad), DISP_E_EXCEPTION) << bad;
  EXPECT_EQ(Get(*r, &IReportsFields::get_ReportData), "kept");
}

// The element is found below a wrapper element, and its character references arrive decoded.
// Result ends in two different states: -1 after a reply without the element, and 0 after Clear.
TEST(FormFieldsReader, ValuesComeBackFromTheReplyAndAMissingElementGivesDefaults) {
  auto f = makeObject<TFormFields>();
  f->Populate(
      R"(<Results><W><FormFields Title="T &amp; &lt;x&gt;" Button1Text="Yes" Result="2"/></W></Results>)");
  int32_t result = 0;
  f->get_Result(&result);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(Get(*f, &IFormFields::get_Title), "T & <x>");
  f->Populate(R"(<Results/>)");
  f->get_Result(&result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Get(*f, &IFormFields::get_Title), "");
  f->Clear();
  f->get_Result(&result);
  EXPECT_EQ(result, 0);
}

// An attribute that cannot be read takes its default and is noted; it never fails the reply.
TEST(FormFieldsReader, AResultThatIsNotANumberReadsAsMinusOneAndIsNoted) {
  auto f = makeObject<TFormFields>();
  // Only the unreadable attribute falls back to its default; the Title beside it is still stored.
  ReadNotes notes = f->Populate(R"(<Results><FormFields Title="x" Result="abc"/></Results>)");
  int32_t result = 0;
  f->get_Result(&result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(notes.size(), 1u);
  EXPECT_EQ(Get(*f, &IFormFields::get_Title), "x");
  // Broken XML is not turned into a note; it throws.
  EXPECT_THROW(f->Populate("<Results"), XmlFormatError);
}

// "t" and "true" in any of the tested letter cases mean scheduled, while "yes" and "1" do not. The
// attribute EMail in this spelling is not picked up, so the property stays empty.
TEST(CustomerFieldsReader, TextsAndScheduledPaymentsFromTheReply) {
  struct Case {
    const char* value;
    bool scheduled;
  } cases[] = {{"t", true}, {"TRUE", true}, {"True", true}, {"yes", false}, {"1", false}};
  for (const Case& c : cases) {
    auto f = makeObject<TCustomerFields>();
    f->Populate(
        std::string(
            R"(<Results><CustomerFields CustomerID="C1" EMail="wrong" ScheduledPayments=")") +
        c.value + "\"/></Results>");
    // Starts as the opposite of the expected value, so a getter that wrote nothing would fail the
    // row.
    bool scheduled = !c.scheduled;
    f->get_ScheduledPayments(&scheduled);
    EXPECT_EQ(scheduled, c.scheduled) << c.value;
    EXPECT_EQ(Get(*f, &ICustomerFields::get_CustomerID), "C1");
    EXPECT_EQ(Get(*f, &ICustomerFields::get_EMail), "");
  }
  // An empty reply resets both the stored texts and the scheduled flag, so both are set first.
  auto f = makeObject<TCustomerFields>();
  f->put_City("x");
  f->SetScheduledPayments(true);
  f->Populate("");
  bool scheduled = true;
  f->get_ScheduledPayments(&scheduled);
  EXPECT_FALSE(scheduled);
  EXPECT_EQ(Get(*f, &ICustomerFields::get_City), "");
}

// The amount goes from 20 to 12.5 with the reply. An empty reply leaves it there, but a
// well-formed reply without the attribute sets it to 0, so the two cases must not be merged.
TEST(TransFieldsReader, AmountTotalFromTheReplyAndTheEmptyReplyLeavesIt) {
  auto t = makeObject<TTransFields>();
  t->put_AmountTotal(20);
  t->setAmountTotal(R"(<Results AmountTotal="12.50"/>)");
  double total = 0;
  t->get_AmountTotal(&total);
  EXPECT_EQ(total, 12.5);
  t->setAmountTotal("");  // nothing is known about the amount: it stays
  t->get_AmountTotal(&total);
  EXPECT_EQ(total, 12.5);
  t->setAmountTotal(R"(<Results/>)");
  t->get_AmountTotal(&total);
  EXPECT_EQ(total, 0);
  // 3 differs from both the default 0 and the 9 in the broken reply, so reading 3 afterwards shows
  // that nothing was stored.
  t->put_AmountTotal(3);
  EXPECT_THROW(t->setAmountTotal("<Results AmountTotal=\"9\""), XmlFormatError);
  t->get_AmountTotal(&total);
  EXPECT_EQ(total, 3);
}

}  // namespace
}  // namespace paymentcontrol
