#include "testing/code_signing_fixture.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
// After pem.h, which its PEM readers and writers need.
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertFree {
  void operator()(X509* p) const { X509_free(p); }
};
struct BioFree {
  void operator()(BIO* p) const { BIO_free_all(p); }
};
struct CmsFree {
  void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;
using Cms = std::unique_ptr<CMS_ContentInfo, CmsFree>;

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test signing authority: ") + what);
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Require(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

struct Identity {
  Key key;
  Cert cert;
};

enum class Use { Authority, CodeSigning, EmailProtection };

// A certificate for `name`, issued by `issuer` (self-signed when there is none).
Identity MakeIdentity(const std::string& name, const Identity* issuer, Use use) {
  Identity id;
  id.key.reset(EVP_EC_gen("P-256"));
  Require(id.key != nullptr, "key");
  id.cert.reset(X509_new());
  X509* cert = id.cert.get();
  X509_set_version(cert, 2);
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
  X509_NAME* subject = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("Test Signing Authority"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  X509* issuerCert = issuer ? issuer->cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
  X509_set_pubkey(cert, id.key.get());
  AddExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
  if (issuer) AddExtension(cert, issuerCert, NID_authority_key_identifier, "keyid:always");
  if (use == Use::Authority) {
    AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, issuerCert, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert, issuerCert, NID_ext_key_usage,
                 use == Use::CodeSigning ? "codeSigning" : "emailProtection");
  }
  Require(X509_sign(cert, issuer ? issuer->key.get() : id.key.get(), EVP_sha256()) > 0,
          "sign certificate");
  return id;
}

void WriteSignature(const std::string& file, const Identity& ca,
                    const std::vector<std::string>& names, Use use, bool pem) {
  std::vector<Identity> signers;
  for (const auto& name : names) signers.push_back(MakeIdentity(name, &ca, use));
  const int flags = CMS_DETACHED | CMS_BINARY;
  Cms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags | CMS_PARTIAL));
  Require(cms != nullptr, "signature");
  for (const auto& s : signers)
    Require(CMS_add1_signer(cms.get(), s.cert.get(), s.key.get(), EVP_sha256(), flags) != nullptr,
            "signer");
  Bio data(BIO_new_file(file.c_str(), "rb"));
  Require(data != nullptr, "cannot read the file to sign");
  Require(CMS_final(cms.get(), data.get(), nullptr, flags) == 1, "finish signature");
  Bio out(BIO_new_file((file + ".sig").c_str(), "wb"));
  Require(out != nullptr, "cannot write the signature");
  Require((pem ? PEM_write_bio_CMS(out.get(), cms.get()) : i2d_CMS_bio(out.get(), cms.get())) == 1,
          "write signature");
}

}  // namespace

struct TestSigningAuthority::Impl {
  std::filesystem::path folder;
  std::string trustStore;
  Identity root;
  Identity stranger;
};

TestSigningAuthority::TestSigningAuthority() : impl_(std::make_unique<Impl>()) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kelsigning-XXXXXX").string();
  Require(mkdtemp(tmpl.data()) != nullptr, "temporary folder");
  impl_->folder = tmpl;
  impl_->trustStore = (impl_->folder / "roots.pem").string();
  impl_->root = MakeIdentity("Test Root CA", nullptr, Use::Authority);
  impl_->stranger = MakeIdentity("Test Root CA", nullptr, Use::Authority);
  Bio out(BIO_new_file(impl_->trustStore.c_str(), "w"));
  Require(out && PEM_write_bio_X509(out.get(), impl_->root.cert.get()) == 1, "write trust store");
}

TestSigningAuthority::~TestSigningAuthority() {
  std::error_code ec;
  std::filesystem::remove_all(impl_->folder, ec);
}

const std::string& TestSigningAuthority::trustStorePath() const { return impl_->trustStore; }

void TestSigningAuthority::Sign(const std::string& file, const std::string& signerName) const {
  WriteSignature(file, impl_->root, {signerName}, Use::CodeSigning, false);
}

void TestSigningAuthority::SignUntrusted(const std::string& file,
                                         const std::string& signerName) const {
  WriteSignature(file, impl_->stranger, {signerName}, Use::CodeSigning, false);
}

void TestSigningAuthority::SignAsPem(const std::string& file, const std::string& signerName) const {
  WriteSignature(file, impl_->root, {signerName}, Use::CodeSigning, true);
}

void TestSigningAuthority::SignBySeveral(const std::string& file,
                                         const std::vector<std::string>& signerNames) const {
  WriteSignature(file, impl_->root, signerNames, Use::CodeSigning, false);
}

void TestSigningAuthority::SignWithoutCodeSigningUse(const std::string& file,
                                                     const std::string& signerName) const {
  WriteSignature(file, impl_->root, {signerName}, Use::EmailProtection, false);
}

}  // namespace testing_support
