#include "testing/code_signing_fixture.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/pem.h>
// After pem.h, which its PEM readers and writers need.
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace testing_support {
// Named, not anonymous: TestSigningAuthority::Impl holds these types.
namespace signing {

struct KeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertFree {
  void operator()(X509* p) const { X509_free(p); }
};
struct BioFree {
  // Frees a whole BIO chain; for the single BIOs used here it is the same as freeing one.
  void operator()(BIO* p) const { BIO_free_all(p); }
};
struct CmsFree {
  void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;
using Cms = std::unique_ptr<CMS_ContentInfo, CmsFree>;

// Owns both halves and can only be moved. OpenSSL takes its own references when a certificate or
// key is added to a signature.
struct Identity {
  Key key;
  Cert cert;
};

}  // namespace signing

namespace {

using signing::Bio;
using signing::Cert;
using signing::Cms;
using signing::Identity;
using signing::Key;

// OpenSSL reports failure by return value, in differing ways (null, 0, a size), so callers turn
// each result into a bool first.
void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test signing authority: ") + what);
}

// The context supplies what the value text refers to: "hash" is computed from the subject's public
// key, and "keyid:always" copies the issuer's key identifier. Both must be in place before the
// call.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Require(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

enum class Use { Authority, CodeSigning, EmailProtection };

// The caller owns the key. Null means that generation failed or the kind is outside the enum;
// MakeIdentity refuses both.
EVP_PKEY* MakeKey(SignOptions::Key kind) {
  switch (kind) {
    case SignOptions::Key::P256: return EVP_EC_gen("P-256");
    case SignOptions::Key::Rsa1024: return EVP_RSA_gen(1024);
    case SignOptions::Key::Rsa2048: return EVP_RSA_gen(2048);
  }
  return nullptr;
}

// These digests are static OpenSSL objects and are not freed.
const EVP_MD* DigestOf(SignOptions::Digest digest) {
  switch (digest) {
    case SignOptions::Digest::Sha256: return EVP_sha256();
    case SignOptions::Digest::Sha1: return EVP_sha1();
    case SignOptions::Digest::Md5: return EVP_md5();
  }
  return nullptr;
}

// A certificate for `name`, issued by `issuer` (self-signed when there is none). An authority
// with `authorityUse` may issue for that extended key usage only.
Identity MakeIdentity(const std::string& name, const Identity* issuer, Use use,
                      const SignOptions& options = {}, const std::string& authorityUse = "") {
  Identity id;
  // Only end certificates follow options.key; authorities are P-256 whatever a test asks for.
  id.key.reset(MakeKey(use == Use::Authority ? SignOptions::Key::P256 : options.key));
  Require(id.key != nullptr, "key");
  id.cert.reset(X509_new());
  X509* cert = id.cert.get();
  // The field counts from zero, so 2 means version 3, the version that allows extensions.
  X509_set_version(cert, 2);
  // One counter for all issuers. CMS names a signer by issuer and serial number, and the two roots
  // share a name, so numbering per issuer could make different signers look the same.
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  // Valid from an hour ago, which leaves room for small clock differences, until seven days from
  // now.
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
  // Must precede the key identifier below, which is a hash of this key.
  X509_set_pubkey(cert, id.key.get());
  AddExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
  // A self-signed root has no other key to point to and goes without this extension.
  if (issuer) AddExtension(cert, issuerCert, NID_authority_key_identifier, "keyid:always");
  if (use == Use::Authority) {
    AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    if (!authorityUse.empty())
      AddExtension(cert, issuerCert, NID_ext_key_usage, authorityUse.c_str());
  } else {
    AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
    // With digitalSignature off, the certificate allows key encipherment only, which gives a
    // signer whose key usage does not cover signing.
    AddExtension(
        cert, issuerCert, NID_key_usage,
        options.digitalSignature ? "critical,digitalSignature" : "critical,keyEncipherment");
    AddExtension(cert, issuerCert, NID_ext_key_usage,
                 use == Use::CodeSigning ? "codeSigning" : "emailProtection");
  }
  // Comes last, because the signature covers every field and extension set above. Authorities are
  // signed with SHA-256; only end certificates follow certificateDigest. X509_sign returns the
  // signature's size, hence the test for more than 0.
  Require(X509_sign(cert, issuer ? issuer->key.get() : id.key.get(),
                    use == Use::Authority ? EVP_sha256() : DigestOf(options.certificateDigest)) > 0,
          "sign certificate");
  return id;
}

void WriteSignature(const std::string& file, const std::vector<const Identity*>& signers,
                    const std::vector<const Identity*>& extraCerts, const EVP_MD* digest,
                    bool pem) {
  // Detached keeps the content out of the signature. Binary has the file hashed as it is, without
  // turning line ends into the MIME form.
  const int flags = CMS_DETACHED | CMS_BINARY;
  // CMS_PARTIAL leaves the structure open, so that several signers can be added before CMS_final
  // completes it.
  Cms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags | CMS_PARTIAL));
  Require(cms != nullptr, "signature");
  // Adding a signer also embeds its certificate.
  for (const Identity* s : signers)
    Require(CMS_add1_signer(cms.get(), s->cert.get(), s->key.get(), digest, flags) != nullptr,
            "signer");
  // Intermediates travel along so that a verifier holding only the root can build the chain.
  for (const Identity* c : extraCerts)
    Require(CMS_add1_cert(cms.get(), c->cert.get()) == 1, "cert");
  Bio data(BIO_new_file(file.c_str(), "rb"));
  Require(data != nullptr, "cannot read the file to sign");
  // Reads the file, hashes it and makes the signatures, so all the signers must be in by now.
  Require(CMS_final(cms.get(), data.get(), nullptr, flags) == 1, "finish signature");
  // An earlier signature of the same file is overwritten, so the last signing call counts.
  Bio out(BIO_new_file((file + ".sig").c_str(), "wb"));
  Require(out != nullptr, "cannot write the signature");
  Require((pem ? PEM_write_bio_CMS(out.get(), cms.get()) : i2d_CMS_bio(out.get(), cms.get())) == 1,
          "write signature");
}

