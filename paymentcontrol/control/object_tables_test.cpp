// The control's objects as a host binds them late: each interface's members by name and DISPID,
// every stored property written and read back through its own DISPID, every filtered writer of
// the transaction fields and every entry of their Validate, and every reply attribute of the
// results object with what Clear leaves of it. The tables below are the interfaces' own, not
// the code's: a cap, a DISPID or an attribute that drifts fails here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "paymentcontrol/control/linkwell.h"
#include "paymentcontrol/control/multi_trans.h"
#include "paymentcontrol/control/test_helpers/control_doubles.h"
#include "platform/text.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using platform::com::Variant;

// How a member is tried: a stored text, whole number, amount or truth value is written and read
// back through its DISPID; anything else (a method, a property with a reader of its own) has its
// name and DISPID checked only.
enum class Kind { Text, Int, Double, Bool, Other };

// One row of a table. The name is used for the lookup test, while the value tests invoke by id
// directly, so a wrong name and a wrong binding fail in different places.
struct Member {
  const char* name;
  DISPID id;
  Kind kind;
};

// The object text is also the key into Objects::byName, so a table added here needs an entry of
// the same spelling there.
struct ObjectTable {
  const char* object;
  std::vector<Member> members;
};

// One-letter aliases that keep each row on one line; ReplyAttributes further down uses them too.
constexpr Kind T = Kind::Text, I = Kind::Int, D = Kind::Double, B = Kind::Bool, O = Kind::Other;

