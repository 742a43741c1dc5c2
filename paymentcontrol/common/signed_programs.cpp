#include "paymentcontrol/common/signed_programs.h"

#include "paymentcontrol/common/control_settings.h"
#include "platform/code_signature.h"

namespace paymentcontrol {

bool IsSignedBy(const std::string& path, const std::string& signerName) {
  return IsSignedBy(path, path + ".sig", signerName);
}

bool IsSignedBy(const std::string& path, const std::string& signaturePath,
                const std::string& signerName) {
  platform::SignatureCheck check = platform::VerifyFileSignature(
      path, signaturePath, ControlSettingValue(ControlSetting::TrustStore));
  return check.verified && check.signerCertificates == 1 && !signerName.empty() &&
         check.signerName == signerName;
}

}  // namespace paymentcontrol
