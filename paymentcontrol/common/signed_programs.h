#pragma once
// Whether a program the control is about to run, or talks to, is signed by whom it should be.
//
// The signer is pinned, not named: the ExpectedSigner setting holds either "sha256:" followed by
// the SHA-256 fingerprint of the signer's certificate (hexadecimal, any letter case, colons and
// blanks ignored), or the certificate's issuer and subject together as RFC 2253 names,
// "issuer=<name>;subject=<name>" (either order; "openssl x509 -noout -issuer -subject -nameopt
// RFC2253" prints both). A common name alone pins nothing: any authority can put it on a
// certificate.
#include <string>

#include "platform/code_signature.h"

namespace paymentcontrol {

// True when the signer that `check` names is the one `pin` pins (any failure: false).
bool SignerMatchesPin(const platform::SignatureCheck& check, const std::string& pin);

// True when `path`'s detached signature verifies against the control's trust store (the
// TrustStore setting), carries exactly one signer certificate, and that certificate is the one
// `pin` pins. Any failure gives false.
bool IsSignedBy(const std::string& path, const std::string& pin);
// The same with the signature in `signaturePath` in place of path + ".sig".
bool IsSignedBy(const std::string& path, const std::string& signaturePath, const std::string& pin);

}  // namespace paymentcontrol
