/*
 * Turns a server reply into the properties a host reads after a request, and writes them out as
 * one masked log line. Text is parsed first and then goes to the document form of Populate, which
 * reads the root's attributes, offers a new location id for registration, informs the transaction
 * fields and fills the receipt object, in that order. Trouble in the registration or the
 * transaction fields is meant to leave the reply usable, so it is logged or noted beside
 * ResultMessage. The registrar is shared by the whole process, while the set of ids already seen
 * belongs to each object.
 */
#include "paymentcontrol/objects/results_fields.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/trans_fields.h"
#include "platform/text.h"

namespace paymentcontrol {
namespace {

// A static inside the function is constructed at first use, so a registrar can be installed during
// start-up regardless of the order in which files are initialized.
LocationRegistrar& Registrar() {
  static LocationRegistrar registrar;
  return registrar;
}

// The money form of the regional settings the control was built for (English,
// United States):
// "$1,234.50", negative "($1,234.50)".
std::string MoneyText(double value) {
  // Infinity and NaN would print as words rather than digits, so they are shown as zero.
  if (!std::isfinite(value)) value = 0;
  char digits[64];
  // The sign is dropped here and returns as parentheses at the end. A minus among the digits would
  // upset the grouping.
  std::snprintf(digits, sizeof digits, "%.2f", std::fabs(value));
  std::string whole = digits, fraction;
  if (size_t dot = whole.find('.'); dot != std::string::npos) {
    fraction = whole.substr(dot);
    whole.resize(dot);
  }
  std::string grouped;
  // A comma goes in wherever a multiple of three digits is left. For "1234", three are left at i =
  // 1, giving "1,234"; for "123", three are left at i = 0, where the first test prevents a leading
  // comma.
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  std::string text = "$" + grouped + fraction;
  // The text is compared as well as the sign, because a small negative can round to zero: -0.001
  // gives "$0.00", not "($0.00)", while -1234.5 gives "($1,234.50)".
  return value < 0 && text != "$0.00" ? "(" + text + ")" : text;
}

}  // namespace

// Replaces the earlier registrar for every results object. An empty function turns registration
// off, since Populate tests it before calling.
void SetLocationRegistrar(LocationRegistrar registrar) { Registrar() = std::move(registrar); }

// Both constructors create the receipt object, and the methods here use receipt_ without a null
// test. An object made this way has no link, so Populate skips the transaction fields and the log.
TResultsFields::TResultsFields() : receipt_(platform::com::makeObject<TReceiptFields>()) {}

TResultsFields::TResultsFields(OwnerLinkRef link)
    : lw(std::move(link)), receipt_(platform::com::makeObject<TReceiptFields>()) {}

// The mask is stored with X and shown with asterisks: a stored XXXX1234 reads as ****1234. The
// stored form is left alone, and get_LogString works from it.
HRESULT TResultsFields::get_MaskedAccount(std::string* Value) {
  if (!Value) return E_POINTER;
  *Value = ReplaceAllOccurrences(FMaskedAccount, "X", "*");
  return S_OK;
}

// Masking happens before storage, so the member holds the masked form whether the value came from
// a host or from a reply.
HRESULT TResultsFields::put_MaskedAccount(const std::string& Value) {
  FMaskedAccount = MaskReplyAccount(Value);
  return S_OK;
}

HRESULT TResultsFields::get_BillingName(std::string* Value) {
  if (!Value) return E_POINTER;
  *Value = FBillingName;
  return S_OK;
}

HRESULT TResultsFields::put_BillingName(const std::string& Value) {
  FBillingName = Value;
  // Works on the member in place, which is why the value is copied in first.
  FilterAndCap(FBillingName, 100, false, false);
  return S_OK;
}

// The set of location ids already seen is kept, so clearing the object does not cause an id to be
// registered again.
HRESULT TResultsFields::Clear() {
  FResultStatus = false;
  // The list is written by hand: a new text member is emptied only if its address is added here.
  for (std::string* s : {&FResultMessage,
                         &FMaskedAccount,
                         &FApprovalNumberResult,
                         &FAccountCardType,
                         &FAVSResponseCode,
                         &FAVSResponseText,
                         &FCVVResponseCode,
                         &FCVVResponseText,
                         &FUniqueTransID,
                         &FBillingName,
                         &FSignature,
                         &FAccountHash,
                         &FBatchNumber,
                         &FAccountExpiryDate,
                         &FAccountEntryMethod,
                         &FCardNickname,
                         &FReceipt,
                         &FAuthorizationMode,
                         &FCurrencyIndicator,
                         &FAID,
                         &FTVR,
                         &FIAD,
                         &FTSI,
                         &FARC,
                         &FCardHolderVerificationMethod,
                         &FEMVOfflineData})
    s->clear();
  FAmountBalance = FAmountProcessed = FAmountFee = FAmountBill = FAmountTipped = 0;
  // The receipt object is emptied, not replaced, so a host that already holds it sees the cleared
  // values.
  receipt_->Clear();
  return S_OK;
}

// The returned notes are dropped here; a host still sees them, because Populate has added them to
// ResultMessage.
HRESULT TResultsFields::populate(const std::string& Params) {
  return Guard("Veltrix32.ResultsFields", IResultsFields::iid, [&] { Populate(Params); });
}

ReadNotes TResultsFields::Populate(std::string_view reply) {
  pugi::xml_document doc;
  LoadXml(doc, reply);
  return Populate(doc);
}

ReadNotes TResultsFields::Populate(const pugi::xml_document& reply) {
  pugi::xml_node root = reply.document_element();
  // A missing attribute reads as empty text, so a value from an earlier reply does not linger in a
  // field this reply leaves out.
  auto text = [&](const char* name) { return GetAttributeDef(root, name, ""); };

  FResultMessage = text("ResultMessage");
  // A reply's account number is masked as a host's would be: no digit but the last four.
  FMaskedAccount = MaskReplyAccount(text("MaskedAccount"));
  FApprovalNumberResult = text("ApprovalNumberResult");
  FAccountCardType = text("AccountCardType");
  FAVSResponseCode = text("AVSResponseCode");
  FAVSResponseText = text("AVSResponseText");
  FCVVResponseCode = text("CVVResponseCode");
  FCVVResponseText = text("CVVResponseText");
  FAmountBalance = GetAttributeFloat(root, "AmountBalance");
  FTransactionType = text("TransactionType");
  FUniqueTransID = text("UniqueTransID");
  FBillingName = text("BillingName");
  // Letter case is ignored, but no other word counts: "True" gives true, while "1", "yes" or a
  // missing attribute gives false.
  FResultStatus = platform::toLower(text("ResultStatus")) == "true";
  FAmountProcessed = GetAttributeFloat(root, "AmountProcessed");
  FSignature = text("Signature");
  FAccountHash = text("AccountHash");
  FBatchNumber = text("BatchNumber");
  FLWVersion = text("LWVersion");
  FAccountExpiryDate = text("AccountExpiryDate");
  FAccountEntryMethod = text("AccountEntryMethod");
  FLocationID = text("LocationID");
  FCardNickname = text("CardNickname");
  // This is the Receipt attribute of the root. The child element of the same name is read
  // separately, into the receipt object below.
  FReceipt = text("Receipt");
  FAuthorizationMode = text("AuthorizationMode");
  FCurrencyIndicator = text("CurrencyIndicator");
  FAID = text("AID");
  FTVR = text("TVR");
  FIAD = text("IAD");
  FTSI = text("TSI");
  FARC = text("ARC");
  FCardHolderVerificationMethod = text("CardHolderVerificationMethod");
  FEMVOfflineData = text("EMVOfflineData");
  FAmountTipped = GetAttributeFloat(root, "AmountTipped");

  ReadNotes notes;
  // The insert comes first and runs even with no registrar installed. An id therefore counts as
  // seen from its first reply on, and this object does not offer it again, whether it was
  // registered, refused or met before a registrar was set.
  if (LocationDictionary.insert(FLocationID).second && Registrar()) {
    try {
      Registrar()(FLocationID);
    } catch (const std::exception& e) {
      // The registration file is a courtesy to an outside updater; it never
      // fails a reply. A refused location id goes to the control's log.
      ComPtr<ILog> log;
      // The log is reached through the control, so an object without a link drops the message.
      if (lw && SUCCEEDED(lw->control().get_OcxLog(&log)) && log) log->writeLog(e.what());
    } catch (...) {
    }
  }
  if (lw) {
    // A failure to reach or update the transaction fields becomes a note, and the receipt is still
    // read afterwards.
    try {
      SiblingOf<TTransFields>(lw, &ILinkwell::get_TransFields, "TransFields")->setResults(root);
    } catch (const std::exception& e) {
      notes.push_back(std::string("ApprovalNumber not passed on: ") + e.what());
    }
  }
  // Found, not added: the reply is shared with the objects that read it after this one.
  receipt_->Populate(FindNodeByName(root, "Receipt"));
  // Done after the reads because ResultMessage was overwritten above; a note added earlier would
  // have been lost.
  for (const std::string& note : notes) NoteBesideMessage(note);
  return notes;
}

void TResultsFields::NoteBesideMessage(const std::string& note) {
  // Keeps the reply's own message in front: "DECLINED" with note "a" becomes "DECLINED (a)", and a
  // second note "b" makes it "DECLINED (a) (b)". With no message, the first note stands alone.
  FResultMessage = FResultMessage.empty() ? note : FResultMessage + " (" + note + ")";
}

// Gives out the live receipt object, not a snapshot: a later Populate or Clear changes what the
// host sees through it.
HRESULT TResultsFields::get_ReceiptFields(ComPtr<IReceiptFields>* Value) {
  if (!Value) return E_POINTER;
  *Value = ComPtr<IReceiptFields>(receipt_.get());
  return S_OK;
}

// Separators have one or two spaces before the dash, depending on the field, so a program that
// splits this line must accept both. MaskedAccount and UniqueTransID go through maskers of their
// own instead of the text helper.
HRESULT TResultsFields::get_LogString(std::string* Value) {
  if (!Value) return E_POINTER;
  return Guard("Veltrix32.ResultsFields", IResultsFields::iid, [&] {
    // The texts a reply gave (a declined message among them) may carry a card number, which is
    // masked; the other numbers (approval and batch numbers above all) are what a dispute needs.
    auto text = [](std::string value) {
      // The parameter is a copy, so masking for the log leaves the property itself unchanged.
      MaskCardNumbers(value);
      return value;
    };
    *Value =
        "AccountCardType: " + text(FAccountCardType) +
        "  - AccountExpiryDate: " + text(FAccountExpiryDate) +
        "  - AccountEntryMethod: " + text(FAccountEntryMethod) +
        "  - AmountBalance: " + MoneyText(FAmountBalance) +
        "  - AmountBill: " + MoneyText(FAmountBill) + " - AmountFee: " + MoneyText(FAmountFee) +
        "  - AmountProcessed: " + MoneyText(FAmountProcessed) +
        " - AmountTipped: " + MoneyText(FAmountTipped) +
        " - ApprovalNumberResult: " + text(FApprovalNumberResult) +
        "  - CardNickname: " + text(FCardNickname) +
        "  - AVSResponseCode: " + text(FAVSResponseCode) +
        " - AVSResponseText: " + text(FAVSResponseText) + " - BatchNumber: " + text(FBatchNumber) +
        " - BillingName: " + text(FBillingName) + " - CVVResponseCode: " + text(FCVVResponseCode) +
        " - CVVResponseText: " + text(FCVVResponseText) +
        " - MaskedAccount: " + MaskAccountNumber(FMaskedAccount, false) +
        " - ResultMessage: " + text(FResultMessage) +
        " - ResultStatus: " + BoolText(FResultStatus) + " - Signature: " + text(FSignature) +
        " - TransactionType: " + text(FTransactionType) +
        " - UniqueTransID: " + MaskToLastFour(FUniqueTransID);
  });
}

const platform::com::DispatchTable<IResultsFields>& ResultsFieldsDispatchTable() {
  using namespace platform::com;
  using I = IResultsFields;
  // The numbers are what automation clients may have bound to, so a new member takes an unused one
  // and the existing ones stay. ReceiptFields and LogString are entered with propGet alone, which
  // makes them read-only to such clients.
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, ResultMessage, 202),
      VLX_PROPERTY_ENTRIES(I, MaskedAccount, 212),
      VLX_PROPERTY_ENTRIES(I, ApprovalNumberResult, 204),
      VLX_PROPERTY_ENTRIES(I, AccountCardType, 211),
      VLX_PROPERTY_ENTRIES(I, AVSResponseCode, 205),
      VLX_PROPERTY_ENTRIES(I, AVSResponseText, 206),
      VLX_PROPERTY_ENTRIES(I, CVVResponseCode, 207),
      VLX_PROPERTY_ENTRIES(I, CVVResponseText, 208),
      VLX_PROPERTY_ENTRIES(I, AmountBalance, 210),
      VLX_PROPERTY_ENTRIES(I, TransactionType, 214),
      VLX_PROPERTY_ENTRIES(I, UniqueTransID, 215),
      method("Clear", 213, &I::Clear, {}),
      VLX_PROPERTY_ENTRIES(I, BillingName, 203),
      VLX_PROPERTY_ENTRIES(I, ResultStatus, 201),
      VLX_PROPERTY_ENTRIES(I, AmountProcessed, 209),
      VLX_PROPERTY_ENTRIES(I, Signature, 217),
      method("populate", 218, &I::populate, {in("Params")}),
      VLX_PROPERTY_ENTRIES(I, AmountFee, 219),
      VLX_PROPERTY_ENTRIES(I, AmountBill, 220),
      propGet("ReceiptFields", 216, &I::get_ReceiptFields),
      propGet("LogString", 221, &I::get_LogString),
      VLX_PROPERTY_ENTRIES(I, AccountHash, 222),
      VLX_PROPERTY_ENTRIES(I, BatchNumber, 223),
      VLX_PROPERTY_ENTRIES(I, LWVersion, 224),
      VLX_PROPERTY_ENTRIES(I, AccountExpiryDate, 225),
      VLX_PROPERTY_ENTRIES(I, AccountEntryMethod, 226),
      VLX_PROPERTY_ENTRIES(I, LocationID, 227),
      VLX_PROPERTY_ENTRIES(I, CardNickname, 228),
      VLX_PROPERTY_ENTRIES(I, Receipt, 229),
      VLX_PROPERTY_ENTRIES(I, AuthorizationMode, 230),
      VLX_PROPERTY_ENTRIES(I, CurrencyIndicator, 231),
      VLX_PROPERTY_ENTRIES(I, AID, 232),
      VLX_PROPERTY_ENTRIES(I, TVR, 233),
      VLX_PROPERTY_ENTRIES(I, IAD, 234),
      VLX_PROPERTY_ENTRIES(I, TSI, 235),
      VLX_PROPERTY_ENTRIES(I, ARC, 236),
      VLX_PROPERTY_ENTRIES(I, CardHolderVerificationMethod, 237),
      VLX_PROPERTY_ENTRIES(I, EMVOfflineData, 238),
      VLX_PROPERTY_ENTRIES(I, AmountTipped, 239),
  };
  return table;
}

}  // namespace paymentcontrol