// The tests walk these rows and not the objects, so a member added to an interface goes unnoticed
// until it gets a row here. Rows need no sorting: AmountFee, 207, stands after 220. The table is
// built once and handed out by reference, which lets tests keep pointers to its rows.
const std::vector<ObjectTable>& Tables() {
  static const std::vector<ObjectTable> tables{
      {"TransFields",
       {{"AccountData", 201, T},
        {"AmountTotal", 202, D},
        {"Cashier", 203, T},
        {"ApprovalNumber", 204, T},
        {"TransactionReference", 205, T},
        {"AccountExpirationDate", 206, T},
        {"BillingStreetAddress", 208, T},
        {"BillingZip", 209, T},
        {"CVVNumber", 210, T},
        {"Level2CustomerCode", 211, T},
        {"Level2OrderNumber", 212, T},
        {"Level2Tax", 213, D},
        {"AmountTip", 214, D},
        {"PinpadNumber", 216, T},
        {"PinpadBlock", 217, T},
        {"SMID", 218, T},
        {"Clear", 219, O},
        {"UniqueTransRef", 220, T},
        {"AmountFee", 207, D},
        {"CashBack", 215, D},
        {"BillingName", 221, T},
        {"Routing", 222, T},
        {"DriversLicense", 223, T},
        {"DriversLicenseState", 224, T},
        {"ACHType", 225, T},
        {"Checknumber", 226, T},
        {"Phone", 227, T},
        {"ClearSensitiveFields", 228, O},
        {"ACHFormat", 229, T},
        {"Validate", 230, O},
        {"devices", 231, T},
        {"clone", 232, O},
        {"originalAmount", 233, D},
        {"SignatureReduction", 234, I},
        {"Text", 235, T},
        {"FileName", 236, T},
        {"FromDate", 237, T},
        {"ToDate", 238, T},
        {"ReportName", 239, T},
        {"Format", 240, T}}},
      {"SecurityFields",
       {{"PreventOneTimeTransaction", 201, B},
        {"PreventAddAccount", 202, B},
        {"PreventDeleteAccount", 203, B},
        {"PreventChangeExpDate", 204, B},
        {"PreventSetDefault", 205, B},
        {"PreventChangeName", 206, B},
        {"PreventTestAVS", 207, B},
        {"PreventUseChecks", 208, B},
        {"Clear", 209, O},
        {"PreventSchedulePayments", 210, B}}},
      {"FSATransFields",
       {{"HealthCareAmount", 201, D},
        {"RxAmount", 202, D},
        {"ClinicalAmount", 203, D},
        {"DentalAmount", 204, D},
        {"VisionAmount", 205, D},
        {"CopayAmount", 206, D},
        {"Clear", 207, O}}},
      {"FormFields",
       {{"Title", 201, T},
        {"Message", 202, T},
        {"Button1Text", 203, T},
        {"Button2Text", 204, T},
        {"Button3Text", 205, T},
        {"Button4Text", 206, T},
        {"Result", 207, I},
        {"Clear", 208, O}}},
      {"CustomerFields",
       {{"CustomerID", 201, T},
        {"FirstName", 202, T},
        {"LastName", 203, T},
        {"Company", 204, T},
        {"Address", 205, T},
        {"Address2", 206, T},
        {"City", 207, T},
        {"State", 208, T},
        {"Zip", 209, T},
        {"Country", 210, T},
        {"Phone", 211, T},
        {"EMail", 212, T},
        {"Clear", 213, O},
        {"ScheduledPayments", 214, O},
        {"SetScheduledPayments", 215, O}}},
      {"Customer",
       {{"AddCreditPayment", 201, O},
        {"SetConnectionParams", 202, O},
        {"CustomerRef", 203, T},
        {"PaymentID", 204, T},
        {"AddCustomer", 205, O},
        {"RunTransaction", 207, O},
        {"UpdateCustomer", 206, O},
        {"UpdatePayments", 208, O},
        {"CloseBatch", 209, O},
        {"GetBatchStatus", 210, O},
        {"populateCloseBatchFields", 211, O},
        {"Clear", 212, O},
        {"Validate", 213, O},
        {"DeleteCustomer", 214, O},
        {"LastError", 215, T},
        {"CustomerFields", 217, O},
        {"GetCustomerFields", 219, O},
        {"TestAccount", 218, O},
        {"SetParams", 221, O},
        {"AddCheckPayment", 222, O},
        {"DeletePayment", 223, O},
        {"UpdateExpirationDate", 224, O},
        {"redirected", 216, O},
        {"SecurityFields", 220, O},
        {"PreAuth", 225, O},
        {"AccountActive", 226, O},
        {"Report", 227, O},
        {"SchedulePayments", 228, O},
        {"reportCustom", 229, O}}},
      {"ReceiptFields",
       {{"LicenseName", 201, T},
        {"MerchantNumber", 202, T},
        {"StoreName", 203, T},
        {"StoreAddress1", 204, T},
        {"StoreAddress2", 205, T},
        {"CityStateZip", 206, T},
        {"StorePhone", 207, T},
        {"Footer1", 208, T},
        {"Footer2", 209, T},
        {"Footer3", 210, T},
        {"UseTips", 211, B},
        {"UseFees", 212, B},
        {"UseLevel2", 213, B},
        {"Clear", 214, O},
        {"populate", 215, O}}},
      {"ResultsFields",
       {{"ResultMessage", 202, T},
        {"MaskedAccount", 212, O},
        {"ApprovalNumberResult", 204, T},
        {"AccountCardType", 211, T},
        {"AVSResponseCode", 205, T},
        {"AVSResponseText", 206, T},
        {"CVVResponseCode", 207, T},
        {"CVVResponseText", 208, T},
        {"AmountBalance", 210, D},
        {"TransactionType", 214, T},
        {"UniqueTransID", 215, T},
        {"Clear", 213, O},
        {"BillingName", 203, T},
        {"ResultStatus", 201, B},
        {"AmountProcessed", 209, D},
        {"Signature", 217, T},
        {"populate", 218, O},
        {"AmountFee", 219, D},
        {"AmountBill", 220, D},
        {"ReceiptFields", 216, O},
        {"LogString", 221, O},
        {"AccountHash", 222, T},
        {"BatchNumber", 223, T},
        {"LWVersion", 224, T},
        {"AccountExpiryDate", 225, T},
        {"AccountEntryMethod", 226, T},
        {"LocationID", 227, T},
        {"CardNickname", 228, T},
        {"Receipt", 229, T},
        {"AuthorizationMode", 230, T},
        {"CurrencyIndicator", 231, T},
        {"AID", 232, T},
        {"TVR", 233, T},
        {"IAD", 234, T},
        {"TSI", 235, T},
        {"ARC", 236, T},
        {"CardHolderVerificationMethod", 237, T},
        {"EMVOfflineData", 238, T},
        {"AmountTipped", 239, D}}},
      {"CloseBatchFields",
       {{"GiftCount", 212, I},
        {"GiftSettled", 211, D},
        {"GiftSubmitted", 210, D},
        {"DebitCount", 209, I},
        {"DebitSettled", 208, D},
        {"DebitSubmitted", 207, D},
        {"DebitResultMessage", 206, T},
        {"CreditCount", 205, I},
        {"CreditSettled", 204, D},
        {"CreditSubmitted", 203, D},
        {"CreditResultMessage", 201, T},
        {"Clear", 202, O},
        {"populate", 213, O}}},
      {"ReportsFields",
       {{"IncludeOpenBatchInHistory", 201, B},
        {"DateTimeStart", 203, T},
        {"DateTimeEnd", 204, T},
        {"ReportData", 205, T},
        {"Clear", 207, O},
        {"ReportOpenBatch", 208, O},
        {"ReportHistory", 209, O},
        {"ReportFileName", 202, T},
        {"ReportTransactionsToFile", 206, O},
        {"ReportOpenBatchToFile", 210, O},
        {"ReportName", 211, T},
        {"Format", 212, T},
        {"GetReport", 213, O},
        {"populate", 214, O}}},
      {"Utilities",
       {{"ShowSignature", 201, O},
        {"SaveSignatureAsBMP", 202, O},
        {"SaveSignatureAsJPG", 203, O},
        {"Hash", 204, O},
        {"SignatureReduction", 205, I},
        {"signatureAccepted", 206, O},  // reads whether the results hold a signature
        {"SignatureCanceled", 207, O},  // keeps the automation boolean as it was passed
        {"requestAgain", 208, B},
        {"SaveSignatureAsPCL", 209, O}}},
      {"CertificateFields",
       {{"CertificateInMemory", 201, O},
        {"BlockCertificateAcceptance", 202, O},
        {"SetServerCertificateAsHex", 203, O},
        {"ClearServerCertificate", 204, O},
        {"GetServerCertificateAsHex", 205, O},
        {"Register", 206, O}}},
      {"CommunicationFields",
       {{"ServerID", 201, T},
        {"MachineNameIP", 202, T},
        {"Port", 203, I},
        {"TimeToWait", 205, I},
        {"Clear", 207, O},
        {"UserName", 204, T},
        {"UserPassword", 206, T},
        {"GiftServer", 208, T},
        {"GiftServerPassword", 209, T},
        {"GiftPrimaryURL", 210, O},
        {"GiftSecondaryURL", 211, T},
        {"InTestMode", 212, B},
        {"IsMultiLocation", 213, B},
        {"MultiLocationUserName", 214, T},
        {"MultiLocationPassword", 215, T},
        {"SetParams", 216, O},
        {"inFailover", 217, B},
        {"inGiftFailover", 218, B},
        {"getGiftUrl", 219, O},
        {"EmvPort", 221, I},
        {"LWPort", 224, I}}},
      {"ConfigFields",
       {{"UseLevel2", 201, B},
        {"UseTips", 202, B},
        {"DisplayResultScreen", 203, B},
        {"PopupOnDebit", 204, B},
        {"ProcessAfterSwipe", 205, B},
        {"ScreenNumber", 206, I},
        {"Clear", 207, O},
        {"Processor", 208, T},
        {"UseFees", 209, B},
        {"DisplayResultScreenOnError", 210, B},
        {"ScreenColor", 211, I},
        {"SetParams", 212, O},
        {"t1Start", 213, T},
        {"t2Start", 214, T},
        {"t1End", 215, T},
        {"t2End", 216, T},
        {"normalizeSwipe", 217, O},
        {"isGateway", 218, O},
        {"UseACHFormat", 219, B},
        {"DefaultACHFormat", 220, T},
        {"AchFormats", 221, T},
        {"setSentinels", 222, O},
        {"Recurring", 223, B},
        {"PromptLast4Digits", 224, B},
        {"AllowPartialApprovals", 225, B},
        {"EncryptedSwipe", 226, O},
        {"UserPath", 227, O},
        {"AllowModifyTip", 228, B}}},
      {"MultiTrans",
       {{"AddTransaction", 201, O},
        {"GetResults", 202, O},
        {"AmountCreditFee", 204, O},
        {"TransactionCount", 207, O},
        {"GetTransParams", 208, O},
        {"Amount", 209, O},
        {"SetResults", 210, O},
        {"AmountDebitFee", 211, O},
        {"Clear", 205, O},
        {"ShowResults", 206, O},
        {"AmountProcessed", 212, O},
        {"AmountFeeProcessed", 213, O},
        {"setResultsTimeout", 214, O},
        {"GetFeeResults", 203, O},
        {"AmountApproved", 215, O},
        {"AmountFeeApproved", 216, O},
        {"ClearTrans", 217, O},
        {"logIt", 218, O}}},
  };
  return tables;
}

