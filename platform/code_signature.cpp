#include "platform/code_signature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
// After pem.h, which its PEM readers and writers need.
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

constexpr std::size_t kMaxSignatureBytes = 1u << 20;
constexpr std::size_t kMaxTrustStoreBytes = 16u << 20;

// A path that begins with "/" is the host's own; anything else is a Windows path of the prefix.
std::string HostPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  auto host = toHostPath(path);
  return host ? host->string() : std::string();
}

// Opens a regular file for reading. O_NONBLOCK keeps the open itself from waiting on a FIFO;
// anything but a regular file is refused before a byte is read.
UniqueFd OpenRegular(const std::string& path, std::string& error) {
  std::string host = HostPath(path);
  if (host.empty()) {
    error = "not a usable path: " + path;
    return {};
  }
  UniqueFd fd(::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) {
    error = "cannot open " + path;
    return {};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
    return {};
  }
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// The whole of a regular file of at most `limit` bytes, through the platform's bounded read.
bool ReadRegular(const std::string& path, std::size_t limit, std::string& out, std::string& error) {
  std::string host = HostPath(path);
  if (host.empty()) {
    error = "not a usable path: " + path;
    return false;
  }
  ReadResult file = readHostFile(host, ReadLimits{limit, true});
  switch (file.status) {
    case ReadStatus::kOk: out = std::move(file.bytes); return true;
    case ReadStatus::kMissing:
    case ReadStatus::kAccessDenied: error = "cannot open " + path; break;
    case ReadStatus::kNotRegular: error = path + " is not a regular file"; break;
    case ReadStatus::kTooLarge: error = path + " is too large"; break;
    case ReadStatus::kFailed: error = "cannot read " + path; break;
  }
  return false;
}

std::string OpenSslError(const char* what) {
  unsigned long code = ERR_peek_last_error();
  std::string text = what;
  if (code != 0) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    text += ": ";
    text += buf;
  }
  ERR_clear_error();
  return text;
}

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Freer<CMS_ContentInfo, CMS_ContentInfo_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Freer<X509_STORE, X509_STORE_free>>;

void FreeInfoStack(STACK_OF(X509_INFO) * s) { sk_X509_INFO_pop_free(s, X509_INFO_free); }
void FreeX509Stack(STACK_OF(X509) * s) { sk_X509_free(s); }

// The signature in DER, or in PEM ("-----BEGIN CMS-----" or "-----BEGIN PKCS7-----").
CmsPtr ParseSignature(const std::string& bytes) {
  BioPtr mem(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  if (!mem) return nullptr;
  if (bytes.find("-----BEGIN") != std::string::npos)
    return CmsPtr(PEM_read_bio_CMS(mem.get(), nullptr, nullptr, nullptr));
  return CmsPtr(d2i_CMS_bio(mem.get(), nullptr));
}

StorePtr LoadTrustStore(const std::string& pem, std::string& error) {
  BioPtr mem(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  StorePtr store(X509_STORE_new());
  if (!mem || !store) return nullptr;
  std::unique_ptr<STACK_OF(X509_INFO), decltype(&FreeInfoStack)> infos(
      PEM_X509_INFO_read_bio(mem.get(), nullptr, nullptr, nullptr), &FreeInfoStack);
  int roots = 0;
  if (infos) {
    for (int i = 0; i < sk_X509_INFO_num(infos.get()); ++i) {
      X509_INFO* info = sk_X509_INFO_value(infos.get(), i);
      if (info->x509 && X509_STORE_add_cert(store.get(), info->x509) == 1) ++roots;
    }
  }
  ERR_clear_error();
  if (roots == 0) {
    error = "the trust store holds no certificate";
    return nullptr;
  }
  // The chain is checked for code signing below, on the signer certificate itself.
  X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
  return store;
}

// The subject's common name in UTF-8; "" when it has none.
std::string CommonName(X509* cert) {
  X509_NAME* subject = X509_get_subject_name(cert);
  int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
  if (index < 0) return {};
  ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
  unsigned char* utf8 = nullptr;
  int len = ASN1_STRING_to_UTF8(&utf8, data);
  if (len < 0) return {};
  std::string name(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(len));
  OPENSSL_free(utf8);
  return name;
}

bool IsForCodeSigning(X509* cert) {
  return (X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) != 0 &&
         (X509_get_extended_key_usage(cert) & XKU_CODE_SIGN) != 0;
}

}  // namespace

SignatureCheck VerifyFileSignature(const std::string& path, const std::string& trustStorePem) {
  return VerifyFileSignature(path, path + ".sig", trustStorePem);
}

SignatureCheck VerifyFileSignature(const std::string& path, const std::string& signaturePath,
                                   const std::string& trustStorePem) {
  SignatureCheck check;
  ERR_clear_error();

  std::string sigBytes;
  if (!ReadRegular(signaturePath, kMaxSignatureBytes, sigBytes, check.error)) return check;
  CmsPtr cms = ParseSignature(sigBytes);
  if (!cms) {
    check.error = OpenSslError("the signature cannot be read");
    return check;
  }
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed ||
      CMS_is_detached(cms.get()) != 1) {
    check.error = "the signature is not a detached signed-data structure";
    return check;
  }

  // Match each signer to its certificate among those the signature carries.
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
  check.signerCertificates = infos ? sk_CMS_SignerInfo_num(infos) : 0;
  CMS_set1_signers_certs(cms.get(), nullptr, 0);
  ERR_clear_error();
  if (check.signerCertificates > 0) {
    X509* signer = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(infos, 0), nullptr, &signer, nullptr, nullptr);
    if (signer) check.signerName = CommonName(signer);
  }
  if (check.signerCertificates == 0) {
    check.error = "the signature has no signer";
    return check;
  }

  std::string storeBytes;
  if (!ReadRegular(trustStorePem, kMaxTrustStoreBytes, storeBytes, check.error)) return check;
  StorePtr store = LoadTrustStore(storeBytes, check.error);
  if (!store) return check;

  UniqueFd fd = OpenRegular(path, check.error);
  if (!fd.valid()) return check;
  BioPtr content(BIO_new_fd(fd.get(), BIO_NOCLOSE));
  if (!content) {
    check.error = OpenSslError("cannot read the file");
    return check;
  }
  if (CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) != 1) {
    check.error = OpenSslError("the signature does not verify");
    return check;
  }
  std::unique_ptr<STACK_OF(X509), decltype(&FreeX509Stack)> signers(CMS_get0_signers(cms.get()),
                                                                    &FreeX509Stack);
  for (int i = 0; signers && i < sk_X509_num(signers.get()); ++i) {
    if (!IsForCodeSigning(sk_X509_value(signers.get(), i))) {
      check.error = "the signer certificate is not meant for code signing";
      return check;
    }
  }
  check.verified = true;
  ERR_clear_error();
  return check;
}

}  // namespace platform
