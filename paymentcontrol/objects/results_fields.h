#pragma once
// TResultsFields: the result object of the payment control. populate reads the
// attributes of the reply's document element into the properties, hands the
// Receipt element to the owned receipt object, passes ApprovalNumber to the
// control's transaction fields and has each new location id registered once.
#include <functional>
#include <set>

#include "paymentcontrol/objects/object_support.h"
#include "paymentcontrol/objects/receipt_fields.h"

namespace paymentcontrol {

const platform::com::DispatchTable<IResultsFields>& ResultsFieldsDispatchTable();

// What populate calls once per results object for each location id it has not
// seen (the empty id included). The library installs the registration of the
// control; none by default.
using LocationRegistrar = std::function<void(const std::string& locationId)>;
void SetLocationRegistrar(LocationRegistrar registrar);

class TResultsFields final
    : public platform::com::ComObject<
          TResultsFields,
          platform::com::DispatchImpl<IResultsFields, &ResultsFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{8D670730-193E-49B6-8531-42C53D9E0EC0}");
  TResultsFields();
  explicit TResultsFields(OwnerLinkRef link);
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  VLX_STORED_TEXT(ResultMessage)
  HRESULT get_MaskedAccount(std::string* Value) override;
  HRESULT put_MaskedAccount(const std::string& Value) override;
  VLX_STORED_TEXT(ApprovalNumberResult)
  VLX_STORED_TEXT(AccountCardType)
  VLX_STORED_TEXT(AVSResponseCode)
  VLX_STORED_TEXT(AVSResponseText)
  VLX_STORED_TEXT(CVVResponseCode)
  VLX_STORED_TEXT(CVVResponseText)
  VLX_STORED_VALUE(double, AmountBalance)
  VLX_STORED_TEXT(TransactionType)
  VLX_STORED_TEXT(UniqueTransID)
  HRESULT Clear() override;
  HRESULT get_BillingName(std::string* Value) override;
  HRESULT put_BillingName(const std::string& Value) override;
  VLX_STORED_VALUE(bool, ResultStatus)
  VLX_STORED_VALUE(double, AmountProcessed)
  VLX_STORED_TEXT(Signature)
  HRESULT populate(const std::string& Params) override;
  VLX_STORED_VALUE(double, AmountFee)
  VLX_STORED_VALUE(double, AmountBill)
  HRESULT get_ReceiptFields(ComPtr<IReceiptFields>* Value) override;
  HRESULT get_LogString(std::string* Value) override;
  VLX_STORED_TEXT(AccountHash)
  VLX_STORED_TEXT(BatchNumber)
  VLX_STORED_TEXT(LWVersion)
  VLX_STORED_TEXT(AccountExpiryDate)
  VLX_STORED_TEXT(AccountEntryMethod)
  VLX_STORED_TEXT(LocationID)
  VLX_STORED_TEXT(CardNickname)
  VLX_STORED_TEXT(Receipt)
  VLX_STORED_TEXT(AuthorizationMode)
  VLX_STORED_TEXT(CurrencyIndicator)
  VLX_STORED_TEXT(AID)
  VLX_STORED_TEXT(TVR)
  VLX_STORED_TEXT(IAD)
  VLX_STORED_TEXT(TSI)
  VLX_STORED_TEXT(ARC)
  VLX_STORED_TEXT(CardHolderVerificationMethod)
  VLX_STORED_TEXT(EMVOfflineData)
  VLX_STORED_VALUE(double, AmountTipped)

  // Reads a reply. ResultStatus comes from the reply's own status attribute;
  // what could not be read besides (the transaction fields out of reach, a
  // failing registration) is noted beside ResultMessage and returned. Throws
  // XmlFormatError for a reply that is not well-formed; nothing changes then.
  // The empty reply gives every default.
  ReadNotes Populate(std::string_view reply);
  // The same from a reply parsed already (LoadXml), which several objects read in turn.
  ReadNotes Populate(const pugi::xml_document& reply);
  // Adds a note of a failed secondary read beside ResultMessage.
  void NoteBesideMessage(const std::string& note);
  void SetStatus(bool status, const std::string& message) {
    FResultStatus = status;
    FResultMessage = message;
  }
  bool Status() const { return FResultStatus; }
  const std::string& Message() const { return FResultMessage; }
  const std::string& SignatureText() const { return FSignature; }
  TReceiptFields& ReceiptObject() { return *receipt_; }

 private:
  OwnerLinkRef lw;
  ComPtr<TReceiptFields> receipt_;
  std::set<std::string> LocationDictionary;
  std::string FResultMessage, FMaskedAccount, FApprovalNumberResult, FAccountCardType,
      FAVSResponseCode, FAVSResponseText, FCVVResponseCode, FCVVResponseText, FTransactionType,
      FUniqueTransID, FBillingName, FSignature, FAccountHash, FBatchNumber, FLWVersion,
      FAccountExpiryDate, FAccountEntryMethod, FLocationID, FCardNickname, FReceipt,
      FAuthorizationMode, FCurrencyIndicator, FAID, FTVR, FIAD, FTSI, FARC,
      FCardHolderVerificationMethod, FEMVOfflineData;
  double FAmountBalance = 0, FAmountProcessed = 0, FAmountFee = 0, FAmountBill = 0,
         FAmountTipped = 0;
  bool FResultStatus = false;
};

}  // namespace paymentcontrol