// Gives the late-bound face of any interface pointer. The result stays null when the object is
// null or does not offer IDispatch, and nothing is reported here; operator[] dereferences the
// entry, so a getter that yields nothing ends the test run there.
template <class Itf>
ComPtr<IDispatch> DispatchOf(const ComPtr<Itf>& object) {
  ComPtr<IDispatch> d;
  if (object) object->QueryInterface(IDispatch::iid, d.putVoid());
  return d;
}

// A control with a proxy that takes every pushed setting, and each of its objects as a host
// reaches them.
struct Objects {
  // Must stay declared before proxy: members are initialized in declaration order, and the proxy's
  // constructor takes *control. Destruction runs the other way, so byName lets go of its
  // references first and this one goes last.
  ComPtr<TLinkwell> control = makeObject<TLinkwell>();
  ComPtr<testing_doubles::FakeProxy> proxy = makeObject<testing_doubles::FakeProxy>(*control);
  std::map<std::string, ComPtr<IDispatch>> byName;
  Objects() {
    TLinkwell& lw = *control;
    // The proxy is attached before the objects are fetched, and so before a test writes its first
    // property.
    lw.put_Proxy(proxy.get());
    ComPtr<ITransFields> trans;
    ComPtr<IFSATransFields> fsa;
    ComPtr<IFormFields> form;
    ComPtr<ICustomer> customer;
    ComPtr<IResultsFields> results;
    ComPtr<ICloseBatchFields> batch;
    ComPtr<IReportsFields> reports;
    ComPtr<IUtilities> utilities;
    ComPtr<ICertificateFields> certificate;
    ComPtr<ICommunicationFields> communication;
    ComPtr<IConfigFields> config;
    lw.get_TransFields(&trans);
    lw.get_FSATransFields(&fsa);
    lw.get_FormFields(&form);
    lw.get_Customer(&customer);
    lw.get_ResultsFields(&results);
    lw.get_CloseBatchFields(&batch);
    lw.get_ReportsFields(&reports);
    lw.get_Utilities(&utilities);
    lw.get_CertificateFields(&certificate);
    lw.get_CommunicationFields(&communication);
    lw.get_ConfigFields(&config);
    ComPtr<ISecurityFields> security;
    ComPtr<ICustomerFields> customerFields;
    ComPtr<IReceiptFields> receipt;
    // These three objects hang off Customer and ResultsFields rather than the control, so their
    // parents have to be fetched first; the parent pointers are used here without a null check.
    customer->get_SecurityFields(&security);
    customer->get_CustomerFields(&customerFields);
    results->get_ReceiptFields(&receipt);
    // Keys match the object names in Tables. MultiTrans is the exception in how it is reached: it
    // is made directly with makeObject, because the control is not asked for one.
    byName = {{"TransFields", DispatchOf(trans)},
              {"SecurityFields", DispatchOf(security)},
              {"FSATransFields", DispatchOf(fsa)},
              {"FormFields", DispatchOf(form)},
              {"CustomerFields", DispatchOf(customerFields)},
              {"Customer", DispatchOf(customer)},
              {"ReceiptFields", DispatchOf(receipt)},
              {"ResultsFields", DispatchOf(results)},
              {"CloseBatchFields", DispatchOf(batch)},
              {"ReportsFields", DispatchOf(reports)},
              {"Utilities", DispatchOf(utilities)},
              {"CertificateFields", DispatchOf(certificate)},
              {"CommunicationFields", DispatchOf(communication)},
              {"ConfigFields", DispatchOf(config)},
              {"MultiTrans", DispatchOf(makeObject<TMultiTrans>())}};
  }
  // at() throws std::out_of_range for an unknown name, where the map's own operator[] would insert
  // a null pointer that is then dereferenced.
  IDispatch& operator[](const std::string& name) { return *byName.at(name); }
};

