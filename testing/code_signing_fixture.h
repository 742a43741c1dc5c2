#pragma once
// A code-signing authority made at test time: a root certificate in a PEM trust store in a
// temporary folder, and signer certificates issued on demand. Nothing private is committed; the
// keys live in memory for the object's life. Files are host paths.
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class TestSigningAuthority {
 public:
  TestSigningAuthority();
  ~TestSigningAuthority();
  TestSigningAuthority(const TestSigningAuthority&) = delete;
  TestSigningAuthority& operator=(const TestSigningAuthority&) = delete;

  const std::string& trustStorePath() const;  // PEM of the root, in a temp folder
  // Writes file + ".sig" (DER): signed by a certificate of this CA whose CN is signerName.
  void Sign(const std::string& file, const std::string& signerName) const;
  // The same with a CA that is not in the trust store.
  void SignUntrusted(const std::string& file, const std::string& signerName) const;
  // The same as Sign, written in PEM.
  void SignAsPem(const std::string& file, const std::string& signerName) const;
  // One signature with a signer of this CA for each name.
  void SignBySeveral(const std::string& file, const std::vector<std::string>& signerNames) const;
  // Signed by a certificate of this CA that is not meant for code signing (e-mail protection).
  void SignWithoutCodeSigningUse(const std::string& file, const std::string& signerName) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
