#pragma once
// TCustomer ("Gateway Object"): the host's door to the stored customers and
// payment methods of the local payment server. Eight members send a command
// through the control's proxy and read the customer reference and payment id
// back; it carries the stored reference that the next card or ACH operation
// uses, and owns the customer fields and the security flags.
#include "paymentcontrol/objects/customer_fields.h"
#include "paymentcontrol/objects/object_support.h"
#include "paymentcontrol/objects/security_fields.h"

namespace paymentcontrol {

const platform::com::DispatchTable<ICustomer>& CustomerDispatchTable();

class TCustomer final
    : public platform::com::ComObject<
          TCustomer, platform::com::DispatchImpl<ICustomer, &CustomerDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{DB058568-9092-4845-947F-AA341A09E515}");
  // A host's own object: no owner link, no customer fields, no security fields.
  TCustomer() = default;
  explicit TCustomer(OwnerLinkRef link);
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  HRESULT AddCreditPayment(const std::string& CustRef, bool* Result) override;
  HRESULT SetConnectionParams(const std::string& SourceKey, const std::string& PIN,
                              const std::string& GiftServer,
                              const std::string& GiftServerPassword) override;
  VLX_STORED_TEXT(CustomerRef)
  VLX_STORED_TEXT(PaymentID)
  HRESULT AddCustomer(std::string* Result) override;
  HRESULT RunTransaction(const std::string& Param1, std::string* Result) override;
  HRESULT UpdateCustomer(const std::string& CustRef, bool* Result) override;
  HRESULT UpdatePayments(const std::string& CustRef, bool* Result) override;
  HRESULT CloseBatch(int32_t BatchID, bool* Result) override;
  HRESULT GetBatchStatus(std::string* Result) override;
  HRESULT populateCloseBatchFields(ILinkwell* Param1, bool* Result) override;
  HRESULT Clear() override;
  HRESULT Validate(bool* Result) override;
  HRESULT DeleteCustomer(const std::string& CustRef, bool* Result) override;
  VLX_STORED_TEXT(LastError)
  HRESULT get_CustomerFields(ComPtr<ICustomerFields>* Value) override;
  HRESULT put_CustomerFields(ICustomerFields* Value) override;
  HRESULT GetCustomerFields(const std::string& CustRef, ComPtr<ICustomerFields>* Result) override;
  HRESULT TestAccount(bool Silent, bool* Result) override;
  HRESULT SetParams(IUnknown* doc) override;
  HRESULT AddCheckPayment(const std::string& CustRef, bool* Result) override;
  HRESULT DeletePayment(const std::string& CustRef, const std::string& PaymentID,
                        bool* Result) override;
  HRESULT UpdateExpirationDate(const std::string& CustRef, const std::string& PaymentID,
                               bool* Result) override;
  HRESULT get_redirected(bool* Value) override;
  HRESULT put_redirected(bool Value) override;
  HRESULT get_SecurityFields(ComPtr<ISecurityFields>* Value) override;
  HRESULT put_SecurityFields(ISecurityFields* Value) override;
  HRESULT PreAuth(const std::string& Acct, const std::string& ExpDate, const std::string& Address,
                  const std::string& Zip, const std::string& CVV, bool* Result) override;
  HRESULT AccountActive(ILinkwell* Param1, bool* Result) override;
  HRESULT Report(const std::string& StartDate, const std::string& EndDate,
                 const std::string& ReportName, const std::string& OutputFormat,
                 std::string* Result) override;
  HRESULT SchedulePayments(const std::string& CustRef, bool* Result) override;
  HRESULT reportCustom(bool isCurrentBatch, bool* Result) override;

  // The held customer and security fields as the control's own objects; throws
  // ControlError when a host replaced them with its own object or null.
  ComPtr<TCustomerFields> OwnCustomerFields() const;
  ComPtr<TSecurityFields> OwnSecurityFields() const;
  const std::string& CustomerRef() const { return FCustomerRef; }
  const std::string& PaymentID() const { return FPaymentID; }
  void ClearReferences() {
    FCustomerRef.clear();
    FPaymentID.clear();
  }

 private:
  bool RunCustomerCommand(const char* command);
  HRESULT Command(const char* command, bool* Result);

  OwnerLinkRef FLinkwell;
  ComPtr<ICustomerFields> FCustomerFields;
  ComPtr<ISecurityFields> FSecurityFields;
  std::string FCustomerRef, FPaymentID, FLastError;
};

}  // namespace paymentcontrol