// Reads a property as a late-bound host does, with an empty argument list. EXPECT is used because
// gtest's ASSERT macros return without a value and do not compile in a function that returns one.
// After a failed Invoke the caller still gets whatever result holds, so its own comparison is
// likely to fail as well; the DISPID and the description in this message tell the cause.
Variant Get(IDispatch& d, DISPID id) {
  Variant result;
  std::vector<Variant> none;
  platform::com::ExcepInfo info;
  EXPECT_EQ(d.Invoke(id, DISPATCH_PROPERTYGET, none, &result, &info, nullptr), S_OK)
      << "DISPID " << id << ": " << info.description;
  return result;
}

// A property put carries the new value as its single argument and has no result, hence the null
// result pointer. A failure is recorded with its DISPID, and the test goes on to the next
// property.
void Put(IDispatch& d, DISPID id, Variant value) {
  std::vector<Variant> args{std::move(value)};
  platform::com::ExcepInfo info;
  EXPECT_EQ(d.Invoke(id, DISPATCH_PROPERTYPUT, args, nullptr, &info, nullptr), S_OK)
      << "DISPID " << id << ": " << info.description;
}

// What each property is given: a value of its own, so that a reader bound to another field
// shows it. Digits only, at most four of them, pass every filter and cap.
Variant ValueFor(const Member& m) {
  // The DISPID is worked into the value, and DISPIDs differ within an object, so no two properties
  // of one kind get the same value there. For TransFields, AccountData (201) gets the text 7201,
  // SignatureReduction (234) gets 702 and CashBack (215) gets 215.25.
  switch (m.kind) {
    case Kind::Text: return Variant("7" + std::to_string(m.id));
    case Kind::Int: return Variant(static_cast<int32_t>(m.id * 3));
    // A quarter has an exact binary form, so the amount can be compared for equality after the
    // round trip.
    case Kind::Double: return Variant(m.id + 0.25);
    // Truth values and Other members have no value of their own: the round-trip test writes its
    // true and false itself and skips Other.
    default: return Variant();
  }
}

