// The control Linkwell: construction, Clear, the members that do nothing (every
// out value set), the owner links after the control is gone, the operations
// without a command cycle, and the objects that send their own commands through
// the proxy.
#include "paymentcontrol/control/linkwell.h"

#include <gtest/gtest.h>

#include "paymentcontrol/control/multi_trans.h"
#include "paymentcontrol/control/test_helpers/control_doubles.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using testing_doubles::FakeProxy;

// A control with a recording proxy behind it, for the tests that look at what an object sends. The
// member order matters: members are built in declaration order and the proxy takes *lw, so the
// control has to exist first. The constructor installs the proxy through the public property, the
// same way a host would.
struct ControlWithProxy {
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<FakeProxy> proxy = makeObject<FakeProxy>(*lw);
  ControlWithProxy() { lw->put_Proxy(proxy.get()); }
};

// S_OK alone does not promise an object: MultiTrans succeeds and yields null, so a host has to
// test the pointer. The results and the fee results are two distinct objects of one class, and
// reading a property twice gives the same object, not a copy.
TEST(Linkwell, AFreshControlHandsOutItsObjectsAndANullMultiTrans) {
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<IMultiTrans> multi;
  ASSERT_EQ(lw->get_MultiTrans(&multi), S_OK);
  EXPECT_FALSE(multi);
  ComPtr<IResultsFields> results, fee;
  lw->get_ResultsFields(&results);
  lw->get_ResultsFeeFields(&fee);
  EXPECT_TRUE(results && fee);
  EXPECT_NE(results.get(), fee.get());
  ComPtr<IResultsFields> again;
  lw->get_ResultsFields(&again);
  EXPECT_EQ(again.get(), results.get());
  ComPtr<IUtilities> utilities;
  lw->get_Utilities(&utilities);
  // Starts at 0 so that the 60 can only come from the object. The same default goes out as
  // SignatureReduction when a signature is saved.
  int32_t reduction = 0;
  utilities->get_SignatureReduction(&reduction);
  EXPECT_EQ(reduction, 60);
  bool dialog = false;
  lw->get_showDialog(&dialog);
  EXPECT_TRUE(dialog);
  ComPtr<IProxy> proxy;
  lw->get_Proxy(&proxy);
  EXPECT_FALSE(proxy);  // no exchange installed in this binary
}

// Every out value is set, also by the members that do nothing, so a host never reads what it
// passed in as an answer.
TEST(Linkwell, MembersThatDoNothingStillSetEveryOutValue) {
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  // Each out value is loaded with the opposite of the expected answer before its call. Without
  // that, a member that wrote nothing would pass unnoticed.
  bool b = true;
  ASSERT_EQ(lw->LoadProfile("x", &b), S_OK);
  EXPECT_FALSE(b);
  b = true;
  // The setter accepts true and drops it: the getter still answers false, although b held true
  // before the call.
  lw->put_wasSwipeEncrypted(true);
  lw->get_wasSwipeEncrypted(&b);
  EXPECT_FALSE(b);
  b = true;
  lw->ReportTransactions(&b);
  EXPECT_FALSE(b);
  b = true;
  lw->ReportOpenBatch(&b);
  EXPECT_FALSE(b);
  std::string text = "x";
  lw->TransferData("a", "b", &text);
  EXPECT_EQ(text, "");
  text = "x";
  lw->TreatSwipe("a", &text);
  EXPECT_EQ(text, "");
  // GetFees treats its two amounts differently from the other out values here: it succeeds and
  // leaves them as the caller passed them. 1.25 and 2.5 come back unchanged, so they are no fee
  // worked out from the bill of 100, and a caller has to initialise both.
  double credit = 1.25, debit = 2.5;
  ASSERT_EQ(lw->GetFees("COM1", 100, &credit, &debit, ""), S_OK);
  EXPECT_EQ(credit, 1.25);
  EXPECT_EQ(debit, 2.5);
  // Made directly, because the control's own MultiTrans property yields null and gives no way to
  // reach these members.
  auto multi = makeObject<TMultiTrans>();
  std::string port = "x";
  double amount = 9;
  ASSERT_EQ(multi->GetTransParams(1, &port, &amount), S_OK);
  EXPECT_EQ(port, "");
  EXPECT_EQ(amount, 0);
  double fee = 9;
  multi->get_AmountCreditFee(&fee);
  EXPECT_EQ(fee, 0);
  ComPtr<IResultsFields> none;
  multi->GetResults("COM1", &none);
  EXPECT_FALSE(none);
}

