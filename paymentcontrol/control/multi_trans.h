#pragma once
// TMultiTrans: the empty multi-transaction object. Only a host's own request
// through its class factory creates one; every member succeeds and does
// nothing, and every out value is set (0, the empty text or null).
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<IMultiTrans>& MultiTransDispatchTable();

class TMultiTrans final
    : public platform::com::ComObject<
          TMultiTrans, platform::com::DispatchImpl<IMultiTrans, &MultiTransDispatchTable>> {
 public:
  HRESULT AddTransaction(const std::string& Port, double Amount) override;
  HRESULT GetResults(const std::string& Port, ComPtr<IResultsFields>* Result) override;
  HRESULT get_AmountCreditFee(double* Value) override;
  HRESULT get_TransactionCount(int32_t* Value) override;
  HRESULT GetTransParams(int32_t Index, std::string* Port, double* Amount) override;
  HRESULT get_Amount(double* Value) override;
  HRESULT SetResults(const std::string& Port, IResultsFields* Results) override;
  HRESULT get_AmountDebitFee(double* Value) override;
  HRESULT Clear() override;
  HRESULT ShowResults(std::string* Param) override;
  HRESULT get_AmountProcessed(double* Value) override;
  HRESULT get_AmountFeeProcessed(double* Value) override;
  HRESULT setResultsTimeout(const std::string& Port, double AmountProcessed) override;
  HRESULT GetFeeResults(const std::string& Port, ComPtr<IResultsFields>* Result) override;
  HRESULT get_AmountApproved(double* Value) override;
  HRESULT get_AmountFeeApproved(double* Value) override;
  HRESULT ClearTrans() override;
  HRESULT logIt() override;
};

}  // namespace paymentcontrol