// Looks up each name without invoking anything, so members marked Other, such as Clear or
// CloseBatch, are covered without running them.
TEST(ObjectDispids, EveryMemberHasItsNameAndDispid) {
  Objects objects;
  for (const ObjectTable& table : Tables()) {
    IDispatch& d = objects[table.object];
    for (const Member& m : table.members) {
      // No table holds DISPID 0, so a lookup that fails and leaves id alone fails the second check
      // too.
      DISPID id = 0;
      EXPECT_EQ(d.GetIDsOfNames(m.name, &id), S_OK) << table.object << "." << m.name;
      EXPECT_EQ(id, m.id) << table.object << "." << m.name;
    }
  }
}

// Each object gets all its values before the first one is read. Writing and reading one property
// at a time would miss two DISPIDs bound to the same field: each would read back its own value.
// Here the later write replaces the earlier one, and the earlier property then reads wrong.
TEST(ObjectDispids, EveryStoredPropertyReadsBackWhatItsOwnDispidWrote) {
  Objects objects;
  for (const ObjectTable& table : Tables()) {
    IDispatch& d = objects[table.object];
    for (const Member& m : table.members)
      if (m.kind == Kind::Text || m.kind == Kind::Int || m.kind == Kind::Double)
        Put(d, m.id, ValueFor(m));
    // The second pass works out the expected value afresh with ValueFor, which depends on the row
    // alone, so nothing has to be remembered from the first pass.
    for (const Member& m : table.members) {
      if (m.kind == Kind::Text || m.kind == Kind::Int || m.kind == Kind::Double) {
        EXPECT_EQ(Get(d, m.id), ValueFor(m)) << table.object << "." << m.name;
      }
    }
    // Truth values one at a time: only the one set reads true.
    std::vector<const Member*> flags;
    // The pointers lead into the static table, which outlives the test. They also serve as
    // identity below, where m == on asks whether both are the same row.
    for (const Member& m : table.members)
      if (m.kind == Kind::Bool) flags.push_back(&m);
    // All flags are cleared first, so the checks do not depend on the state in which the object
    // starts.
    for (const Member* m : flags) Put(d, m->id, Variant(false));
    // A flag has two values, so writing them all and reading them back could not tell two swapped
    // flags apart. Instead each takes a turn as the only true one and every flag is read each
    // time: with UseTips set in ConfigFields, UseTips reads true and UseLevel2, UseFees and the
    // rest read false.
    for (const Member* on : flags) {
      Put(d, on->id, Variant(true));
      for (const Member* m : flags)
        EXPECT_EQ(Get(d, m->id), Variant(m == on))
            << table.object << "." << on->name << " set, " << m->name << " read";
      // Put back to false before the next turn; otherwise two flags would be true at once and the
      // check above would fail.
      Put(d, on->id, Variant(false));
    }
  }
}

// ---- The transaction fields' filtered writers and Validate

enum class Filter { Safe, Digits, Any };

// The filter says which characters stay, and cap is the largest number of them that is kept. The
// cap counts code points left after filtering, neither bytes nor the characters of the raw input.
struct Cap {
  Filter filter;
  size_t cap;
};

// What the interface says of each filtered writer and each Validate entry.
const std::map<std::string, Cap>& Writers() {
  // Text properties of TransFields that are not listed here, such as SMID, ReportName and Format,
  // are tried by the round-trip test alone. A name listed here must also have a row in Tables,
  // where DispidOf finds its number.
  static const std::map<std::string, Cap> writers{
      {"AccountData", {Filter::Any, 512}},
      {"Cashier", {Filter::Safe, 30}},
      {"ApprovalNumber", {Filter::Safe, 20}},
      {"TransactionReference", {Filter::Safe, 50}},
      {"AccountExpirationDate", {Filter::Digits, 4}},
      {"BillingStreetAddress", {Filter::Safe, 30}},
      {"BillingZip", {Filter::Safe, 10}},
      {"CVVNumber", {Filter::Digits, 5}},
      {"Level2CustomerCode", {Filter::Safe, 30}},
      {"Level2OrderNumber", {Filter::Safe, 30}},
      {"UniqueTransRef", {Filter::Safe, 1024}},
      {"BillingName", {Filter::Safe, 512}},
      {"Routing", {Filter::Safe, 100}},
      {"DriversLicense", {Filter::Safe, 50}},
      {"DriversLicenseState", {Filter::Safe, 50}},
      {"ACHType", {Filter::Safe, 50}},
      {"Checknumber", {Filter::Safe, 50}},
      {"Phone", {Filter::Safe, 50}},
      {"ACHFormat", {Filter::Safe, 50}},
      {"FileName", {Filter::Any, 100}},
      {"FromDate", {Filter::Safe, 50}},
      {"ToDate", {Filter::Safe, 50}},
  };
  return writers;
}

