#pragma once
// Trust verification of program files. A program file F is signed by a detached CMS signature
// (DER or PEM) in F + ".sig": the signature's digest must match F's bytes and its signer
// certificate must chain to a root in a PEM trust store and be meant for code signing.
#include <string>

namespace platform {

struct SignatureCheck {
  bool verified = false;       // digest of the file's bytes matches and the chain reaches a root
  int signerCertificates = 0;  // signer certificates in the signature
  std::string signerName;      // simple display name of the signer certificate (subject CN)
  std::string error;           // why not (for logs; never a secret)
};

// Paths beginning with "/" are host paths; others are Windows paths of the prefix.
// Checks `path` against `path` + ".sig" and the roots in the PEM file `trustStorePem`. Only
// regular files are read (a FIFO, device or folder in their place is refused without blocking).
// signerCertificates and signerName are filled whenever the signature can be parsed, also when
// it does not verify. Never raises.
SignatureCheck VerifyFileSignature(const std::string& path, const std::string& trustStorePem);
// The same with the signature read from `signaturePath` (for a running program: its bytes from
// /proc/<pid>/exe, its signature beside the file it was started from).
SignatureCheck VerifyFileSignature(const std::string& path, const std::string& signaturePath,
                                   const std::string& trustStorePem);

}  // namespace platform
