#pragma once
// A code-signing authority made at test time: a root certificate in a PEM trust store in a
// temporary folder, and signer certificates issued on demand. Nothing private is committed; the
// keys live in memory for the object's life. Files are host paths.
//
// A signer is made once per name and kind and kept, so every file signed with the same name and
// options carries the same certificate, and the pins below name it.
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// How a signature is made; the defaults are a sound code signature.
struct SignOptions {
  enum class Key { P256, Rsa1024, Rsa2048 };
  enum class Digest { Sha256, Sha1, Md5 };
  Key key = Key::P256;
  Digest digest = Digest::Sha256;             // of the signature
  Digest certificateDigest = Digest::Sha256;  // of the authority's signature on the signer's
                                              // certificate (SHA-1 at most: the root's key is EC)
  bool digitalSignature = true;               // in the signer certificate's key usage
  // Not empty: the signer is issued by an intermediate authority of the root whose certificate
  // allows this extended key usage only ("serverAuth": an authority for web servers).
  std::string intermediateUse;
};

class TestSigningAuthority {
 public:
  TestSigningAuthority();
  ~TestSigningAuthority();
  TestSigningAuthority(const TestSigningAuthority&) = delete;
  TestSigningAuthority& operator=(const TestSigningAuthority&) = delete;

  const std::string& trustStorePath() const;  // PEM of the root, in a temp folder
  // Writes file + ".sig" (DER): signed by a certificate of this CA whose CN is signerName.
  void Sign(const std::string& file, const std::string& signerName) const;
  // The same, made as `options` say.
  void SignWith(const std::string& file, const std::string& signerName,
                const SignOptions& options) const;
  // The same with a CA that is not in the trust store.
  void SignUntrusted(const std::string& file, const std::string& signerName) const;
  // The same as Sign, written in PEM.
  void SignAsPem(const std::string& file, const std::string& signerName) const;
  // One signature with a signer of this CA for each name.
  void SignBySeveral(const std::string& file, const std::vector<std::string>& signerNames) const;
  // Signed by a certificate of this CA that is not meant for code signing (e-mail protection).
  void SignWithoutCodeSigningUse(const std::string& file, const std::string& signerName) const;

  // The ExpectedSigner setting that pins the signer Sign (or SignWith `options`) uses for
  // `signerName`: by issuer and subject, or by "sha256:" and its certificate's fingerprint.
  std::string PinByName(const std::string& signerName, const SignOptions& options = {}) const;
  std::string PinByFingerprint(const std::string& signerName,
                               const SignOptions& options = {}) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