// Three entries differ from the writer of the same name: BillingStreetAddress drops from 30 safe
// characters to 5 digits, BillingZip from 10 to 9, and CVVNumber admits the safe set instead of
// digits. FileName, FromDate and ToDate have a writer but no entry. Each name here must also be in
// Writers, because the Validate test looks it up there with at().
const std::map<std::string, Cap>& ValidateEntries() {
  static const std::map<std::string, Cap> entries{
      {"AccountData", {Filter::Any, 512}},
      {"AccountExpirationDate", {Filter::Digits, 4}},
      {"ApprovalNumber", {Filter::Safe, 20}},
      {"BillingName", {Filter::Safe, 512}},
      {"BillingStreetAddress", {Filter::Digits, 5}},
      {"BillingZip", {Filter::Safe, 9}},
      {"Cashier", {Filter::Safe, 30}},
      {"CVVNumber", {Filter::Safe, 5}},
      {"TransactionReference", {Filter::Safe, 50}},
      {"Level2CustomerCode", {Filter::Safe, 30}},
      {"Level2OrderNumber", {Filter::Safe, 30}},
      {"UniqueTransRef", {Filter::Safe, 1024}},
      {"Routing", {Filter::Safe, 100}},
      {"Phone", {Filter::Safe, 50}},
      {"DriversLicense", {Filter::Safe, 50}},
      {"DriversLicenseState", {Filter::Safe, 50}},
      {"ACHType", {Filter::Safe, 50}},
      {"ACHFormat", {Filter::Safe, 50}},
      {"Checknumber", {Filter::Safe, 50}},
  };
  return entries;
}