// The control's own version is a text built into it, readable at any time.
TEST(Linkwell, ProxyVersionIsBuiltIn) {
  // No proxy is installed on this control, so the text cannot depend on one despite the property's
  // name.
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  std::string version;
  ASSERT_EQ(lw->get_ProxyVersion(&version), S_OK);
  EXPECT_EQ(version, "2.1 build 0.0 Secure Mode");
}

// State is planted on both sides of the line that Clear draws. Transaction fields, the result's
// status and type, the customer reference and the dialog flag go back to their defaults; the
// reported LWVersion, the port, the encrypted-swipe setting and the security flags stay.
TEST(Linkwell, ClearResetsTheFieldsButKeepsConfigurationAndSecurityFlags) {
  ControlWithProxy c;
  // Moved away from its default of true, so that reading true after Clear proves a reset and not
  // an untouched flag.
  c.lw->put_showDialog(false);
  c.lw->Trans().put_Cashier("Ann");
  // One reply fills both kinds of result field: TransactionType is emptied by Clear, while
  // LWVersion survives it.
  c.lw->Results().Populate(
      R"(<Results ResultStatus="true" TransactionType="CreditSale" LWVersion="1"/>)");
  c.lw->Communication().put_LWPort(9100);
  c.lw->Config().SetEncryptedSwipe(true);
  c.lw->CustomerObject().put_CustomerRef("C100");
  ComPtr<ISecurityFields> security;
  // Fetched before Clear and read again after it, so the flag is checked on the object a host may
  // already be holding.
  c.lw->CustomerObject().get_SecurityFields(&security);
  security->put_PreventAddAccount(true);
  ASSERT_EQ(c.lw->Clear(), S_OK);
  bool dialog = false, approved = true, prevent = false;
  c.lw->get_showDialog(&dialog);
  c.lw->get_IsApproved(&approved);
  security->get_PreventAddAccount(&prevent);
  EXPECT_TRUE(dialog);
  EXPECT_FALSE(approved);
  EXPECT_TRUE(prevent);
  std::string cashier, type, version;
  c.lw->Trans().get_Cashier(&cashier);
  c.lw->Results().get_TransactionType(&type);
  c.lw->Results().get_LWVersion(&version);
  EXPECT_EQ(cashier, "");
  EXPECT_EQ(type, "");
  EXPECT_EQ(version, "1");
  EXPECT_EQ(c.lw->CustomerObject().CustomerRef(), "");
  int32_t port = 0;
  c.lw->Communication().get_LWPort(&port);
  EXPECT_EQ(port, 9100);
  EXPECT_TRUE(c.lw->Config().EncryptedSwipe());
}

// A host that set CustomerFields to Nothing: Clear cannot clear the customer, and says so; the
// stored-payment references are empty all the same, so the next sale carries none of them.
TEST(Linkwell, AFailedClearOfTheCustomerIsReportedAndTheStoredPaymentIsGone) {
  ControlWithProxy c;
  ComPtr<ICustomer> customer;
  c.lw->get_Customer(&customer);
  customer->put_CustomerRef("C100");
  customer->put_PaymentID("P7");
  // Takes away the object that Clear needs for the customer's fields, which makes that one step
  // fail while the others can still run.
  customer->put_CustomerFields(nullptr);
  c.lw->Trans().put_Cashier("Ann");
  ComPtr<IDispatch> host;
  // The call goes in through IDispatch, as from a late-bound host. The failure then arrives as
  // DISP_E_EXCEPTION, with its text in the ExcepInfo instead of in the result.
  c.lw->QueryInterface(IDispatch::iid, host.putVoid());
  platform::com::Variant result;
  platform::com::ExcepInfo info;
  std::vector<platform::com::Variant> none;
  EXPECT_EQ(host->Invoke(272, DISPATCH_METHOD, none, &result, &info, nullptr), DISP_E_EXCEPTION);
  EXPECT_NE(info.description.find("customer fields"), std::string::npos) << info.description;
  // Clear does not stop at the failing step: both references are gone although the call reported
  // an error. Stopping early would let C100 and P7 go out with the next sale.
  EXPECT_EQ(c.lw->CustomerObject().CustomerRef(), "");
  EXPECT_EQ(c.lw->CustomerObject().PaymentID(), "");
  // Everything else was cleared too.
  std::string cashier = "x";
  c.lw->Trans().get_Cashier(&cashier);
  EXPECT_EQ(cashier, "");
  bool dialog = false;
  c.lw->get_showDialog(&dialog);
  EXPECT_TRUE(dialog);
}

