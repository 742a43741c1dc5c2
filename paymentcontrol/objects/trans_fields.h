#pragma once
// TTransFields: what the host wants done next. It holds the next operation's
// amounts, account and billing data, its Level 2 details and its check or ACH
// data; each property's writer keeps only the characters that property allows,
// up to its length; the control writes it as the TransFields element of
// each request, empties the sensitive data after each transaction, and reads
// AmountTotal and ApprovalNumber back from the replies.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<ITransFields>& TransFieldsDispatchTable();

class TTransFields final
    : public platform::com::ComObject<
          TTransFields, platform::com::DispatchImpl<ITransFields, &TransFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{1F3D23F6-06D5-4C64-803F-CEB2D4665E3B}");
  TTransFields() = default;
  explicit TTransFields(OwnerLinkRef link) : lw(std::move(link)) {}
  ~TTransFields() override;
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  HRESULT get_AccountData(std::string* Value) override;
  HRESULT put_AccountData(const std::string& Value) override;
  VLX_STORED_VALUE(double, AmountTotal)
  HRESULT get_Cashier(std::string* Value) override;
  HRESULT put_Cashier(const std::string& Value) override;
  HRESULT get_ApprovalNumber(std::string* Value) override;
  HRESULT put_ApprovalNumber(const std::string& Value) override;
  HRESULT get_TransactionReference(std::string* Value) override;
  HRESULT put_TransactionReference(const std::string& Value) override;
  HRESULT get_AccountExpirationDate(std::string* Value) override;
  HRESULT put_AccountExpirationDate(const std::string& Value) override;
  HRESULT get_BillingStreetAddress(std::string* Value) override;
  HRESULT put_BillingStreetAddress(const std::string& Value) override;
  HRESULT get_BillingZip(std::string* Value) override;
  HRESULT put_BillingZip(const std::string& Value) override;
  HRESULT get_CVVNumber(std::string* Value) override;
  HRESULT put_CVVNumber(const std::string& Value) override;
  HRESULT get_Level2CustomerCode(std::string* Value) override;
  HRESULT put_Level2CustomerCode(const std::string& Value) override;
  HRESULT get_Level2OrderNumber(std::string* Value) override;
  HRESULT put_Level2OrderNumber(const std::string& Value) override;
  VLX_STORED_VALUE(double, Level2Tax)
  VLX_STORED_VALUE(double, AmountTip)
  VLX_STORED_TEXT(PinpadNumber)
  VLX_STORED_TEXT(PinpadBlock)
  VLX_STORED_TEXT(SMID)
  HRESULT Clear() override;
  HRESULT get_UniqueTransRef(std::string* Value) override;
  HRESULT put_UniqueTransRef(const std::string& Value) override;
  VLX_STORED_VALUE(double, AmountFee)
  VLX_STORED_VALUE(double, CashBack)
  HRESULT get_BillingName(std::string* Value) override;
  HRESULT put_BillingName(const std::string& Value) override;
  HRESULT get_Routing(std::string* Value) override;
  HRESULT put_Routing(const std::string& Value) override;
  HRESULT get_DriversLicense(std::string* Value) override;
  HRESULT put_DriversLicense(const std::string& Value) override;
  HRESULT get_DriversLicenseState(std::string* Value) override;
  HRESULT put_DriversLicenseState(const std::string& Value) override;
  HRESULT get_ACHType(std::string* Value) override;
  HRESULT put_ACHType(const std::string& Value) override;
  HRESULT get_Checknumber(std::string* Value) override;
  HRESULT put_Checknumber(const std::string& Value) override;
  HRESULT get_Phone(std::string* Value) override;
  HRESULT put_Phone(const std::string& Value) override;
  HRESULT ClearSensitiveFields() override;
  HRESULT get_ACHFormat(std::string* Value) override;
  HRESULT put_ACHFormat(const std::string& Value) override;
  HRESULT Validate() override;
  VLX_STORED_TEXT(devices)
  HRESULT clone(ComPtr<ITransFields>* Result) override;
  VLX_STORED_VALUE(double, originalAmount)
  VLX_STORED_VALUE(int32_t, SignatureReduction)
  VLX_STORED_TEXT(Text)
  HRESULT get_FileName(std::string* Value) override;
  HRESULT put_FileName(const std::string& Value) override;
  HRESULT get_FromDate(std::string* Value) override;
  HRESULT put_FromDate(const std::string& Value) override;
  HRESULT get_ToDate(std::string* Value) override;
  HRESULT put_ToDate(const std::string& Value) override;
  VLX_STORED_TEXT(ReportName)
  VLX_STORED_TEXT(Format)

  // Writes the TransFields element of a request under `root` (found anywhere
  // under it, or added as its child) from the control's transaction fields, for
  // the operation `trans`: AccountData and AccountExpirationDate first when the
  // configuration asks for encrypted swipes or `trans` is a gift type, then
  // every other request attribute in its fixed order, then the SecurityFields
  // child from the control's Customer object. Returns the element. Throws
  // ControlError when the control or one of its objects is out of reach.
  pugi::xml_node setTransFields(pugi::xml_node root, std::string_view trans);
  // AmountTotal from the reply's document element ("." decimals; missing or
  // unreadable: 0). The empty reply leaves AmountTotal as it was. Throws
  // XmlFormatError for a reply that is not well-formed.
  void setAmountTotal(std::string_view reply);
  void setAmountTotal(const pugi::xml_document& reply);
  // ApprovalNumber from the reply's document element, unfiltered (missing:
  // empty).
  void setResults(pugi::xml_node elemResults);
  // The operation the TransFields element was last written for.
  const std::string& trans() const { return trans_; }

 private:
  OwnerLinkRef lw;
  std::string FAccountData, FAccountExpirationDate, FApprovalNumber, FBillingName,
      FBillingStreetAddress, FBillingZip, FCashier, FCVVNumber, FTransactionReference,
      FLevel2CustomerCode, FLevel2OrderNumber, FPinpadNumber, FPinpadBlock, FSMID, FUniqueTransRef,
      FRouting, FPhone, FDriversLicense, FDriversLicenseState, FACHType, FACHFormat, FChecknumber,
      Fdevices, FText, FFileName, FReportName, FFormat, FFromDate, FToDate;
  double FAmountTotal = 0, FAmountTip = 0, FAmountFee = 0, ForiginalAmount = 0, FLevel2Tax = 0,
         FCashBack = 0;
  int32_t FSignatureReduction = 0;
  std::string trans_;
};

}  // namespace paymentcontrol
