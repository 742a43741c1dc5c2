/*
 * Answers calls on the multi-transaction interface without keeping state: inputs are dropped, so
 * an amount given to AddTransaction never turns up in a later getter. Methods with one out value
 * go through Zero, which refuses a null pointer with E_POINTER and otherwise stores the type's
 * default. The dispatch table at the end ties names and DISPIDs to these same methods for
 * late-bound callers.
 */
#include "paymentcontrol/control/multi_trans.h"

namespace paymentcontrol {
namespace {

// T() value-initializes, so one template gives 0 for a number, an empty string for text and a null
// ComPtr for an object.
template <class T>
HRESULT Zero(T* out) {
  if (!out) return E_POINTER;
  *out = T();
  return S_OK;
}

}  // namespace

HRESULT TMultiTrans::AddTransaction(const std::string&, double) { return S_OK; }
HRESULT TMultiTrans::GetResults(const std::string&, ComPtr<IResultsFields>* Result) {
  return Zero(Result);
}
HRESULT TMultiTrans::get_AmountCreditFee(double* Value) { return Zero(Value); }
HRESULT TMultiTrans::get_TransactionCount(int32_t* Value) { return Zero(Value); }
HRESULT TMultiTrans::GetTransParams(int32_t, std::string* Port, double* Amount) {
  // Both pointers are checked before either is written, so a refused call changes neither. Index
  // is not looked at: 0, -1 and 99 all get S_OK.
  if (!Port || !Amount) return E_POINTER;
  Port->clear();
  *Amount = 0;
  return S_OK;
}
HRESULT TMultiTrans::get_Amount(double* Value) { return Zero(Value); }
HRESULT TMultiTrans::SetResults(const std::string&, IResultsFields*) { return S_OK; }
HRESULT TMultiTrans::get_AmountDebitFee(double* Value) { return Zero(Value); }
HRESULT TMultiTrans::Clear() { return S_OK; }
HRESULT TMultiTrans::ShowResults(std::string* Param) { return Zero(Param); }
HRESULT TMultiTrans::get_AmountProcessed(double* Value) { return Zero(Value); }
HRESULT TMultiTrans::get_AmountFeeProcessed(double* Value) { return Zero(Value); }
HRESULT TMultiTrans::setResultsTimeout(const std::string&, double) { return S_OK; }
HRESULT TMultiTrans::GetFeeResults(const std::string&, ComPtr<IResultsFields>* Result) {
  return Zero(Result);
}
HRESULT TMultiTrans::get_AmountApproved(double* Value) { return Zero(Value); }
HRESULT TMultiTrans::get_AmountFeeApproved(double* Value) { return Zero(Value); }
HRESULT TMultiTrans::ClearTrans() { return S_OK; }
HRESULT TMultiTrans::logIt() { return S_OK; }

// Built on the first call and shared after that. TMultiTrans passes this function itself as a
// template argument, so its signature matters to the class.
const platform::com::DispatchTable<IMultiTrans>& MultiTransDispatchTable() {
  using namespace platform::com;
  using I = IMultiTrans;
  // Rows do not run in DISPID order (Clear, 205, follows 211), so each number is spelled out, not
  // counted from the row's position.
  static const DispatchTable<I> table{
      method("AddTransaction", 201, &I::AddTransaction, {in("Port"), in("Amount")}),
      method("GetResults", 202, &I::GetResults, {in("Port"), retVal()}),
      propGet("AmountCreditFee", 204, &I::get_AmountCreditFee),
      propGet("TransactionCount", 207, &I::get_TransactionCount),
      method("GetTransParams", 208, &I::GetTransParams, {in("Index"), out("Port"), out("Amount")}),
      propGet("Amount", 209, &I::get_Amount),
      method("SetResults", 210, &I::SetResults, {in("Port"), in("Results")}),
      propGet("AmountDebitFee", 211, &I::get_AmountDebitFee),
      method("Clear", 205, &I::Clear, {}),
      method("ShowResults", 206, &I::ShowResults, {out("Param")}),
      propGet("AmountProcessed", 212, &I::get_AmountProcessed),
      propGet("AmountFeeProcessed", 213, &I::get_AmountFeeProcessed),
      method("setResultsTimeout", 214, &I::setResultsTimeout, {in("Port"), in("AmountProcessed")}),
      method("GetFeeResults", 203, &I::GetFeeResults, {in("Port"), retVal()}),
      propGet("AmountApproved", 215, &I::get_AmountApproved),
      propGet("AmountFeeApproved", 216, &I::get_AmountFeeApproved),
      method("ClearTrans", 217, &I::ClearTrans, {}),
      method("logIt", 218, &I::logIt, {}),
  };
  return table;
}

}  // namespace paymentcontrol