// The owner link counts no reference, so dropping the control destroys it; an object that
// outlives its control fails cleanly.
TEST(Linkwell, DroppingTheControlDestroysItAndHeldObjectsFailCleanly) {
  ComPtr<ICustomer> customer;
  ComPtr<IReportsFields> reports;
  ComPtr<IResultsFields> results;
  // The count covers the whole process, so it is compared with this starting value and not with
  // zero.
  long before = platform::com::moduleCount();
  {
    // lw is the only counted reference to the control and ends with this block. If one of the
    // three objects held a counted reference back, the control would stay alive and the count
    // below would be higher than 3 held + 2 customer fields + 1 receipt = 6.
    ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
    lw->get_Customer(&customer);
    lw->get_ReportsFields(&reports);
    lw->get_ResultsFields(&results);
  }
  // The control is gone; only the three held objects remain, with what they own
  // (the customer its two field objects, the results its receipt).
  EXPECT_EQ(platform::com::moduleCount(), before + 6);
  bool ok = true;
  EXPECT_EQ(customer->DeleteCustomer("C1", &ok), DISP_E_EXCEPTION);
  EXPECT_FALSE(ok);
  // Read straight after the failed call, since a later failure can replace the error information.
  std::optional<platform::com::ErrorInfo> info = GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("has been released"), std::string::npos) << info->description;
  // Even setting a date needs the living control, so a property of the reports object can fail
  // just as a command does.
  EXPECT_EQ(reports->put_DateTimeStart("2026-01-01"), DISP_E_EXCEPTION);
  ok = true;
  EXPECT_EQ(reports->GetReport(&ok), DISP_E_EXCEPTION);
  EXPECT_FALSE(ok);
  // Parsing a reply into the results needs no owner, so this object stays usable after its
  // control.
  EXPECT_EQ(results->populate(R"(<Results ResultStatus="true"/>)"), S_OK);
  bool status = false;
  results->get_ResultStatus(&status);
  EXPECT_TRUE(status);
  customer.reset();
  reports.reset();
  results.reset();
  EXPECT_EQ(platform::com::moduleCount(), before);
}

// A missing link is an ordinary outcome and not a COM error: CreditSale returns S_OK, gives false
// and puts the reason in the result object. Setup hands its parameters back unchanged, the version
// reads empty and LoadSetup gives false.
TEST(Linkwell, WithoutACommandCycleOperationsReportThatTheServerCannotBeReached) {
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  bool ok = true;
  ASSERT_EQ(lw->CreditSale(&ok), S_OK);
  EXPECT_FALSE(ok);
  EXPECT_EQ(lw->Results().Message(), kNoServerLink);
  std::string setup;
  lw->Setup("<Document/>", &setup);
  EXPECT_EQ(setup, "<Document/>");
  std::string version = "x";
  lw->get_Version(&version);
  EXPECT_EQ(version, "");
  ok = true;
  lw->LoadSetup("<Document/>", &ok);
  EXPECT_FALSE(ok);
}

