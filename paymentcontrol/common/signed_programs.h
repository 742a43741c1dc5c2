#pragma once
// Whether a program the control is about to run is signed by whom it should be.
#include <string>

namespace paymentcontrol {

// True when `path`'s detached signature verifies against the control's trust store (the
// TrustStore setting), carries exactly one signer certificate, and that certificate's simple
// display name equals `signerName` exactly (letter case included). Any failure gives false.
bool IsSignedBy(const std::string& path, const std::string& signerName);
// The same with the signature in `signaturePath` in place of path + ".sig".
bool IsSignedBy(const std::string& path, const std::string& signaturePath,
                const std::string& signerName);

}  // namespace paymentcontrol
