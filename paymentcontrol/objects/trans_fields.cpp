/*
 * Keeps the inputs of the next payment operation and writes them as request XML. Property writers
 * filter and cap text on the way in, Validate applies its own limits to what is stored, and
 * setTransFields copies the values into the TransFields element with the security flags as its
 * child. After a reply, setAmountTotal and setResults overwrite the amount and the approval
 * number. ClearSensitiveFields relies on the operation name that setTransFields recorded to decide
 * whether the approval number survives.
 */
#include "paymentcontrol/objects/trans_fields.h"

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/config_fields.h"
#include "paymentcontrol/objects/customer.h"
#include "paymentcontrol/objects/security_fields.h"

namespace paymentcontrol {
namespace {

// Selects the two flags passed to FilterAndCap: Digits sets the first, Any the second, and Safe
// leaves both off. The two flags are therefore never on together.
enum class Filter { Safe, Digits, Any };

// Works on a copy because the property writers receive the host's string as const.
std::string Filtered(const std::string& value, Filter filter, size_t cap) {
  std::string text = value;
  FilterAndCap(text, cap, filter == Filter::Digits, filter == Filter::Any);
  return text;
}

// Changes the member in place, so Validate makes no further copy of the account data or the CVV
// here.
void Refilter(std::string& value, Filter filter, size_t cap) {
  FilterAndCap(value, cap, filter == Filter::Digits, filter == Filter::Any);
}

// Shared by the getters defined in this file; a null target is reported before anything is
// written.
HRESULT Read(const std::string& field, std::string* out) {
  if (!out) return E_POINTER;
  *out = field;
  return S_OK;
}

}  // namespace

// A text property whose writer filters and caps.
#define VLX_FILTERED_TEXT(Name, FilterKind, Cap)                                        \
  HRESULT TTransFields::get_##Name(std::string* Value) { return Read(F##Name, Value); } \
  HRESULT TTransFields::put_##Name(const std::string& Value) {                          \
    F##Name = Filtered(Value, Filter::FilterKind, Cap);                                 \
    return S_OK;                                                                        \
  }

// Each line below defines a getter and a writer. Text that is too long or holds characters the
// filter drops is not an error: the writer stores what remains and returns S_OK, so a host sees
// the change only by reading the property back.
VLX_FILTERED_TEXT(AccountData, Any, 512)
VLX_FILTERED_TEXT(Cashier, Safe, 30)
VLX_FILTERED_TEXT(ApprovalNumber, Safe, 20)
VLX_FILTERED_TEXT(AccountExpirationDate, Digits, 4)
VLX_FILTERED_TEXT(BillingStreetAddress, Safe, 30)
VLX_FILTERED_TEXT(BillingZip, Safe, 10)
VLX_FILTERED_TEXT(CVVNumber, Digits, 5)
VLX_FILTERED_TEXT(Level2CustomerCode, Safe, 30)
VLX_FILTERED_TEXT(Level2OrderNumber, Safe, 30)
VLX_FILTERED_TEXT(UniqueTransRef, Safe, 1024)
VLX_FILTERED_TEXT(BillingName, Safe, 512)
VLX_FILTERED_TEXT(Routing, Safe, 100)
VLX_FILTERED_TEXT(DriversLicense, Safe, 50)
VLX_FILTERED_TEXT(DriversLicenseState, Safe, 50)
VLX_FILTERED_TEXT(ACHType, Safe, 50)
VLX_FILTERED_TEXT(Checknumber, Safe, 50)
VLX_FILTERED_TEXT(Phone, Safe, 50)
VLX_FILTERED_TEXT(ACHFormat, Safe, 50)
VLX_FILTERED_TEXT(FileName, Any, 100)
VLX_FILTERED_TEXT(FromDate, Safe, 50)
VLX_FILTERED_TEXT(ToDate, Safe, 50)