TEST(Linkwell, OperationsRunThroughTheInstalledCommandCycle) {
  // Declared before the control so that it is destroyed after it; the cycle writes into this
  // vector by reference.
  std::vector<std::string> log;
  SetLinkwellParts({.makeCommandCycle = [&](TLinkwell&) {
    return std::make_unique<testing_doubles::RecordingCycle>(log);
  }});
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  // The parts are global, so they are emptied again as soon as the control exists. This control
  // keeps its cycle, while controls made by later tests get none.
  SetLinkwellParts({});
  bool ok = false;
  lw->GenericVoid(&ok);
  EXPECT_TRUE(ok);
  // The text does not travel as an argument of the command: it is stored in the transaction
  // fields, where the cycle can pick it up.
  lw->DisplayText("Hello", &ok);
  std::string text;
  lw->Trans().get_Text(&text);
  EXPECT_EQ(text, "Hello");
  lw->ResetPinpad();
  std::string version;
  lw->get_Version(&version);
  EXPECT_EQ(version, "9.9.9.9");
  // The recorded names are those of the commands, which may differ from the members: GenericVoid
  // runs "Void" and get_Version shows up as "LWVersion".
  EXPECT_EQ(log, (std::vector<std::string>{"Void", "DisplayText", "ResetPinpad", "LWVersion"}));
}

// Health-care amounts are cleared after each command and references after card and ACH
// operations, so nothing of one sale reaches the next.
TEST(Linkwell, ClearAfterCommandLeavesNoSensitiveDataOrHealthCareAmounts) {
  // The two flags vary independently because account data and stored references follow different
  // rules. GiftRedeem drops the card number but keeps C1; CloseBatch keeps both, and yet its
  // health-care amount still goes from 20 to 0.
  struct Case {
    const char* operation;
    bool accountCleared;
    bool referencesCleared;
  } cases[] = {{"CreditSale", true, true},
               {"GiftRedeem", true, false},
               {"Void", true, false},
               {"CreditSaveCard", true, true},  // it carries the card data too
               {"CloseBatch", false, false}};
  for (const Case& c : cases) {
    // A new control for each row, so that nothing cleared by one operation can make the next row
    // pass.
    ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
    lw->Trans().put_AccountData("4111111111111111");
    lw->CustomerObject().put_CustomerRef("C1");
    lw->FSA().put_HealthCareAmount(20);
    lw->ClearAfterCommand(c.operation);
    std::string account;
    lw->Trans().get_AccountData(&account);
    double health = 1;
    lw->FSA().get_HealthCareAmount(&health);
    EXPECT_EQ(account.empty(), c.accountCleared) << c.operation;
    EXPECT_EQ(lw->CustomerObject().CustomerRef().empty(), c.referencesCleared) << c.operation;
    EXPECT_EQ(health, 0) << c.operation;
  }
}

TEST(Linkwell, ReadReplyFillsEveryResultObjectInTheCyclesOrder) {
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  // A value for the reply to overwrite: the root's AmountTotal turns 50 into 12.5. The close-batch
  // count comes from the root as well, while the customer and form values come from child
  // elements.
  lw->Trans().put_AmountTotal(50);
  lw->ReadReply(
      "CloseBatch",
      R"(<Results ResultStatus="true" ResultMessage="OK" CreditCount="3" AmountTotal="12.5">)"
      R"(<CustomerFields CustomerID="C7"/><FormFields Result="2"/></Results>)");
  int32_t count = 0, result = 0;
  lw->CloseBatchTotals().get_CreditCount(&count);
  lw->Form().get_Result(&result);
  double total = 0;
  lw->Trans().get_AmountTotal(&total);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(total, 12.5);
  EXPECT_TRUE(lw->Results().Status());
  EXPECT_EQ(lw->Results().Message(), "OK");
  std::string id;
  lw->CustomerObject().OwnCustomerFields()->get_CustomerID(&id);
  EXPECT_EQ(id, "C7");
  // Other operations leave the close-batch totals alone; ResetPinpad leaves the amount.
  lw->ReadReply("ResetPinpad", R"(<Results CreditCount="9" AmountTotal="1"/>)");
  // The second reply offers a count of 9 and an amount of 1. Both are ignored for ResetPinpad, so
  // 3 and 12.5 from the first reply remain.
  lw->CloseBatchTotals().get_CreditCount(&count);
  lw->Trans().get_AmountTotal(&total);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(total, 12.5);
}

