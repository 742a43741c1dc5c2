#pragma once
// TCertificateFields: the certificate object. Its server-certificate members
// have no effect; its one working member, Register, sends "Register" with the
// setup document and reports the answer through the control's results object.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<ICertificateFields>& CertificateFieldsDispatchTable();

class TCertificateFields final
    : public platform::com::ComObject<
          TCertificateFields,
          platform::com::DispatchImpl<ICertificateFields, &CertificateFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{7EA19F9E-FDCA-444D-968C-B197C4B5ADC5}");
  TCertificateFields() = default;
  explicit TCertificateFields(OwnerLinkRef link) : lw(std::move(link)) {}
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  // Readers always answer false; writers store a flag nothing reads.
  HRESULT get_CertificateInMemory(bool* Value) override;
  HRESULT put_CertificateInMemory(bool Value) override;
  HRESULT get_BlockCertificateAcceptance(bool* Value) override;
  HRESULT put_BlockCertificateAcceptance(bool Value) override;
  HRESULT SetServerCertificateAsHex(const std::string& Param1) override;
  HRESULT ClearServerCertificate() override;
  HRESULT GetServerCertificateAsHex(std::string* Result) override;
  HRESULT Register(bool* Result) override;

 private:
  OwnerLinkRef lw;
  bool FCertificateInMemory = false, FBlockCertificateAcceptance = false;
};

}  // namespace paymentcontrol