HRESULT TTransFields::get_TransactionReference(std::string* Value) {
  return Read(FTransactionReference, Value);
}
// The stored reference is at most 10 characters long, so the cap of 50 that Validate applies to it
// later does not shorten it.
HRESULT TTransFields::put_TransactionReference(const std::string& Value) {
  // Filtered and cut to 50, then only the last 10 characters remain.
  FTransactionReference = RightText(Filtered(Value, Filter::Safe, 50), 10);
  return S_OK;
}

// The destructor of std::string releases its buffer without overwriting it, so the account,
// expiry, CVV, PIN block and routing text go through WipeText while the members still exist.
TTransFields::~TTransFields() {
  for (std::string* s :
       {&FAccountData, &FAccountExpirationDate, &FCVVNumber, &FPinpadBlock, &FRouting})
    WipeText(*s);
}

// Resets the object between operations. Members that are not listed keep their values, among them
// FACHType, Fdevices and trans_, so the name of the last written operation outlives this call.
HRESULT TTransFields::Clear() {
  for (std::string* s : {&FAccountData, &FAccountExpirationDate, &FCVVNumber, &FPinpadBlock})
    WipeText(*s);
  for (std::string* s :
       {&FCashier, &FApprovalNumber, &FTransactionReference, &FBillingStreetAddress, &FBillingZip,
        &FLevel2CustomerCode, &FLevel2OrderNumber, &FPinpadNumber, &FSMID, &FUniqueTransRef,
        &FBillingName, &FText, &FFileName, &FFromDate, &FToDate, &FReportName, &FFormat})
    s->clear();
  FAmountTotal = FAmountTip = FAmountFee = ForiginalAmount = FLevel2Tax = FCashBack = 0;
  FSignatureReduction = 0;
  return S_OK;
}

// Removes the account, identity and reference data of a finished operation but keeps the rest,
// such as the cashier, the file name and the amounts other than the Level 2 tax. Unlike Clear, it
// sends every text it lists through WipeText.
HRESULT TTransFields::ClearSensitiveFields() {
  for (std::string* s :
       {&FAccountData, &FAccountExpirationDate, &FBillingStreetAddress, &FBillingZip, &FBillingName,
        &FRouting, &FPhone, &FDriversLicense, &FDriversLicenseState, &FChecknumber, &FCVVNumber,
        &FLevel2CustomerCode, &FLevel2OrderNumber, &FPinpadNumber, &FSMID, &FUniqueTransRef,
        &FPinpadBlock, &FTransactionReference})
    WipeText(*s);
  // A "CreditForce" operation keeps its approval number. The comparison is case-sensitive, and
  // trans_ is empty until setTransFields has run on this object, so before that the number is
  // cleared.
  if (trans_ != "CreditForce") FApprovalNumber.clear();
  FLevel2Tax = 0;
  return S_OK;
}

// Trims stored values instead of rejecting them, and returns S_OK whatever it changed. It also
// filters an approval number that setResults took from a reply as it stood, cutting it to 20
// characters.
HRESULT TTransFields::Validate() {
  Refilter(FAccountData, Filter::Any, 512);
  Refilter(FAccountExpirationDate, Filter::Digits, 4);
  Refilter(FApprovalNumber, Filter::Safe, 20);
  Refilter(FBillingName, Filter::Safe, 512);
  // Stricter than the property writer, which stores up to 30 characters with the Safe filter. The
  // longer address is lost from the object after this line, so a host that needs it again must set
  // it again.
  Refilter(FBillingStreetAddress, Filter::Digits, 5);
  Refilter(FBillingZip, Filter::Safe, 9);
  Refilter(FCashier, Filter::Safe, 30);
  Refilter(FCVVNumber, Filter::Safe, 5);
  Refilter(FTransactionReference, Filter::Safe, 50);
  Refilter(FLevel2CustomerCode, Filter::Safe, 30);
  Refilter(FLevel2OrderNumber, Filter::Safe, 30);
  Refilter(FUniqueTransRef, Filter::Safe, 1024);
  Refilter(FRouting, Filter::Safe, 100);
  Refilter(FPhone, Filter::Safe, 50);
  Refilter(FDriversLicense, Filter::Safe, 50);
  Refilter(FDriversLicenseState, Filter::Safe, 50);
  Refilter(FACHType, Filter::Safe, 50);
  Refilter(FACHFormat, Filter::Safe, 50);
  Refilter(FChecknumber, Filter::Safe, 50);
  return S_OK;
}

