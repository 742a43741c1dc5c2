/*
 * Turns each call that changes stored customers or payments into one request and one reply. Such a
 * member first stores its reference arguments, then hands the command name to Command, which runs
 * RunCustomerCommand under Guard; that builds the request through the proxy, sends it and spreads
 * the reply over the results object, the two references and the customer fields. The references
 * are shared state: an argument goes in before the send and the reply's value replaces it
 * afterwards. Other members send nothing and give a fixed answer.
 */
#include "paymentcontrol/objects/customer.h"

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/proxy_calls.h"
#include "paymentcontrol/objects/results_fields.h"
#include "paymentcontrol/objects/trans_fields.h"

namespace paymentcontrol {
namespace {

constexpr const char* kCustomerProgId = "Veltrix32.Customer";

}  // namespace

// FLinkwell is declared before the two field objects and so is initialised first. Both objects
// must be given FLinkwell and not link, which has been moved from by then; moving FLinkwell below
// them in the class would hand them an unset link.
TCustomer::TCustomer(OwnerLinkRef link)
    : FLinkwell(std::move(link)),
      FCustomerFields(platform::com::makeObject<TCustomerFields>(FLinkwell)),
      FSecurityFields(platform::com::makeObject<TSecurityFields>(FLinkwell)) {}

// The interface pointer may be a host's object or null, since put_CustomerFields takes either, so
// the check is made at each use. RunCustomerCommand needs the concrete type to call setFields.
ComPtr<TCustomerFields> TCustomer::OwnCustomerFields() const {
  ComPtr<TCustomerFields> fields = ImplOf<TCustomerFields>(FCustomerFields);
  if (!fields)
    throw ControlError(
        "The Customer object's CustomerFields is not one of the "
        "control's own objects");
  return fields;
}

ComPtr<TSecurityFields> TCustomer::OwnSecurityFields() const {
  ComPtr<TSecurityFields> fields = ImplOf<TSecurityFields>(FSecurityFields);
  if (!fields)
    throw ControlError(
        "The Customer object's SecurityFields is not one of the "
        "control's own objects");
  return fields;
}

// Gives the status held by the results object, not a value of its own. A failure while the request
// is built, sent or read back is caught here and written into that object, so the host finds the
// reason there and the call itself still completes.
bool TCustomer::RunCustomerCommand(const char* command) {
  // Fetched outside the try because the handler below writes the failure into it. If it cannot be
  // had, there is nowhere to record an error, so the exception goes on to Guard and Result stays
  // false.
  ComPtr<TResultsFields> results = ResultsOf(FLinkwell);
  try {
    ComPtr<IProxy> proxy = ProxyOf(FLinkwell);
    // Both parts of the request must be written before SendCommand. CheckCall turns a failed
    // HRESULT into an exception, so a request that was only half built is not sent.
    CheckCall(proxy->TransFieldsToXml(command));
    CheckCall(proxy->CustomerFieldsToXml());
    const std::string reply = SendCommand(*proxy, command, false);
    // The results take the reply first; the steps after it may still throw. In that case SetStatus
    // in the handler overrides the status that the reply had set.
    results->Populate(reply);
    pugi::xml_document doc;
    LoadXml(doc, reply);
    pugi::xml_node root = doc.document_element();
    // A reply without the attribute empties the reference instead of keeping the argument. After
    // UpdateCustomer("C1"), a reply with no CustomerRef leaves CustomerRef empty, and one with
    // CustomerRef="C2" leaves "C2".
    FCustomerRef = GetAttributeDef(root, "CustomerRef", "");
    FPaymentID = GetAttributeDef(root, "PaymentID", "");
    OwnCustomerFields()->setFields(root);
  } catch (...) {
    results->SetStatus(false, CurrentErrorMessage());
  }
  // The card or account data of the request go with it.
  try {
    // Runs after success and failure alike. It has a try of its own so that an error here cannot
    // replace the outcome already stored in the results.
    SiblingOf<TTransFields>(FLinkwell, &ILinkwell::get_TransFields, "TransFields")
        ->ClearSensitiveFields();
  } catch (...) {
  }
  return results->Status();
}

HRESULT TCustomer::Command(const char* command, bool* Result) {
  // Checked before anything is sent, so a command whose outcome could not be returned does not
  // reach the server. The calling member has stored its references by this time.
  if (!Result) return E_POINTER;
  *Result = false;
  // Result was set to false beforehand and is assigned only when RunCustomerCommand returns, so an
  // exception leaves it false. A refused command is an ordinary return with false, not a failed
  // HRESULT.
  return Guard(kCustomerProgId, ICustomer::iid, [&] { *Result = RunCustomerCommand(command); });
}

// The reference is stored before Command because Command takes only the command's name. The
// members with a single argument leave PaymentID as it was: a "P7" from an earlier reply is still
// held while the request is built, until the new reply replaces it.
HRESULT TCustomer::AddCreditPayment(const std::string& CustRef, bool* Result) {
  FCustomerRef = CustRef;
  return Command("AddCreditPayment", Result);
}
HRESULT TCustomer::UpdateCustomer(const std::string& CustRef, bool* Result) {
  FCustomerRef = CustRef;
  return Command("UpdateCustomer", Result);
}
HRESULT TCustomer::UpdatePayments(const std::string& CustRef, bool* Result) {
  FCustomerRef = CustRef;
  return Command("UpdatePayments", Result);
}
HRESULT TCustomer::DeleteCustomer(const std::string& CustRef, bool* Result) {
  FCustomerRef = CustRef;
  return Command("DeleteCustomer", Result);
}
HRESULT TCustomer::AddCheckPayment(const std::string& CustRef, bool* Result) {
  FCustomerRef = CustRef;
  return Command("AddCheckPayment", Result);
}
HRESULT TCustomer::SchedulePayments(const std::string& CustRef, bool* Result) {
  FCustomerRef = CustRef;
  return Command("SchedulePayments", Result);
}
// Sets both references, since the command concerns one payment of one customer; a PaymentID left
// from an earlier reply is overwritten before the request is built.
HRESULT TCustomer::DeletePayment(const std::string& CustRef, const std::string& PaymentID,
                                 bool* Result) {
  FCustomerRef = CustRef;
  FPaymentID = PaymentID;
  return Command("DeletePayment", Result);
}
HRESULT TCustomer::UpdateExpirationDate(const std::string& CustRef, const std::string& PaymentID,
                                        bool* Result) {
  FCustomerRef = CustRef;
  FPaymentID = PaymentID;
  return Command("UpdateExpirationDate", Result);
}

// The members from here to GetCustomerFields contact no server and ignore their arguments. Their
// empty text, false or null object therefore says nothing about a customer, a batch or an account.
HRESULT TCustomer::SetConnectionParams(const std::string&, const std::string&, const std::string&,
                                       const std::string&) {
  return S_OK;
}
HRESULT TCustomer::AddCustomer(std::string* Result) { return SetOut(Result, std::string()); }
HRESULT TCustomer::RunTransaction(const std::string&, std::string* Result) {
  return SetOut(Result, std::string());
}
HRESULT TCustomer::CloseBatch(int32_t, bool* Result) { return SetOut(Result, false); }
HRESULT TCustomer::GetBatchStatus(std::string* Result) { return SetOut(Result, std::string()); }
HRESULT TCustomer::populateCloseBatchFields(ILinkwell*, bool* Result) {
  return SetOut(Result, false);
}
HRESULT TCustomer::Validate(bool* Result) { return SetOut(Result, false); }
HRESULT TCustomer::TestAccount(bool, bool* Result) { return SetOut(Result, false); }
HRESULT TCustomer::SetParams(IUnknown*) { return S_OK; }
HRESULT TCustomer::get_redirected(bool* Value) { return SetOut(Value, false); }
HRESULT TCustomer::put_redirected(bool) { return S_OK; }
HRESULT TCustomer::PreAuth(const std::string&, const std::string&, const std::string&,
                           const std::string&, const std::string&, bool* Result) {
  return SetOut(Result, false);
}
HRESULT TCustomer::AccountActive(ILinkwell*, bool* Result) { return SetOut(Result, false); }
HRESULT TCustomer::Report(const std::string&, const std::string&, const std::string&,
                          const std::string&, std::string* Result) {
  return SetOut(Result, std::string());
}
HRESULT TCustomer::reportCustom(bool, bool* Result) { return SetOut(Result, false); }
HRESULT TCustomer::GetCustomerFields(const std::string&, ComPtr<ICustomerFields>* Result) {
  return SetOut(Result, ComPtr<ICustomerFields>());
}

HRESULT TCustomer::Clear() {
  return Guard(kCustomerProgId, ICustomer::iid, [&] {
    // The stored-payment references go first, whatever fails after: the next sale must not
    // charge the previous customer's stored payment.
    FCustomerRef.clear();
    FPaymentID.clear();
    // Null for an object made with the default constructor or after a host has put null. The
    // references are already empty when this throws. The security fields are not touched by Clear.
    if (!FCustomerFields) throw ControlError("This Customer object has no customer fields");
    CheckCall(FCustomerFields->Clear());
  });
}

HRESULT TCustomer::get_CustomerFields(ComPtr<ICustomerFields>* Value) {
  return SetOut(Value, FCustomerFields);
}
// Any implementation is accepted, and null too; a foreign object shows up only later, when
// OwnCustomerFields is called.
HRESULT TCustomer::put_CustomerFields(ICustomerFields* Value) {
  FCustomerFields = ComPtr<ICustomerFields>(Value);
  return S_OK;
}
HRESULT TCustomer::get_SecurityFields(ComPtr<ISecurityFields>* Value) {
  return SetOut(Value, FSecurityFields);
}
HRESULT TCustomer::put_SecurityFields(ISecurityFields* Value) {
  FSecurityFields = ComPtr<ISecurityFields>(Value);
  return S_OK;
}

const platform::com::DispatchTable<ICustomer>& CustomerDispatchTable() {
  using namespace platform::com;
  using I = ICustomer;
  // Built once, on the first call, and shared by all instances. Hosts may bind by number as well
  // as by name, so an existing id must keep its member; the order of the entries is free, as 207
  // before 206 shows. Each parameter list follows the C++ signature, with retVal standing for the
  // final output pointer.
  static const DispatchTable<I> table{
      method("AddCreditPayment", 201, &I::AddCreditPayment, {in("CustRef"), retVal()}),
      method("SetConnectionParams", 202, &I::SetConnectionParams,
             {in("SourceKey"), in("PIN"), in("GiftServer"), in("GiftServerPassword")}),
      VLX_PROPERTY_ENTRIES(I, CustomerRef, 203),
      VLX_PROPERTY_ENTRIES(I, PaymentID, 204),
      method("AddCustomer", 205, &I::AddCustomer, {retVal()}),
      method("RunTransaction", 207, &I::RunTransaction, {in("Param1"), retVal()}),
      method("UpdateCustomer", 206, &I::UpdateCustomer, {in("CustRef"), retVal()}),
      method("UpdatePayments", 208, &I::UpdatePayments, {in("CustRef"), retVal()}),
      method("CloseBatch", 209, &I::CloseBatch, {in("BatchID"), retVal()}),
      method("GetBatchStatus", 210, &I::GetBatchStatus, {retVal()}),
      method("populateCloseBatchFields", 211, &I::populateCloseBatchFields,
             {in("Param1"), retVal()}),
      method("Clear", 212, &I::Clear, {}),
      method("Validate", 213, &I::Validate, {retVal()}),
      method("DeleteCustomer", 214, &I::DeleteCustomer, {in("CustRef"), retVal()}),
      VLX_PROPERTY_ENTRIES(I, LastError, 215),
      VLX_PROPERTY_ENTRIES(I, CustomerFields, 217),
      method("GetCustomerFields", 219, &I::GetCustomerFields, {in("CustRef"), retVal()}),
      method("TestAccount", 218, &I::TestAccount, {in("Silent"), retVal()}),
      method("SetParams", 221, &I::SetParams, {in("doc")}),
      method("AddCheckPayment", 222, &I::AddCheckPayment, {in("CustRef"), retVal()}),
      method("DeletePayment", 223, &I::DeletePayment, {in("CustRef"), in("PaymentID"), retVal()}),
      method("UpdateExpirationDate", 224, &I::UpdateExpirationDate,
             {in("CustRef"), in("PaymentID"), retVal()}),
      VLX_PROPERTY_ENTRIES(I, redirected, 216),
      VLX_PROPERTY_ENTRIES(I, SecurityFields, 220),
      method("PreAuth", 225, &I::PreAuth,
             {in("Acct"), in("ExpDate"), in("Address"), in("Zip"), in("CVV"), retVal()}),
      method("AccountActive", 226, &I::AccountActive, {in("Param1"), retVal()}),
      method("Report", 227, &I::Report,
             {in("StartDate"), in("EndDate"), in("ReportName"), in("OutputFormat"), retVal()}),
      method("SchedulePayments", 228, &I::SchedulePayments, {in("CustRef"), retVal()}),
      method("reportCustom", 229, &I::reportCustom, {in("isCurrentBatch"), retVal()}),
  };
  return table;
}

}  // namespace paymentcontrol
