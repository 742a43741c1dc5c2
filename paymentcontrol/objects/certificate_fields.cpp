/*
 * Answers the certificate members of the control with fixed values and carries out one real
 * action, Register. That action finds the proxy and the results object through the owner link,
 * sends the command and lets the results object read the reply, so the caller gets a plain true or
 * false and finds the details in the results object.
 */
#include "paymentcontrol/objects/certificate_fields.h"

#include "paymentcontrol/objects/proxy_calls.h"
#include "paymentcontrol/objects/results_fields.h"

namespace paymentcontrol {

HRESULT TCertificateFields::get_CertificateInMemory(bool* Value) {
  if (!Value) return E_POINTER;
  *Value = false;
  return S_OK;
}
HRESULT TCertificateFields::put_CertificateInMemory(bool Value) {
  FCertificateInMemory = Value;
  return S_OK;
}
HRESULT TCertificateFields::get_BlockCertificateAcceptance(bool* Value) {
  if (!Value) return E_POINTER;
  *Value = false;
  return S_OK;
}
HRESULT TCertificateFields::put_BlockCertificateAcceptance(bool Value) {
  FBlockCertificateAcceptance = Value;
  return S_OK;
}
// Accepts and drops the certificate, reporting success, so a host that calls it carries on.
HRESULT TCertificateFields::SetServerCertificateAsHex(const std::string&) { return S_OK; }
HRESULT TCertificateFields::ClearServerCertificate() { return S_OK; }
HRESULT TCertificateFields::GetServerCertificateAsHex(std::string* Result) {
  if (!Result) return E_POINTER;
  Result->clear();
  return S_OK;
}

HRESULT TCertificateFields::Register(bool* Result) {
  if (!Result) return E_POINTER;
  *Result = false;
  return Guard("Veltrix32.CertificateFields", ICertificateFields::iid, [&] {
    if (!lw) return;  // a host's own object has nothing to register through
    ComPtr<TResultsFields> results = ResultsOf(lw);
    // A failure to get the proxy, send, or read the reply becomes a false status with the error's
    // text, and the call itself still succeeds. ResultsOf stays outside the try because the
    // handler needs its object to record the failure.
    try {
      ComPtr<IProxy> proxy = ProxyOf(lw);
      results->Populate(SendCommand(*proxy, "Register", true));
    } catch (...) {
      results->SetStatus(false, CurrentErrorMessage());
    }
    *Result = results->Status();
  });
}

const platform::com::DispatchTable<ICertificateFields>& CertificateFieldsDispatchTable() {
  using namespace platform::com;
  using I = ICertificateFields;
  // Built once, on first use. Callers may bind by these numbers, so an existing one must keep its
  // member.
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, CertificateInMemory, 201),
      VLX_PROPERTY_ENTRIES(I, BlockCertificateAcceptance, 202),
      method("SetServerCertificateAsHex", 203, &I::SetServerCertificateAsHex, {in("Param1")}),
      method("ClearServerCertificate", 204, &I::ClearServerCertificate, {}),
      method("GetServerCertificateAsHex", 205, &I::GetServerCertificateAsHex, {retVal()}),
      method("Register", 206, &I::Register, {retVal()}),
  };
  return table;
}

}  // namespace paymentcontrol