// RFC 2253 order is the reverse of the order in the certificate: O was added first, yet the text
// reads "CN=Test Root CA,O=Test Signing Authority".
std::string NameText(X509_NAME* name) {
  Bio out(BIO_new(BIO_s_mem()));
  X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  long size = BIO_get_mem_data(out.get(), &data);
  // `data` points into the BIO and has no terminating zero; it is copied by length before `out` is
  // freed.
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

struct TestSigningAuthority::Impl {
  std::filesystem::path folder;
  std::string trustStore;
  Identity root;
  // Has the root's name but another key, and is not written to the trust store.
  Identity stranger;
  // Signers and intermediate authorities, made on first use.
  std::map<std::string, std::unique_ptr<Identity>> made;

  // `use` is both part of the name and the extended key usage: "codeSigning" gives "Test
  // codeSigning CA". If making it throws, the entry stays empty and the next call tries again.
  const Identity& Intermediate(const std::string& use) {
    std::unique_ptr<Identity>& id = made["authority|" + use];
    if (!id)
      id = std::make_unique<Identity>(
          MakeIdentity("Test " + use + " CA", &root, Use::Authority, {}, use));
    return *id;
  }
  // `copy` tells apart signers of the same name and kind (several signers of one file).
  const Identity& Signer(const std::string& name, const SignOptions& o, Use use = Use::CodeSigning,
                         const Identity* authority = nullptr, int copy = 0) {
    // The key holds what shapes the certificate. options.digest is left out, since it affects only
    // the signature; signers that differ in it alone share a certificate.
    const std::string key = name + "|" + std::to_string(static_cast<int>(o.key)) + "|" +
                            std::to_string(static_cast<int>(o.certificateDigest)) + "|" +
                            (o.digitalSignature ? "ds" : "") + "|" + o.intermediateUse + "|" +
                            std::to_string(static_cast<int>(use)) + "|" +
                            (authority == &stranger ? "stranger" : "") + "|" + std::to_string(copy);
    // Intermediate below may insert into `made` while this reference is held. That works because
    // std::map does not move its elements.
    std::unique_ptr<Identity>& id = made[key];
    if (!id) {
      // An explicit authority wins over intermediateUse; with neither, the root issues directly.
      const Identity* issuer = authority                   ? authority
                               : o.intermediateUse.empty() ? &root
                                                           : &Intermediate(o.intermediateUse);
      id = std::make_unique<Identity>(MakeIdentity(name, issuer, use, o));
    }
    return *id;
  }
  std::vector<const Identity*> ChainOf(const SignOptions& o) {
    if (o.intermediateUse.empty()) return {};
    return {&Intermediate(o.intermediateUse)};
  }
};

TestSigningAuthority::TestSigningAuthority() : impl_(std::make_unique<Impl>()) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kelsigning-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `tmpl` holds the real folder name afterwards.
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
  // The error_code form does not throw on a failed removal, which matters in a destructor.
  std::filesystem::remove_all(impl_->folder, ec);
}