// An unreadable attribute or a reader out of reach does not turn an approval into a failure:
// the payment was made, and what could not be read is noted.
TEST(Linkwell, ReadReplyKeepsTheApprovalAndNotesWhatItCouldNotRead) {
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  // Puts the customer reader out of reach; the form value "x" below adds a second, independent
  // reading problem to the same approval.
  lw->CustomerObject().put_CustomerFields(nullptr);
  lw->ReadReply(
      "CreditSale",
      R"(<Results ResultStatus="true" ResultMessage="APPROVED"><FormFields Result="x"/></Results>)");
  EXPECT_TRUE(lw->Results().Status());
  const std::string& message = lw->Results().Message();
  // rfind with position 0 matches only at the start, so this checks a prefix. The reply's own
  // message stays in front and the notes follow it.
  EXPECT_EQ(message.rfind("APPROVED (CustomerFields not read: ", 0), 0u) << message;
  EXPECT_NE(message.find("(FormFields Result \"x\" is not a number)"), std::string::npos)
      << message;
  // A reply that is not well-formed is refused whole.
  lw->Trans().put_AmountTotal(7);
  // Written out as a try block because the text matters as well as the throw: a host has to be
  // able to tell an unknown outcome from a decline.
  try {
    lw->ReadReply("CreditSale", "<Results ResultStatus=\"false\"");
    ADD_FAILURE() << "a reply cut short was read";
  } catch (const ControlError& e) {
    EXPECT_STREQ(e.what(), kReplyNotADocument);  // the outcome is unknown, not declined
  }
  // The cut-off reply said false, yet the earlier approval and the amount of 7 stand: a reply is
  // parsed as a whole before anything is stored.
  EXPECT_TRUE(lw->Results().Status());
  double total = 0;
  lw->Trans().get_AmountTotal(&total);
  EXPECT_EQ(total, 7);
}

