#pragma once
// TUtilities: small services of the local server that are not payments (show a
// signature, save it as a bitmap, JPEG or PCL file, ask for a hash). A call
// stores what it is given in the transaction fields, sends one command
// through the proxy and reads the reply into the control's results object.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<IUtilities>& UtilitiesDispatchTable();

class TUtilities final
    : public platform::com::ComObject<
          TUtilities, platform::com::DispatchImpl<IUtilities, &UtilitiesDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{8D636A62-3510-4B2C-BC25-DFEFC064E868}");
  TUtilities() = default;
  // The control's instance starts with a SignatureReduction of 60.
  explicit TUtilities(OwnerLinkRef link) : lw(std::move(link)), FSignatureReduction(60) {}
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  HRESULT ShowSignature(const std::string& Signature) override;
  HRESULT SaveSignatureAsBMP(const std::string& Signature, const std::string& FileName,
                             bool* Result) override;
  HRESULT SaveSignatureAsJPG(const std::string& Signature, const std::string& FileName,
                             bool* Result) override;
  HRESULT Hash(std::string* Result) override;
  VLX_STORED_VALUE(int32_t, SignatureReduction)
  HRESULT get_signatureAccepted(bool* Value) override;
  HRESULT put_signatureAccepted(bool Value) override;
  VLX_STORED_VALUE(int16_t, SignatureCanceled)
  VLX_STORED_VALUE(bool, requestAgain)
  HRESULT SaveSignatureAsPCL(const std::string& Signature, const std::string& FileName,
                             bool* Result) override;

 private:
  // Inputs (when `withInputs`), then the command; failures go into the results
  // object. Returns the results object's status (false when there is none to
  // reach).
  bool Send(const char* command, bool withInputs, bool withFileName, const std::string& signature,
            const std::string& fileName, std::string* message = nullptr);
  HRESULT Save(const char* command, const std::string& Signature, const std::string& FileName,
               bool* Result);

  OwnerLinkRef lw;
  int32_t FSignatureReduction = 0;
  bool FsignatureAccepted = false;
  int16_t FSignatureCanceled = 0;
  bool FrequestAgain = false;
};

}  // namespace paymentcontrol
