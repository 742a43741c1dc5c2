/*
 * The control object that a host drives through COM: it owns the field objects the host fills in
 * and reads, and passes each payment operation by name to a command cycle. A host sets the fields,
 * calls an operation, which goes through Operation and Run to the cycle, and then reads the
 * results. ReadReply spreads a server reply over the field objects, and ClearAfterCommand removes
 * what must not stay for the next command. Proxy, log and cycle come from factories set beforehand
 * with SetLinkwellParts and may be absent, so the code tests for them before use. The dispatch
 * table at the end maps names and numbers to these methods for late binding.
 */
#include "paymentcontrol/control/linkwell.h"

#include <QApplication>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/certificate_fields.h"
#include "paymentcontrol/objects/proxy_calls.h"
#include "paymentcontrol/objects/utilities.h"

namespace paymentcontrol {
namespace {

constexpr const char* kProgId = "Veltrix32.Linkwell";

// One set of factories for the whole process, made at first use, so it is ready even for a call
// made while other statics are still being set up.
LinkwellParts& Parts() {
  static LinkwellParts parts;
  return parts;
}

// An interface property: an added reference to the field (null stays null).
template <class I, class T>
HRESULT Hand(ComPtr<I>* out, const ComPtr<T>& field) {
  // A null field is no error: the caller gets S_OK and a null pointer, so it has to test the
  // pointer and not only the result.
  if (!out) return E_POINTER;
  *out = ComPtr<I>(field.get());
  return S_OK;
}

}  // namespace

// Takes effect for controls made afterwards. An existing control keeps the proxy, log and cycle it
// was built with, and an empty LinkwellParts switches all three off for new ones.
void SetLinkwellParts(LinkwellParts parts) { Parts() = std::move(parts); }

// The field objects share link_ as their way back to this control. It is a separate shared object
// because a host may hold a field object longer than the control itself; the destructor then cuts
// the link.
TLinkwell::TLinkwell() : link_(std::make_shared<OwnerLink>(static_cast<ILinkwell*>(this))) {
  using platform::com::makeObject;
  FResultsFields = makeObject<TResultsFields>(link_);
  FResultsFeeFields = makeObject<TResultsFields>(link_);
  FTransFields = makeObject<TTransFields>(link_);
  FFSATransFields = makeObject<TFSATransFields>(link_);
  FFormFields = makeObject<TFormFields>(link_);
  FCommunicationFields = makeObject<TCommunicationFields>(link_);
  FReportsFields = makeObject<TReportsFields>(link_);
  FCloseBatchFields = makeObject<TCloseBatchFields>();
  FConfigFields = makeObject<TConfigFields>(link_);
  FCertificateFields = makeObject<TCertificateFields>(link_);
  FUtilities = makeObject<TUtilities>(link_);
  FCustomer = makeObject<TCustomer>(link_);
  // Checked in one place before anything below uses the objects, so a failed creation ends the
  // construction instead of a null pointer being called.
  if (!FResultsFields || !FResultsFeeFields || !FTransFields || !FFSATransFields || !FFormFields ||
      !FCommunicationFields || !FReportsFields || !FCloseBatchFields || !FConfigFields ||
      !FCertificateFields || !FUtilities || !FCustomer)
    throw std::bad_alloc();
  const LinkwellParts& parts = Parts();
  if (parts.makeProxy) FProxy = parts.makeProxy(link_);
  FShowDialog = true;
  FResultsFields->Clear();
  FResultsFeeFields->Clear();
  FTransFields->Clear();
  FFSATransFields->Clear();
  FFormFields->Clear();
  FCommunicationFields->Clear();
  FReportsFields->Clear();
  FCloseBatchFields->Clear();
  FConfigFields->Clear();
  FCustomer->Clear();
  FCertificateFields->ClearServerCertificate();
  FwasSwipeEncrypted = false;
  // The log and the cycle are made last, since both are handed this control and may turn to its
  // fields, which by now exist and are cleared.
  if (parts.makeLog) {
    FOcxLog = parts.makeLog();
    if (FOcxLog) FOcxLog->SetLW(this);
  }
  if (parts.makeCommandCycle) cycle_ = parts.makeCommandCycle(*this);
}

TLinkwell::~TLinkwell() {
  // Cleared while all the parts are still there. Its result is dropped, since a destructor has no
  // caller to give it to.
  Clear();
  // The cycle goes before the proxy and before the link is cut, so it never sees a control that is
  // half taken down.
  cycle_.reset();
  FProxy.reset();
  FCustomer.reset();
  // Objects the host still holds stay alive on their own counts; their link now
  // fails cleanly.
  link_->release();
  delete form_.data();  // unless the host's window deleted it already
}

// The window is made at first need, so a control that is used without one costs none. Qt widgets
// need a QApplication; in a process with only a QCoreApplication, or with no application object,
// this returns null and the callers answer E_UNEXPECTED.
TLinkwellForm* TLinkwell::Form_() {
  if (!form_ && qobject_cast<QApplication*>(QCoreApplication::instance()))
    form_ = new TLinkwellForm();
  return form_.data();
}

HRESULT TLinkwell::GetWidget(QWidget** widget) {
  if (!widget) return E_POINTER;
  *widget = Form_();
  return *widget ? S_OK : E_UNEXPECTED;
}

// Qt hides a widget when its parent is set, so the host has to call Shown afterwards, also when
// the form was visible before. A null parent is allowed and makes the form a window of its own.
HRESULT TLinkwell::SetParentWidget(QWidget* parent) {
  TLinkwellForm* form = Form_();
  if (!form) return E_UNEXPECTED;
  // Inside a host's window it is a plain child; alone it is its own borderless window.
  form->setParent(parent, parent ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint);
  return S_OK;
}

HRESULT TLinkwell::Shown() {
  TLinkwellForm* form = Form_();
  if (!form) return E_UNEXPECTED;
  form->show();
  return S_OK;
}

// Without a command cycle the operation fails in the ordinary way: false is returned and the
// results carry the reason, so a host that reads its results finds it there.
bool TLinkwell::Run(const std::string& operation) {
  if (cycle_) return cycle_->RunCommand(operation);
  FResultsFields->SetStatus(false, kNoServerLink);
  return false;
}

// The common path of the operations. The result is set to false before the work starts, so a host
// that ignores the HRESULT of a failed call does not read a leftover true as an approval.
HRESULT TLinkwell::Operation(const char* name, bool* Result) {
  if (!Result) return E_POINTER;
  *Result = false;
  return Guard(kProgId, ILinkwell::iid, [&] { *Result = Run(name); });
}

HRESULT TLinkwell::CreditSale(bool* Result) { return Operation("CreditSale", Result); }
HRESULT TLinkwell::CreditReturn(bool* Result) { return Operation("CreditReturn", Result); }
HRESULT TLinkwell::CreditAuth(bool* Result) { return Operation("CreditAuth", Result); }
HRESULT TLinkwell::CreditForce(bool* Result) { return Operation("CreditForce", Result); }
// The cycle knows this operation as "Void". Code that compares operation names has to use that,
// not the name of the method.
HRESULT TLinkwell::GenericVoid(bool* Result) { return Operation("Void", Result); }
HRESULT TLinkwell::GiftAddValue(bool* Result) { return Operation("GiftAddValue", Result); }
HRESULT TLinkwell::GiftRedeem(bool* Result) { return Operation("GiftRedeem", Result); }
HRESULT TLinkwell::CloseBatch(bool* Result) { return Operation("CloseBatch", Result); }
HRESULT TLinkwell::DebitSale(bool* Result) { return Operation("DebitSale", Result); }
HRESULT TLinkwell::CreditAddTip(bool* Result) { return Operation("CreditAddTip", Result); }
HRESULT TLinkwell::GiftBalance(bool* Result) { return Operation("GiftBalance", Result); }
HRESULT TLinkwell::DebitReturn(bool* Result) { return Operation("DebitReturn", Result); }
HRESULT TLinkwell::GiftRedeemMax(bool* Result) { return Operation("GiftRedeemMax", Result); }
HRESULT TLinkwell::PinpadLoaded(bool* Result) { return Operation("PinpadLoaded", Result); }
HRESULT TLinkwell::RequestSignature(bool* Result) { return Operation("RequestSignature", Result); }
HRESULT TLinkwell::ACHSale(bool* Result) { return Operation("ACHSale", Result); }
HRESULT TLinkwell::ACHReturn(bool* Result) { return Operation("ACHReturn", Result); }
HRESULT TLinkwell::GiftVoid(bool* Result) { return Operation("GiftVoid", Result); }
HRESULT TLinkwell::AccountActive(bool* Result) { return Operation("AccountActive", Result); }
HRESULT TLinkwell::CreditSaveCard(bool* Result) { return Operation("CreditSaveCard", Result); }
HRESULT TLinkwell::ShowForm(bool* Result) { return Operation("ShowForm", Result); }

// This member has no result for the host, but Operation refuses a null pointer, so the outcome
// goes into a local variable. A failed reset shows in the HRESULT only if it was thrown.
HRESULT TLinkwell::ResetPinpad() {
  bool dropped = false;
  return Operation("ResetPinpad", &dropped);
}

HRESULT TLinkwell::DisplayText(const std::string& Text, bool* Result) {
  if (!Result) return E_POINTER;
  *Result = false;
  // The text is stored first, because the cycle is started with the operation name alone. It stays
  // in the transaction fields after the call, until something clears them.
  FTransFields->put_Text(Text);
  return Operation("DisplayText", Result);
}

HRESULT TLinkwell::get_Version(std::string* Value) {
  if (!Value) return E_POINTER;
  Value->clear();
  return Guard(kProgId, ILinkwell::iid, [&] {
    if (cycle_) *Value = cycle_->Version();
  });
}

// The result starts out as the given parameters, so without a cycle, or when its Setup throws, the
// host gets its own text back and not an empty one. Without a cycle the call still returns S_OK,
// and the reason is found in the results.
HRESULT TLinkwell::Setup(const std::string& Params, std::string* Result) {
  if (!Result) return E_POINTER;
  *Result = Params;
  return Guard(kProgId, ILinkwell::iid, [&] {
    if (cycle_) {
      *Result = cycle_->Setup(Params);
    } else {
      FResultsFields->SetStatus(false, kNoServerLink);
    }
  });
}

// Without a cycle the answer is an empty text and S_OK; unlike Setup, this leaves the results as
// they are.
HRESULT TLinkwell::SetDevices(const std::string& Param1, std::string* Result) {
  if (!Result) return E_POINTER;
  Result->clear();
  return Guard(kProgId, ILinkwell::iid, [&] {
    if (cycle_) *Result = cycle_->SetDevices(Param1);
  });
}

// CheckCall raises a failed HRESULT of the proxy as an exception, so that it reaches the host
// through Guard like the control's own errors. With no proxy the call succeeds and answers false.
HRESULT TLinkwell::LoadSetup(const std::string& Params, bool* Result) {
  if (!Result) return E_POINTER;
  *Result = false;
  return Guard(kProgId, ILinkwell::iid, [&] {
    if (FProxy) CheckCall(FProxy->LoadSetup(Params, Result));
  });
}

HRESULT TLinkwell::LoadDevices(const std::string& xmlString, bool* Result) {
  if (!Result) return E_POINTER;
  *Result = false;
  return Guard(kProgId, ILinkwell::iid, [&] {
    if (FProxy) CheckCall(FProxy->LoadDevices(xmlString, Result));
  });
}

// Prepares the control for a new transaction. The communication, configuration and certificate
// fields are left alone, so a host does not have to set up its connection again; the constructor
// is where those get their first clearing.
HRESULT TLinkwell::Clear() {
  return Guard(kProgId, ILinkwell::iid, [&] {
    FTransFields->Clear();
    FFSATransFields->Clear();
    FFormFields->Clear();
    FResultsFields->Clear();
    FResultsFields->put_TransactionType("");
    FResultsFeeFields->Clear();
    FCloseBatchFields->Clear();
    FReportsFields->Clear();
    if (FMultiTrans) FMultiTrans->Clear();
    // The Customer object empties its references even when its customer fields fail to
    // clear (a host set them to Nothing); that failure is the host's to see.
    const HRESULT customer = FCustomer ? FCustomer->Clear() : S_OK;
    FShowDialog = true;
    try {
      CheckCall(customer);
    } catch (const std::exception& e) {
      throw ControlError(std::string("The customer fields were not cleared: ") + e.what());
    }
  });
}

HRESULT TLinkwell::LoadProfile(const std::string&, bool* Result) { return SetOut(Result, false); }

// Reads the status of the results object at the moment of the call, so it follows the last
// command, and a Clear takes an approval away.
HRESULT TLinkwell::get_IsApproved(bool* Value) { return SetOut(Value, FResultsFields->Status()); }

HRESULT TLinkwell::get_ResultsFields(ComPtr<IResultsFields>* Value) {
  return Hand(Value, FResultsFields);
}
HRESULT TLinkwell::get_CloseBatchFields(ComPtr<ICloseBatchFields>* Value) {
  return Hand(Value, FCloseBatchFields);
}
HRESULT TLinkwell::get_TransFields(ComPtr<ITransFields>* Value) {
  return Hand(Value, FTransFields);
}
HRESULT
TLinkwell::get_CommunicationFields(ComPtr<ICommunicationFields>* Value) {
  return Hand(Value, FCommunicationFields);
}
HRESULT TLinkwell::get_ReportsFields(ComPtr<IReportsFields>* Value) {
  return Hand(Value, FReportsFields);
}
HRESULT TLinkwell::get_ConfigFields(ComPtr<IConfigFields>* Value) {
  return Hand(Value, FConfigFields);
}
HRESULT TLinkwell::get_CertificateFields(ComPtr<ICertificateFields>* Value) {
  return Hand(Value, FCertificateFields);
}
HRESULT TLinkwell::get_Utilities(ComPtr<IUtilities>* Value) { return Hand(Value, FUtilities); }
HRESULT TLinkwell::get_ResultsFeeFields(ComPtr<IResultsFields>* Value) {
  return Hand(Value, FResultsFeeFields);
}
HRESULT TLinkwell::get_MultiTrans(ComPtr<IMultiTrans>* Value) { return Hand(Value, FMultiTrans); }
HRESULT TLinkwell::get_Customer(ComPtr<ICustomer>* Value) { return Hand(Value, FCustomer); }
HRESULT TLinkwell::get_FSATransFields(ComPtr<IFSATransFields>* Value) {
  return Hand(Value, FFSATransFields);
}
HRESULT TLinkwell::get_FormFields(ComPtr<IFormFields>* Value) { return Hand(Value, FFormFields); }
HRESULT TLinkwell::get_Proxy(ComPtr<IProxy>* Value) { return Hand(Value, FProxy); }
HRESULT TLinkwell::get_OcxLog(ComPtr<ILog>* Value) { return Hand(Value, FOcxLog); }

// Replaces the proxy and drops this control's reference to the old one. Null is accepted and
// leaves the control without a proxy, which LoadSetup and LoadDevices then answer with false.
HRESULT TLinkwell::put_Proxy(IProxy* Value) {
  FProxy = ComPtr<IProxy>(Value);
  return S_OK;
}

HRESULT TLinkwell::put_OcxLog(ILog* Value) {
  FOcxLog = ComPtr<ILog>(Value);
  return S_OK;
}

HRESULT TLinkwell::TransferData(const std::string&, const std::string&, std::string* Result) {
  return SetOut(Result, std::string());
}

// No fee is worked out. Both pointers are required all the same, so a caller that leaves one out
// gets an error instead of a silent success.
HRESULT TLinkwell::GetFees(const std::string&, double, double* CreditFeeAmount,
                           double* DebitFeeAmount, const std::string&) {
  // The in/out amounts keep the values they came with.
  if (!CreditFeeAmount || !DebitFeeAmount) return E_POINTER;
  return S_OK;
}

HRESULT TLinkwell::TreatSwipe(const std::string&, std::string* Result) {
  return SetOut(Result, std::string());
}
HRESULT TLinkwell::SetException(const std::string&) { return S_OK; }
HRESULT TLinkwell::SetParams(const std::string&) { return S_OK; }
HRESULT TLinkwell::get_showDialog(bool* Value) { return SetOut(Value, FShowDialog); }
HRESULT TLinkwell::put_showDialog(bool Value) {
  FShowDialog = Value;
  return S_OK;
}
HRESULT TLinkwell::ReportTransactions(bool* Result) { return SetOut(Result, false); }
HRESULT TLinkwell::ReportOpenBatch(bool* Result) { return SetOut(Result, false); }
HRESULT TLinkwell::closeDevices() { return S_OK; }
// Answers false whatever was stored: a host that writes true and reads the property back gets
// false.
HRESULT TLinkwell::get_wasSwipeEncrypted(bool* Value) { return SetOut(Value, false); }
HRESULT TLinkwell::put_wasSwipeEncrypted(bool Value) {
  FwasSwipeEncrypted = Value;
  return S_OK;
}

// Spreads one server reply over the field objects. An error in the batch fields or the results
// ends the reading and reaches the caller, while an error in the other parts becomes a note beside
// the result message, so that a detail that cannot be read does not hide whether the payment went
// through.
void TLinkwell::ReadReply(const std::string& operation, std::string_view reply) {
  // Parsed once for every object that reads it.
  pugi::xml_document doc;
  try {
    // Parsing comes before any field is touched, so the fields still hold their earlier values
    // when the reply cannot be used.
    LoadXml(doc, reply);  // a reply that is not well-formed changes nothing
  } catch (const XmlFormatError&) {
    // Cut short or garbled: the server may have done the transaction all the same.
    throw ControlError(kReplyNotADocument);
  }
  if (operation == "CloseBatch") FCloseBatchFields->Populate(doc);
  // The results are filled before the secondary parts, because the notes of those parts are added
  // to this same object.
  FResultsFields->Populate(doc);
  // Runs one reader and passes its notes on. If reading FormFields throws "bad value", the note
  // says "FormFields not read: bad value" and the next part is still read.
  auto secondary = [&](const char* what, auto&& read) {
    try {
      for (const std::string& note : read()) FResultsFields->NoteBesideMessage(note);
    } catch (const std::exception& e) {
      FResultsFields->NoteBesideMessage(std::string(what) + " not read: " + e.what());
    }
  };
  secondary("CustomerFields", [&] { return FCustomer->OwnCustomerFields()->Populate(doc); });
  secondary("FormFields", [&] { return FFormFields->Populate(doc); });
  if (operation != "ResetPinpad") {
    secondary("AmountTotal", [&] {
      FTransFields->setAmountTotal(doc);
      // setAmountTotal has no notes to give, so an empty list satisfies the loop in secondary.
      return ReadNotes();
    });
  }
}

// Has to run after the command has used its data: it wipes the fields that were sent. The FSA
// fields are cleared for every operation, the sensitive fields for transaction types and saved
// cards, and the customer references for the operations listed here.
void TLinkwell::ClearAfterCommand(const std::string& operation) {
  // Saving a card carries the card data too, though it is no transaction type.
  if (TransTypeFromName(operation) != kInvalidTransType || operation == "CreditSaveCard")
    FTransFields->ClearSensitiveFields();
  static const char* const kReferenceOperations[] = {
      "ACHReturn",    "ACHSale",    "CreditAddTip",   "CreditAuth",  "CreditForce",
      "CreditReturn", "CreditSale", "CreditSaveCard", "DebitReturn", "DebitSale"};
  // The names must match exactly. "CreditSale" clears the references; "GiftVoid" is not listed, so
  // they stay for the next command.
  for (const char* name : kReferenceOperations)
    if (operation == name) FCustomer->ClearReferences();
  FFSATransFields->Clear();
}

std::string TLinkwell::ProxyVersionText() {
  // Made from the library's own version once: every request carries it.
  static const std::string text = [] {
    std::vector<std::string> parts = SplitString('.', kVeltrix32FileVersion);
    return parts.at(0) + "." + parts.at(1) + " build " + parts.at(2) + "." + parts.at(3) +
           " Secure Mode";
  }();
  return text;
}

HRESULT TLinkwell::get_ProxyVersion(std::string* Value) {
  return SetOut(Value, ProxyVersionText());
}

const platform::com::DispatchTable<ILinkwell>& LinkwellDispatchTable() {
  using namespace platform::com;
  using I = ILinkwell;
  // Built once and shared by all controls. Hosts may have the numbers compiled in, so an existing
  // DISPID must not be changed or reused; the order of the lines has no meaning. Each argument
  // list has to follow the parameters of its method in order, with retVal for the final output.
  // VLX_PROPERTY_ENTRIES adds both the reader and the writer under one number, and the invoke
  // flags choose between them.
  static const DispatchTable<I> table{
      method("CreditSale", 236, &I::CreditSale, {retVal()}),
      method("CreditReturn", 237, &I::CreditReturn, {retVal()}),
      method("CreditAuth", 238, &I::CreditAuth, {retVal()}),
      method("CreditForce", 239, &I::CreditForce, {retVal()}),
      method("GenericVoid", 242, &I::GenericVoid, {retVal()}),
      method("GiftAddValue", 243, &I::GiftAddValue, {retVal()}),
      method("GiftRedeem", 244, &I::GiftRedeem, {retVal()}),
      method("CloseBatch", 249, &I::CloseBatch, {retVal()}),
      method("DebitSale", 255, &I::DebitSale, {retVal()}),
      propGet("Version", 268, &I::get_Version),
      method("Clear", 272, &I::Clear, {}),
      method("LoadProfile", 273, &I::LoadProfile, {in("Profile"), retVal()}),
      propGet("IsApproved", 274, &I::get_IsApproved),
      method("CreditAddTip", 282, &I::CreditAddTip, {retVal()}),
      method("GiftBalance", 289, &I::GiftBalance, {retVal()}),
      method("DebitReturn", 290, &I::DebitReturn, {retVal()}),
      method("LoadSetup", 296, &I::LoadSetup, {in("Params"), retVal()}),
      method("Setup", 297, &I::Setup, {in("Params"), retVal()}),
      propGet("ResultsFields", 277, &I::get_ResultsFields),
      propGet("CloseBatchFields", 278, &I::get_CloseBatchFields),
      propGet("TransFields", 279, &I::get_TransFields),
      propGet("CommunicationFields", 280, &I::get_CommunicationFields),
      propGet("ReportsFields", 305, &I::get_ReportsFields),
      method("GiftRedeemMax", 309, &I::GiftRedeemMax, {retVal()}),
      method("PinpadLoaded", 264, &I::PinpadLoaded, {retVal()}),
      method("SetDevices", 265, &I::SetDevices, {in("Param1"), retVal()}),
      propGet("ConfigFields", 216, &I::get_ConfigFields),
      propGet("CertificateFields", 214, &I::get_CertificateFields),
      method("LoadDevices", 201, &I::LoadDevices, {in("xmlString"), retVal()}),
      propGet("Utilities", 209, &I::get_Utilities),
      method("RequestSignature", 206, &I::RequestSignature, {retVal()}),
      propGet("ResultsFeeFields", 207, &I::get_ResultsFeeFields),
      method("TransferData", 202, &I::TransferData, {in("Params"), in("Request"), retVal()}),
      propGet("MultiTrans", 203, &I::get_MultiTrans),
      method("GetFees", 204, &I::GetFees,
             {in("Port"), in("BillAmount"), inOut("CreditFeeAmount"), inOut("DebitFeeAmount"),
              optionalIn("Account", Variant(""))}),
      propGet("Customer", 205, &I::get_Customer),
      method("TreatSwipe", 208, &I::TreatSwipe, {in("Param1"), retVal()}),
      method("ACHSale", 210, &I::ACHSale, {retVal()}),
      method("ACHReturn", 211, &I::ACHReturn, {retVal()}),
      method("GiftVoid", 212, &I::GiftVoid, {retVal()}),
      method("SetException", 213, &I::SetException, {in("ex")}),
      method("SetParams", 215, &I::SetParams, {in("Param1")}),
      VLX_PROPERTY_ENTRIES(I, showDialog, 217),
      method("AccountActive", 218, &I::AccountActive, {retVal()}),
      method("ResetPinpad", 219, &I::ResetPinpad, {}),
      method("ReportTransactions", 220, &I::ReportTransactions, {retVal()}),
      method("ReportOpenBatch", 221, &I::ReportOpenBatch, {retVal()}),
      method("closeDevices", 222, &I::closeDevices, {}),
      method("DisplayText", 223, &I::DisplayText, {in("Text"), retVal()}),
      VLX_PROPERTY_ENTRIES(I, wasSwipeEncrypted, 224),
      VLX_PROPERTY_ENTRIES(I, Proxy, 226),
      propGet("ProxyVersion", 225, &I::get_ProxyVersion),
      method("CreditSaveCard", 227, &I::CreditSaveCard, {retVal()}),
      VLX_PROPERTY_ENTRIES(I, OcxLog, 228),
      propGet("FSATransFields", 229, &I::get_FSATransFields),
      propGet("FormFields", 230, &I::get_FormFields),
      method("ShowForm", 231, &I::ShowForm, {retVal()}),
  };
  return table;
}

}  // namespace paymentcontrol