TEST(Linkwell, LoadSetupAndLoadDevicesGoThroughTheCurrentProxy) {
  ControlWithProxy c;
  bool ok = false;
  c.lw->LoadSetup("<Document><Params/></Document>", &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(c.proxy->Setup(), "<Document><Params/></Document>");
  ComPtr<IProxy> current;
  c.lw->get_Proxy(&current);
  // The cast compares both sides as IProxy pointers, because an interface pointer can differ in
  // address from the object that implements it.
  EXPECT_EQ(current.get(), static_cast<IProxy*>(c.proxy.get()));
}

TEST(CustomerCommands, DeletePaymentSendsTheReferencesAndReadsThemBack) {
  ControlWithProxy c;
  // Card data left from earlier input, planted to show that a customer command clears it too.
  c.lw->Trans().put_AccountData("4111111111111111");
  c.proxy->replies = {R"(<Results ResultStatus="true" ScheduledPayments="T"/>)"};
  ComPtr<ICustomer> customer;
  c.lw->get_Customer(&customer);
  bool ok = false;
  ASSERT_EQ(customer->DeletePayment("C100", "P7", &ok), S_OK);
  EXPECT_TRUE(ok);
  // The arguments of DeletePayment reach the server as attributes of TransFields. The request also
  // carries CustomerFields but leaves the health-care section out.
  ASSERT_EQ(c.proxy->commands, std::vector<std::string>{"DeletePayment"});
  pugi::xml_node trans = c.proxy->Request().child("TransFields");
  EXPECT_EQ(std::string(trans.attribute("CustomerRef").value()), "C100");
  EXPECT_EQ(std::string(trans.attribute("PaymentID").value()), "P7");
  EXPECT_TRUE(c.proxy->Request().child("CustomerFields"));
  EXPECT_FALSE(c.proxy->Request().child("FSATransFields"));
  // The reply had no references: both are empty now; ScheduledPayments came
  // from the root.
  std::string ref = "x", payment = "x";
  customer->get_CustomerRef(&ref);
  customer->get_PaymentID(&payment);
  EXPECT_EQ(ref, "");
  EXPECT_EQ(payment, "");
  bool scheduled = false;
  ComPtr<ICustomerFields> fields;
  customer->get_CustomerFields(&fields);
  fields->get_ScheduledPayments(&scheduled);
  EXPECT_TRUE(scheduled);
  // The card data of a customer command do not stay behind it.
  std::string account = "x";
  c.lw->Trans().get_AccountData(&account);
  EXPECT_EQ(account, "");
}

// The return value says only that the call was made; the outcome is in ok and the result object. A
// readable reply replaces the reference even when it declines, so C1 becomes C9, and the empty
// reply leaves no reference at all.
TEST(CustomerCommands, StatusFromTheReplyAndFailuresInTheResultObject) {
  struct Case {
    std::string reply;
    bool ok;
    std::string ref;
    std::string message;
  } cases[] = {
      {R"(<Results ResultStatus="true" CustomerRef="C9"/>)", true, "C9", ""},
      {R"(<Results ResultStatus="false" CustomerRef="C9" ResultMessage="No"/>)", false, "C9", "No"},
      {"", false, "", ""},
  };
  for (const Case& k : cases) {
    ControlWithProxy c;
    c.proxy->replies = {k.reply};
    ComPtr<ICustomer> customer;
    c.lw->get_Customer(&customer);
    // Starts as the opposite of the expected answer, so each row proves that the call wrote it.
    bool ok = !k.ok;
    ASSERT_EQ(customer->AddCreditPayment("C1", &ok), S_OK);
    EXPECT_EQ(ok, k.ok) << k.reply;
    std::string ref;
    customer->get_CustomerRef(&ref);
    EXPECT_EQ(ref, k.ref) << k.reply;
    EXPECT_EQ(c.lw->Results().Message(), k.message) << k.reply;
  }
  ControlWithProxy c;
  // Unlike the empty reply, a reply cut short is not read: the reference keeps the C1 that was
  // sent, and the result object carries a message.
  c.proxy->replies = {"<Results ResultStatus=\"true\""};
  ComPtr<ICustomer> customer;
  c.lw->get_Customer(&customer);
  bool ok = true;
  ASSERT_EQ(customer->UpdateCustomer("C1", &ok), S_OK);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(c.lw->Results().Message().empty());
  std::string ref;
  customer->get_CustomerRef(&ref);
  EXPECT_EQ(ref, "C1");
}

TEST(CustomerCommands, PlaceholdersSendNothing) {
  ControlWithProxy c;
  ComPtr<ICustomer> customer;
  c.lw->get_Customer(&customer);
  ComPtr<ICustomerFields> fields;
  customer->GetCustomerFields("123", &fields);
  EXPECT_FALSE(fields);
  bool b = true;
  customer->TestAccount(true, &b);
  EXPECT_FALSE(b);
  b = true;
  customer->PreAuth("4111", "1225", "1 Main", "12345", "123", &b);
  EXPECT_FALSE(b);
  std::string text = "x";
  customer->Report("a", "b", "c", "d", &text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(c.proxy->commands.empty());
  // A host's own Customer object has no fields, and its commands fail back to
  // the host.
  auto own = makeObject<TCustomer>();
  // This object was made outside a control, so it has no owner link to send through. Its property
  // reads null quietly, while its commands raise an error because there is no result object to
  // report in.
  customer = own;
  customer->get_CustomerFields(&fields);
  EXPECT_FALSE(fields);
  EXPECT_EQ(customer->Clear(), DISP_E_EXCEPTION);
  EXPECT_EQ(customer->SchedulePayments("C1", &b), DISP_E_EXCEPTION);
}

TEST(ReportCommands, GetReportFillsReportDataAndDeprecatedMembersSendNothing) {
  ControlWithProxy c;
  ComPtr<IReportsFields> reports;
  c.lw->get_ReportsFields(&reports);
  reports->put_DateTimeStart("2026-01-01");
  // Removes the start date set just before, so the request that follows goes out with an empty
  // FromDate.
  reports->Clear();
  c.proxy->replies = {R"(<ReportsFields ResultStatus="true" ReportData="r1"/>)"};
  bool ok = false;
  ASSERT_EQ(reports->GetReport(&ok), S_OK);
  EXPECT_TRUE(ok);
  std::string data;
  reports->get_ReportData(&data);
  EXPECT_EQ(data, "r1");
  EXPECT_EQ(std::string(c.proxy->Request().child("TransFields").attribute("FromDate").value()), "");
  EXPECT_EQ(c.proxy->commands, std::vector<std::string>{"GetReport"});
  // Set to success first, so that the false status and the text below must come from the
  // deprecated member. The command count stays at 1, which shows that it sent nothing.
  c.lw->Results().SetStatus(true, "");
  reports->ReportOpenBatch();
  EXPECT_FALSE(c.lw->Results().Status());
  EXPECT_EQ(c.lw->Results().Message(), "Function Deprecated");
  EXPECT_EQ(c.proxy->commands.size(), 1u);
  ok = true;
  reports->ReportTransactionsToFile(&ok);  // no reply left: the empty reply
  EXPECT_FALSE(ok);
  EXPECT_EQ(c.lw->Results().Message(), "");
}

TEST(UtilityCommands, InputsGoThroughTheTransactionFieldsAndHashReturnsTheMessage) {
  ControlWithProxy c;
  ComPtr<IUtilities> utilities;
  c.lw->get_Utilities(&utilities);
  // Replies are used up in order: the first answers the signature command, the second answers
  // Hash. The second has no status, and Hash still returns its message.
  c.proxy->replies = {R"(<Results ResultStatus="true" Signature="S"/>)",
                      R"(<Results ResultMessage="abc123"/>)"};
  bool ok = false;
  ASSERT_EQ(utilities->SaveSignatureAsBMP("sigdata", "C:\\s.bmp", &ok), S_OK);
  EXPECT_TRUE(ok);
  pugi::xml_node trans = c.proxy->Request().child("TransFields");
  // The utility has no request section of its own. Its default reduction, the file name and the
  // signature data travel as SignatureReduction, FileName and Text of the transaction fields.
  EXPECT_EQ(std::string(trans.attribute("SignatureReduction").value()), "60");
  EXPECT_EQ(std::string(trans.attribute("FileName").value()), "C:\\s.bmp");
  EXPECT_EQ(std::string(trans.attribute("Text").value()), "sigdata");
  bool accepted = false;
  utilities->get_signatureAccepted(&accepted);
  EXPECT_TRUE(accepted);
  std::string hash;
  utilities->Hash(&hash);
  EXPECT_EQ(hash, "abc123");
  EXPECT_EQ(c.proxy->commands, (std::vector<std::string>{"SaveSignatureAsBmp", "Hash"}));
  ok = true;
  utilities->SaveSignatureAsPCL("s", "f", &ok);
  EXPECT_FALSE(ok);
}

TEST(CertificateCommands, RegisterSendsAFreshSetupDocumentWithoutTransactionData) {
  ControlWithProxy c;
  c.lw->Trans().put_Cashier("Ann");
  // Leaves a filled sale request in the proxy, so that building on it instead of starting afresh
  // would show up in what Register sends.
  c.proxy->TransFieldsToXml("CreditSale");
  c.proxy->replies = {R"(<Results ResultStatus="true"/>)"};
  ComPtr<ICertificateFields> certificates;
  c.lw->get_CertificateFields(&certificates);
  bool ok = false;
  ASSERT_EQ(certificates->Register(&ok), S_OK);
  EXPECT_TRUE(ok);
  // The whole document is compared, not just the command, so a leftover Cashier or any other
  // section would fail here.
  EXPECT_EQ(c.proxy->requests.back(), "<Document Command=\"Register\"/>");
  // The setter drops its value, so the flag reads false even after being set to true.
  certificates->put_CertificateInMemory(true);
  bool flag = true;
  certificates->get_CertificateInMemory(&flag);
  EXPECT_FALSE(flag);
}

}  // namespace
}  // namespace paymentcontrol
