// Fuzz target: an ExpectedSigner setting read as a pin and held against one signer.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "paymentcontrol/common/signed_programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string pin(reinterpret_cast<const char*>(data), size);
  platform::SignatureCheck check;
  check.signerName = "Corvane";
  check.signerFingerprint = std::string(64, 'a');
  check.signerSubject = "CN=Corvane,O=Corvane";
  check.signerIssuer = "CN=Corvane Code Signing CA,O=Corvane";
  if (!paymentcontrol::SignerMatchesPin(check, pin)) return 0;
  // A pin that matches names the certificate: its fingerprint, or its subject and its issuer.
  std::string hex;
  for (char c : pin)
    if (std::isxdigit(static_cast<unsigned char>(c)))
      hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool byFingerprint = hex.find(check.signerFingerprint) != std::string::npos;
  const bool byNames = pin.find(check.signerSubject) != std::string::npos &&
                       pin.find(check.signerIssuer) != std::string::npos;
  if (!byFingerprint && !byNames) std::abort();
  return 0;
}