const std::string& TestSigningAuthority::trustStorePath() const { return impl_->trustStore; }

void TestSigningAuthority::Sign(const std::string& file, const std::string& signerName) const {
  SignWith(file, signerName, {});
}

void TestSigningAuthority::SignWith(const std::string& file, const std::string& signerName,
                                    const SignOptions& options) const {
  WriteSignature(file, {&impl_->Signer(signerName, options)}, impl_->ChainOf(options),
                 DigestOf(options.digest), false);
}

void TestSigningAuthority::SignUntrusted(const std::string& file,
                                         const std::string& signerName) const {
  // The issuer's name reads the same as for a trusted signer, so PinByName's text fits this one
  // too. Only the key and the fingerprint differ.
  WriteSignature(file, {&impl_->Signer(signerName, {}, Use::CodeSigning, &impl_->stranger)}, {},
                 EVP_sha256(), false);
}

void TestSigningAuthority::SignAsPem(const std::string& file, const std::string& signerName) const {
  WriteSignature(file, {&impl_->Signer(signerName, {})}, {}, EVP_sha256(), true);
}

void TestSigningAuthority::SignBySeveral(const std::string& file,
                                         const std::vector<std::string>& signerNames) const {
  std::vector<const Identity*> signers;
  // The index serves as `copy`, so the same name given twice yields two certificates with their
  // own keys and serial numbers. Index 0 is the certificate that Sign uses.
  for (std::size_t i = 0; i < signerNames.size(); ++i)
    signers.push_back(
        &impl_->Signer(signerNames[i], {}, Use::CodeSigning, nullptr, static_cast<int>(i)));
  WriteSignature(file, signers, {}, EVP_sha256(), false);
}

void TestSigningAuthority::SignWithoutCodeSigningUse(const std::string& file,
                                                     const std::string& signerName) const {
  WriteSignature(file, {&impl_->Signer(signerName, {}, Use::EmailProtection)}, {}, EVP_sha256(),
                 false);
}

std::string TestSigningAuthority::PinByName(const std::string& signerName,
                                            const SignOptions& options) const {
  // Issues the certificate if nothing was signed with it yet, so a pin may be asked for before or
  // after signing. The cache keeps ownership.
  X509* cert = impl_->Signer(signerName, options).cert.get();
  return "issuer=" + NameText(X509_get_issuer_name(cert)) +
         ";subject=" + NameText(X509_get_subject_name(cert));
}

std::string TestSigningAuthority::PinByFingerprint(const std::string& signerName,
                                                   const SignOptions& options) const {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  Require(X509_digest(impl_->Signer(signerName, options).cert.get(), EVP_sha256(), md, &len) == 1,
          "fingerprint");
  static const char* hex = "0123456789ABCDEF";
  std::string pin = "sha256:";
  // Each byte gives two digits, high half first: 0xC5 becomes "C5". With 32 bytes and 31 colons
  // after the prefix, the pin has 102 characters.
  for (unsigned int i = 0; i < len; ++i) {
    if (i > 0) pin += ':';
    pin += hex[md[i] >> 4];
    pin += hex[md[i] & 15];
  }
  return pin;
}

}  // namespace testing_support