HRESULT TTransFields::clone(ComPtr<ITransFields>* Result) {
  if (!Result) return E_POINTER;
  Result->reset();
  return S_OK;
}

pugi::xml_node TTransFields::setTransFields(pugi::xml_node root, std::string_view trans) {
  pugi::xml_node e = FindOrAddChild(root, "TransFields");
  if (!e) throw ControlError("No request document to write the transaction fields into");
  const AttributeWriter set(e);  // each name once
  // Recorded before the lookups below, so the new name stays even when one of them throws.
  trans_ = std::string(trans);
  // The attribute values come from the control's own TransFields object, reached through `lw`,
  // which need not be this object; only trans_ is stored here.
  ComPtr<TTransFields> t = SiblingOf<TTransFields>(lw, &ILinkwell::get_TransFields, "TransFields");
  ComPtr<TConfigFields> config =
      SiblingOf<TConfigFields>(lw, &ILinkwell::get_ConfigFields, "ConfigFields");
  ComPtr<TCustomer> customer = SiblingOf<TCustomer>(lw, &ILinkwell::get_Customer, "Customer");
  ComPtr<TSecurityFields> security = customer->OwnSecurityFields();

  // This pair stays ahead of the other attributes to keep the fixed order. For other operations
  // without encrypted swipes, this method does not write the account data or its expiry date.
  if (config->EncryptedSwipe() || IsGiftTransType(trans)) {
    set("AccountData", t->FAccountData);
    set("AccountExpirationDate", t->FAccountExpirationDate);
  }
  set("ACHFormat", t->FACHFormat);
  set("ACHType", t->FACHType);
  set("AmountFee", AmountText(t->FAmountFee));
  set("AmountTip", AmountText(t->FAmountTip));
  set("AmountTotal", AmountText(t->FAmountTotal));
  set("ApprovalNumber", t->FApprovalNumber);
  set("BillingName", t->FBillingName);
  set("BillingStreetAddress", t->FBillingStreetAddress);
  set("BillingZip", t->FBillingZip);
  set("CashBack", AmountText(t->FCashBack));
  set("Cashier", t->FCashier);
  set("CheckNumber", t->FChecknumber);
  set("CVVNumber", t->FCVVNumber);
  set("Level2CustomerCode", t->FLevel2CustomerCode);
  set("Level2OrderNumber", t->FLevel2OrderNumber);
  set("Level2Tax", AmountText(t->FLevel2Tax));
  set("PinpadBlock", t->FPinpadBlock);
  set("TransactionReference", t->FTransactionReference);
  set("UniqueTransRef", t->FUniqueTransRef);
  set("Text", t->FText);
  set("FileName", t->FFileName);
  set("ReportName", t->FReportName);
  set("Format", t->FFormat);
  set("SignatureReduction", std::to_string(t->FSignatureReduction));
  set("FromDate", t->FFromDate);
  set("ToDate", t->FToDate);
  security->setFields(e);
  return e;
}

// LoadXml runs before anything is assigned, so a malformed reply throws and leaves the old amount
// in place.
void TTransFields::setAmountTotal(std::string_view reply) {
  pugi::xml_document doc;
  LoadXml(doc, reply);
  setAmountTotal(doc);
}

void TTransFields::setAmountTotal(const pugi::xml_document& reply) {
  pugi::xml_node root = reply.document_element();
  if (!root) return;  // the empty reply tells nothing about the amount
  // A reply that has a root element always replaces the amount: AmountTotal="12.50" stores 12.5,
  // and a root without the attribute stores 0, not the amount that was requested.
  FAmountTotal = ParseAmount(GetAttributeDef(root, "AmountTotal", "0"));
}

