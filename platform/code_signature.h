#pragma once
// Trust verification of program files. A program file F is signed by a detached CMS signature
// (DER or PEM) in F + ".sig": the signature's digest must match F's bytes and its signer
// certificate must chain to a root in a PEM trust store. Every certificate of that chain must
// allow code signing (an extended key usage, where one is given, that names it or any use; the
// signer's must name it), the signer's key usage must allow digital signatures, and nothing weak
// takes part: no MD5 or SHA-1 digest (of the signature or of a certificate below the root) and
// no RSA or DSA key under 2048 bits.
#include <string>

namespace platform {

struct SignatureCheck {
  bool verified = false;       // digest of the file's bytes matches and the chain reaches a root
  int signerCertificates = 0;  // signer certificates in the signature
  std::string signerName;      // simple display name of the signer certificate (subject CN)
  // The signer certificate: its SHA-256 fingerprint (64 lower-case hexadecimal digits), and its
  // subject and issuer as RFC 2253 names ("CN=Corvane,O=Corvane").
  std::string signerFingerprint;
  std::string signerSubject;
  std::string signerIssuer;
  std::string error;  // why not (for logs; never a secret)
};

// Paths beginning with "/" are host paths; others are Windows paths of the prefix.
// Checks `path` against `path` + ".sig" and the roots in the PEM file `trustStorePem`. Only
// regular files are read (a FIFO, device or folder in their place is refused without blocking).
// signerCertificates and the signer's names are filled whenever the signature can be parsed, also
// when it does not verify. Never raises.
SignatureCheck VerifyFileSignature(const std::string& path, const std::string& trustStorePem);
// The same with the signature read from `signaturePath` (for a running program: its bytes from
// /proc/<pid>/exe, its signature beside the file it was started from).
//
// A program is verified once: the answer is kept while the stamps of the file, its signature
// and the trust store stay the same (and were settled when it was found) and for at most an
// hour, as certificates expire.
SignatureCheck VerifyFileSignature(const std::string& path, const std::string& signaturePath,
                                   const std::string& trustStorePem);

}  // namespace platform
