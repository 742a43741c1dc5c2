#pragma once
// Whether a program the control is about to run, or talks to, is signed by whom it should be.
//
// The signer is pinned, not named: the ExpectedSigner setting holds either "sha256:" followed by
// the SHA-256 fingerprint of the signer's certificate (hexadecimal, any letter case, colons and
// blanks ignored), or the certificate's issuer and subject together as RFC 2253 names,
// "issuer=<name>;subject=<name>" (either order; "openssl x509 -noout -issuer -subject -nameopt
// RFC2253" prints both). A common name alone pins nothing: any authority can put it on a
// certificate.
#include <optional>
#include <string>

#include "platform/code_signature.h"
#include "platform/files.h"

namespace paymentcontrol {

// True when the signer that `check` names is the one `pin` pins (any failure: false).
bool SignerMatchesPin(const platform::SignatureCheck& check, const std::string& pin);

// True when `path`'s detached signature verifies against the control's trust store (the
// TrustStore setting), carries exactly one signer certificate, and that certificate is the one
// `pin` pins. Any failure gives false.
bool IsSignedBy(const std::string& path, const std::string& pin);
// The same with the signature in `signaturePath` in place of path + ".sig".
bool IsSignedBy(const std::string& path, const std::string& signaturePath, const std::string& pin);

// The stamp of a server's program file (a host path), looked at once in an exchange. The
// server-start check finds the running server's program still in place, and the listener check
// asks the same within moments, before any byte is sent: while a ProgramStampOnce lives on the
// thread, the first look at a file in it is the answer for every later one. Outside one, every
// call looks at the file. A scope inside another (an exchange inside an exchange) keeps stamps
// of its own; they go with it, or with ForgetProgramStamps.
struct ProgramStampsTaken;
class ProgramStampOnce {
 public:
  ProgramStampOnce();
  ~ProgramStampOnce();
  ProgramStampOnce(const ProgramStampOnce&) = delete;
  ProgramStampOnce& operator=(const ProgramStampOnce&) = delete;

 private:
  ProgramStampsTaken* outer_;  // the enclosing scope's stamps
};
std::optional<platform::FileStamp> ProgramFileStamp(const std::string& hostPath);
// Makes the next ProgramFileStamp of this thread's innermost scope look at the file again
// (after anything that may have changed it: a start, an installation).
void ForgetProgramStamps();

}  // namespace paymentcontrol