// Assigns the member directly instead of calling put_ApprovalNumber, so the writer's filter and
// its cap of 20 do not apply.
void TTransFields::setResults(pugi::xml_node elemResults) {
  FApprovalNumber = GetAttributeDef(elemResults, "ApprovalNumber", "");
}

// The table is built once, on the first call, and lives until the program ends, so the reference
// stays valid. The ids do not follow the order of the entries: 207 comes after 220. Hosts may have
// bound to the numbers, so an existing entry must keep its id.
const platform::com::DispatchTable<ITransFields>& TransFieldsDispatchTable() {
  using namespace platform::com;
  using I = ITransFields;
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, AccountData, 201),
      VLX_PROPERTY_ENTRIES(I, AmountTotal, 202),
      VLX_PROPERTY_ENTRIES(I, Cashier, 203),
      VLX_PROPERTY_ENTRIES(I, ApprovalNumber, 204),
      VLX_PROPERTY_ENTRIES(I, TransactionReference, 205),
      VLX_PROPERTY_ENTRIES(I, AccountExpirationDate, 206),
      VLX_PROPERTY_ENTRIES(I, BillingStreetAddress, 208),
      VLX_PROPERTY_ENTRIES(I, BillingZip, 209),
      VLX_PROPERTY_ENTRIES(I, CVVNumber, 210),
      VLX_PROPERTY_ENTRIES(I, Level2CustomerCode, 211),
      VLX_PROPERTY_ENTRIES(I, Level2OrderNumber, 212),
      VLX_PROPERTY_ENTRIES(I, Level2Tax, 213),
      VLX_PROPERTY_ENTRIES(I, AmountTip, 214),
      VLX_PROPERTY_ENTRIES(I, PinpadNumber, 216),
      VLX_PROPERTY_ENTRIES(I, PinpadBlock, 217),
      VLX_PROPERTY_ENTRIES(I, SMID, 218),
      method("Clear", 219, &I::Clear, {}),
      VLX_PROPERTY_ENTRIES(I, UniqueTransRef, 220),
      VLX_PROPERTY_ENTRIES(I, AmountFee, 207),
      VLX_PROPERTY_ENTRIES(I, CashBack, 215),
      VLX_PROPERTY_ENTRIES(I, BillingName, 221),
      VLX_PROPERTY_ENTRIES(I, Routing, 222),
      VLX_PROPERTY_ENTRIES(I, DriversLicense, 223),
      VLX_PROPERTY_ENTRIES(I, DriversLicenseState, 224),
      VLX_PROPERTY_ENTRIES(I, ACHType, 225),
      VLX_PROPERTY_ENTRIES(I, Checknumber, 226),
      VLX_PROPERTY_ENTRIES(I, Phone, 227),
      method("ClearSensitiveFields", 228, &I::ClearSensitiveFields, {}),
      VLX_PROPERTY_ENTRIES(I, ACHFormat, 229),
      method("Validate", 230, &I::Validate, {}),
      VLX_PROPERTY_ENTRIES(I, devices, 231),
      method("clone", 232, &I::clone, {retVal()}),
      VLX_PROPERTY_ENTRIES(I, originalAmount, 233),
      VLX_PROPERTY_ENTRIES(I, SignatureReduction, 234),
      VLX_PROPERTY_ENTRIES(I, Text, 235),
      VLX_PROPERTY_ENTRIES(I, FileName, 236),
      VLX_PROPERTY_ENTRIES(I, FromDate, 237),
      VLX_PROPERTY_ENTRIES(I, ToDate, 238),
      VLX_PROPERTY_ENTRIES(I, ReportName, 239),
      VLX_PROPERTY_ENTRIES(I, Format, 240),
  };
  return table;
}

}  // namespace paymentcontrol