// Decides on one code point at a time with plain ASCII ranges, so the locale plays no part and an
// accented letter fails both Safe and Digits. Of the characters in LongInput, Safe drops the
// number sign, the comma and the accented letter.
bool Keeps(Filter f, char32_t c) {
  const bool digit = c >= U'0' && c <= U'9';
  if (f == Filter::Digits) return digit;
  if (f == Filter::Any) return true;
  return c == U' ' || c == U'-' || c == U'.' || c == U'/' || digit || c == U':' || c == U'@' ||
         (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') || c == U'|';
}

// Works out the expected text independently of the object: filter first, then cut. The order
// matters. With Digits and a cap of 4, LongInput gives 0123, while cutting to four characters
// first would leave 0aZ- and then a single 0.
std::string Apply(Cap cap, const std::string& text) {
  std::u32string kept;
  // Decoding first lets the two-byte accented letter count as one character and keeps the cut from
  // splitting it.
  for (char32_t c : platform::utf8ToCodePoints(text))
    if (Keeps(cap.filter, c)) kept += c;
  // The guard is needed because resize also lengthens: a text shorter than the cap would be padded
  // with null characters.
  if (kept.size() > cap.cap) kept.resize(cap.cap);
  return platform::codePointsToUtf8(kept);
}

// Longer than any cap once filtered, with characters that each filter drops: a comma, a number
// sign, an accented letter, a letter among digits.
std::string LongInput() {
  // Each round adds 8 code points in 9 bytes. After 1200 rounds Any keeps 9600 code points, Safe
  // 6000 (digit, a, Z, hyphen, space) and Digits 1200, each above the largest cap used with that
  // filter: 512, 1024 and 5.
  std::string text;
  for (int i = 0; i < 1200; ++i) text += std::to_string(i % 10) + "aZ-#,\xC3\xA9 ";
  return text;
}

// Finds a member's number in Tables, so the tests below need not repeat DISPIDs. The object name
// is turned into a std::string because comparing two char pointers would compare addresses.
DISPID DispidOf(const char* object, const std::string& name) {
  for (const ObjectTable& t : Tables())
    if (std::string(t.object) == object)
      for (const Member& m : t.members)
        if (name == m.name) return m.id;
  // A misspelled name is reported as a failure, and the caller carries on with 0, a number that no
  // table uses.
  ADD_FAILURE() << name;
  return 0;
}

// Feeds the same long input to each writer and compares what the property then reads with Apply.
// For AccountData the cap of 512 is reached after 64 whole rounds of the input; for CVVNumber the
// result is 01234.
TEST(TransFieldsTables, EveryFilteredWriterKeepsItsSetAndItsCap) {
  Objects objects;
  IDispatch& trans = objects["TransFields"];
  const std::string input = LongInput();
  // The loop would pass over a lost row in silence, and a map drops a repeated name without a
  // word; the count catches both.
  EXPECT_EQ(Writers().size(), 22u);
  for (const auto& [name, cap] : Writers()) {
    const DISPID id = DispidOf("TransFields", name);
    Put(trans, id, Variant(input));
    // For TransactionReference, Apply keeps fifty characters, which is ten rounds of five, and the
    // last ten of them are rounds 8 and 9: "8aZ- 9aZ- ". Cutting by bytes is right there because
    // the Safe set is plain ASCII.
    std::string expected = Apply(cap, input);
    // The reference keeps only the last ten characters of what passed.
    if (name == "TransactionReference") expected = expected.substr(expected.size() - 10);
    EXPECT_EQ(Get(trans, id), Variant(expected)) << name;
  }
}

// Validate works on what the writers have already stored and not on the raw input, so the expected
// value goes through two steps: the writer's filter and cap, then the entry's own.
TEST(TransFieldsTables, ValidateAppliesEachEntrysSetAndCapToTheStoredValue) {
  Objects objects;
  IDispatch& trans = objects["TransFields"];
  const std::string input = LongInput();
  EXPECT_EQ(ValidateEntries().size(), 19u);
  // All fields are filled before the one call to Validate, which takes no arguments and so cannot
  // be told which field to treat.
  for (const auto& [name, cap] : ValidateEntries())
    Put(trans, DispidOf("TransFields", name), Variant(input));
  std::vector<Variant> none;
  // ASSERT stops the test here, since comparing the fields after a failed Validate would only add
  // noise.
  ASSERT_EQ(trans.Invoke(DispidOf("TransFields", "Validate"), DISPATCH_METHOD, none, nullptr,
                         nullptr, nullptr),
            S_OK);
  for (const auto& [name, cap] : ValidateEntries()) {
    // BillingStreetAddress shows both steps: its writer stores 30 characters, six rounds with the
    // digits 0 to 5, and Validate reduces them to 01234. BillingZip goes from "0aZ- 1aZ- " to the
    // same text without its last space.
    std::string stored = Apply(Writers().at(name), input);
    if (name == "TransactionReference") stored = stored.substr(stored.size() - 10);
    EXPECT_EQ(Get(trans, DispidOf("TransFields", name)), Variant(Apply(cap, stored))) << name;
  }
}

// ---- The results object's reply attributes and Clear

struct ReplyAttribute {
  // The property name leads to the DISPID and the attribute name goes into the reply text. The two
  // are equal in each present row but are used apart. The kind picks both the value sent and the
  // value expected after Clear.
  const char* property;
  const char* attribute;
  Kind kind;
  bool keptByClear;
};

// Every property the reply fills, the attribute it comes from, and what Clear does with it.
const std::vector<ReplyAttribute>& ReplyAttributes() {
  // A row's position is part of the value made for it by ReplyValue, so moving rows changes the
  // values but keeps them distinct. MaskedAccount is text here although Tables marks it Other:
  // this test reads it and fills it through the reply alone. AmountFee and AmountBill have no row,
  // so their values are tried by the round-trip test only.
  static const std::vector<ReplyAttribute> attributes{
      {"ResultMessage", "ResultMessage", T, false},
      {"ApprovalNumberResult", "ApprovalNumberResult", T, false},
      {"AccountCardType", "AccountCardType", T, false},
      {"AVSResponseCode", "AVSResponseCode", T, false},
      {"AVSResponseText", "AVSResponseText", T, false},
      {"CVVResponseCode", "CVVResponseCode", T, false},
      {"CVVResponseText", "CVVResponseText", T, false},
      {"AmountBalance", "AmountBalance", D, false},
      {"TransactionType", "TransactionType", T, true},
      {"UniqueTransID", "UniqueTransID", T, false},
      {"BillingName", "BillingName", T, false},
      {"ResultStatus", "ResultStatus", B, false},
      {"AmountProcessed", "AmountProcessed", D, false},
      {"Signature", "Signature", T, false},
      {"AccountHash", "AccountHash", T, false},
      {"BatchNumber", "BatchNumber", T, false},
      {"LWVersion", "LWVersion", T, true},
      {"AccountExpiryDate", "AccountExpiryDate", T, false},
      {"AccountEntryMethod", "AccountEntryMethod", T, false},
      {"LocationID", "LocationID", T, true},
      {"CardNickname", "CardNickname", T, false},
      {"Receipt", "Receipt", T, false},
      {"AuthorizationMode", "AuthorizationMode", T, false},
      {"CurrencyIndicator", "CurrencyIndicator", T, false},
      {"AID", "AID", T, false},
      {"TVR", "TVR", T, false},
      {"IAD", "IAD", T, false},
      {"TSI", "TSI", T, false},
      {"ARC", "ARC", T, false},
      {"CardHolderVerificationMethod", "CardHolderVerificationMethod", T, false},
      {"EMVOfflineData", "EMVOfflineData", T, false},
      {"AmountTipped", "AmountTipped", D, false},
      {"MaskedAccount", "MaskedAccount", T, false},
  };
  return attributes;
}

// A value of its own for each attribute, as the reply carries it and as the property reads it.
std::pair<std::string, Variant> ReplyValue(const ReplyAttribute& a, size_t index) {
  // The first half of the pair is the attribute's text and the second what the property must read.
  // AmountBalance, at index 7, travels as 17.500000, the six decimals that std::to_string writes,
  // and must read 17.5.
  if (a.kind == Kind::Double) {
    const double amount = 10 + static_cast<double>(index) + 0.5;
    return {std::to_string(amount), Variant(amount)};
  }
  // ResultStatus is the one truth value in the table, so true cannot be confused with another
  // row's, and it differs from the false expected after Clear.
  if (a.kind == Kind::Bool) return {"True", Variant(true)};
  // The one property that reads differently from what was sent: at index 32 the reply carries
  // XXXXXXXXXXXX1032 and the property must show asterisks in place of each X, with the last four
  // digits unchanged.
  if (std::string(a.property) == "MaskedAccount")
    return {"XXXXXXXXXXXX" + std::to_string(1000 + index),
            Variant("************" + std::to_string(1000 + index))};
  // Index and attribute name make the text unique, as in v9UniqueTransID. It holds letters and
  // digits only, so it can stand in an XML attribute without escaping.
  const std::string text = std::string("v") + std::to_string(index) + a.attribute;
  return {text, Variant(text)};
}

// Sends one reply with all the attributes through populate, reads each property, calls Clear and
// reads each again. Using a single reply means an attribute that lands in another's property shows
// up as a wrong value.
TEST(ResultsTables, EveryReplyAttributeFillsItsOwnPropertyAndClearEmptiesAllButThree) {
  Objects objects;
  IDispatch& results = objects["ResultsFields"];
  // Builds one empty element that starts <Results ResultMessage="v0ResultMessage" and goes on with
  // an attribute for each row, in table order.
  std::string reply = "<Results";
  for (size_t i = 0; i < ReplyAttributes().size(); ++i)
    reply += std::string(" ") + ReplyAttributes()[i].attribute + "=\"" +
             ReplyValue(ReplyAttributes()[i], i).first + "\"";
  reply += "/>";
  std::vector<Variant> args{Variant(reply)};
  ASSERT_EQ(results.Invoke(DispidOf("ResultsFields", "populate"), DISPATCH_METHOD, args, nullptr,
                           nullptr, nullptr),
            S_OK);
  // This pass also gives the one after Clear its meaning: a property found empty there is known to
  // have held a value before.
  for (size_t i = 0; i < ReplyAttributes().size(); ++i) {
    const ReplyAttribute& a = ReplyAttributes()[i];
    EXPECT_EQ(Get(results, DispidOf("ResultsFields", a.property)), ReplyValue(a, i).second)
        << a.property;
  }
  std::vector<Variant> none;
  ASSERT_EQ(results.Invoke(DispidOf("ResultsFields", "Clear"), DISPATCH_METHOD, none, nullptr,
                           nullptr, nullptr),
            S_OK);
  for (size_t i = 0; i < ReplyAttributes().size(); ++i) {
    const ReplyAttribute& a = ReplyAttributes()[i];
    // The cleared value follows the kind: 0.0, false or the empty text. MaskedAccount must
    // therefore read as empty too, with no asterisks left over. TransactionType, LWVersion and
    // LocationID are the rows marked as kept and must still read what the reply gave them.
    const Variant cleared = a.kind == Kind::Double ? Variant(0.0)
                            : a.kind == Kind::Bool ? Variant(false)
                                                   : Variant("");
    EXPECT_EQ(Get(results, DispidOf("ResultsFields", a.property)),
              a.keptByClear ? ReplyValue(a, i).second : cleared)
        << a.property;
  }
}

}  // namespace
}  // namespace paymentcontrol
