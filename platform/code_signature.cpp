/*
 * Decides whether a program file carries a valid detached CMS signature from a code signer whose
 * chain ends at a root of a given trust store. The public functions first look for a kept answer,
 * found by the three paths and valid only for unchanged file stamps. Otherwise Verify parses the
 * signature, records who signed, refuses old digests, loads the roots, has OpenSSL check the
 * file's bytes, and then holds each signer's chain to the stricter rules of ChainFault. The kept
 * answers are shared by all threads under one mutex. Failures come back as text in the result,
 * with `verified` left false.
 */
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

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

// Both limits, 1 MiB and 16 MiB, also keep the sizes within an int, to which they are cast for the
// memory BIOs.
constexpr std::size_t kMaxSignatureBytes = 1u << 20;
constexpr std::size_t kMaxTrustStoreBytes = 16u << 20;

// A path that begins with "/" is the host's own; anything else is a Windows path of the prefix.
std::string HostPath(const std::string& path) {
  // An empty result means that the path has no host form; OpenRegular and ReadRegular report that
  // as an error.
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
  // The check is made on the open descriptor, not on the path, so the file examined is the very
  // one that will be read even if the path is replaced meanwhile.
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
    // `out` is written only here; every other status leaves it alone and sets `error`.
    case ReadStatus::kOk: out = std::move(file.bytes); return true;
    case ReadStatus::kMissing:
    case ReadStatus::kAccessDenied: error = "cannot open " + path; break;
    case ReadStatus::kNotRegular: error = path + " is not a regular file"; break;
    case ReadStatus::kTooLarge: error = path + " is too large"; break;
    case ReadStatus::kFailed: error = "cannot read " + path; break;
  }
  return false;
}

// Adds the newest entry of this thread's OpenSSL error queue to `what`, then empties the queue so
// that an old entry cannot turn up in a later message.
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

// The free function is a template argument, so the deleter holds no state and needs no value when
// a pointer is made.
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Freer<CMS_ContentInfo, CMS_ContentInfo_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Freer<X509_STORE, X509_STORE_free>>;

// Frees the entries along with the stack, unlike FreeX509Stack, which frees the stack alone
// because its certificates still belong to the CMS structure.
void FreeInfoStack(STACK_OF(X509_INFO) * s) { sk_X509_INFO_pop_free(s, X509_INFO_free); }
void FreeX509Stack(STACK_OF(X509) * s) { sk_X509_free(s); }

// The signature in DER, or in PEM ("-----BEGIN CMS-----" or "-----BEGIN PKCS7-----").
CmsPtr ParseSignature(const std::string& bytes) {
  // The BIO reads `bytes` in place without a copy, so the string must outlive it.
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
      // The PEM file may hold other objects, whose x509 is null and which are passed over. The
      // store takes its own reference to a certificate, so the list can be freed afterwards.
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
  // Starting at -1 searches from the first entry, so the first common name counts when there are
  // several.
  int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
  if (index < 0) return {};
  ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
  unsigned char* utf8 = nullptr;
  int len = ASN1_STRING_to_UTF8(&utf8, data);
  if (len < 0) return {};
  // Built from the returned length, since a name may contain a zero byte; OpenSSL allocated the
  // buffer, so it must be freed below.
  std::string name(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(len));
  OPENSSL_free(utf8);
  return name;
}

// The flag has to be tested as well: for a certificate without the extension OpenSSL reports all
// usage bits set, and the mask alone would accept it. A certificate that names only "any use" is
// not enough here, unlike in AllowsCodeSigning.
bool IsForCodeSigning(X509* cert) {
  return (X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) != 0 &&
         (X509_get_extended_key_usage(cert) & XKU_CODE_SIGN) != 0;
}

// An authority may issue code-signing certificates unless its own extended key usage names
// other uses only (an authority for web servers).
bool AllowsCodeSigning(X509* cert) {
  if ((X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) == 0) return true;
  return (X509_get_extended_key_usage(cert) & (XKU_CODE_SIGN | XKU_ANYEKU)) != 0;
}

// Needs the flag for the same reason as IsForCodeSigning: an absent key usage reads as all bits
// set.
bool HasDigitalSignatureUse(X509* cert) {
  return (X509_get_extension_flags(cert) & EXFLAG_KUSAGE) != 0 &&
         (X509_get_key_usage(cert) & KU_DIGITAL_SIGNATURE) != 0;
}

// Digests that no longer protect a signature.
bool IsWeakDigest(int nid) {
  return nid == NID_md2 || nid == NID_md4 || nid == NID_md5 || nid == NID_md5_sha1 ||
         nid == NID_sha1 || nid == NID_mdc2;
}

// An RSA or DSA key under 2048 bits.
bool IsWeakKey(EVP_PKEY* key) {
  // A key that cannot be read counts as weak.
  if (!key) return true;
  const int type = EVP_PKEY_get_base_id(key);
  // Other key types are not measured in these bits: a 256-bit elliptic-curve key is passed, while
  // a 1024-bit RSA key is not.
  return (type == EVP_PKEY_RSA || type == EVP_PKEY_RSA_PSS || type == EVP_PKEY_DSA) &&
         EVP_PKEY_get_bits(key) < 2048;
}

std::string NameText(X509_NAME* name) {
  BioPtr out(BIO_new(BIO_s_mem()));
  if (!out || !name || X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253) < 0) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  // `data` points into the BIO's own buffer, so the text is copied before `out` is freed.
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string Fingerprint(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (X509_digest(cert, EVP_sha256(), md, &len) != 1) return {};
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: the byte 0xa7 becomes "a7", and the 32 bytes of SHA-256 become 64 digits.
    text += hex[md[i] >> 4];
    text += hex[md[i] & 15];
  }
  return text;
}

// For stacks from the get1 calls, which hold a reference to each certificate that has to be
// released too.
void FreeChain(STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); }
using ChainPtr = std::unique_ptr<STACK_OF(X509), decltype(&FreeChain)>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Freer<X509_STORE_CTX, X509_STORE_CTX_free>>;

// What is wrong with the signer's chain up to a root of `store` ("" when nothing is).
std::string ChainFault(X509* signer, X509_STORE* store, STACK_OF(X509) * carried) {
  if (!HasDigitalSignatureUse(signer)) return "the signer's key may not make digital signatures";
  if (!IsForCodeSigning(signer)) return "the signer certificate is not meant for code signing";
  StoreCtxPtr ctx(X509_STORE_CTX_new());
  // The carried certificates only help to build the path; being in the signature does not make one
  // a root.
  if (!ctx || X509_STORE_CTX_init(ctx.get(), store, signer, carried) != 1 ||
      X509_verify_cert(ctx.get()) != 1)
    return OpenSslError("the signer's chain does not verify");
  ChainPtr chain(X509_STORE_CTX_get1_chain(ctx.get()), &FreeChain);
  const int n = chain ? sk_X509_num(chain.get()) : 0;
  // The chain runs from the signer at 0 to the root at n - 1.
  for (int i = 0; i < n; ++i) {
    X509* cert = sk_X509_value(chain.get(), i);
    const std::string who = i == 0 ? "the signer" : CommonName(cert);
    if (i > 0 && !AllowsCodeSigning(cert)) return who + " may not issue code-signing certificates";
    if (IsWeakKey(X509_get0_pubkey(cert))) return who + " has an RSA or DSA key under 2048 bits";
    // The root's own signature on itself proves nothing; every other one counts.
    int digest = NID_undef;
    // With signer, intermediate and root, n is 3: the digests of 0 and 1 are examined and that of
    // 2 is not, whereas the key size above is checked for all three.
    if (i + 1 < n && X509_get_signature_info(cert, &digest, nullptr, nullptr, nullptr) == 1 &&
        IsWeakDigest(digest))
      return "the certificate of " + who + " is signed with MD5 or SHA-1";
  }
  return {};
}

}  // namespace

SignatureCheck VerifyFileSignature(const std::string& path, const std::string& trustStorePem) {
  return VerifyFileSignature(path, path + ".sig", trustStorePem);
}

namespace {

// Answers kept by the stamps of what they were found from.
struct KeptAnswer {
  // The answer holds only while all three stamps are equal to these. Its age is measured on the
  // steady clock, so setting the wall clock does not lengthen its life.
  FileStamp file, signature, store;
  std::chrono::steady_clock::time_point found;
  SignatureCheck check;
};
constexpr std::size_t kMaxKeptAnswers = 64;
constexpr auto kMaxAnswerAge = std::chrono::hours(1);

std::mutex& KeptMutex() {
  static std::mutex m;
  return m;
}
// Call it, and use the map it returns, only while holding KeptMutex().
std::map<std::string, KeptAnswer>& Kept() {
  static std::map<std::string, KeptAnswer> kept;
  return kept;
}

SignatureCheck Verify(const std::string& path, const std::string& signaturePath,
                      const std::string& trustStorePem);

}  // namespace

SignatureCheck VerifyFileSignature(const std::string& path, const std::string& signaturePath,
                                   const std::string& trustStorePem) {
  // The parts are joined by a zero byte, which no host path can contain, so different triples
  // cannot run together into one key. Using host paths lets two spellings of the same file share
  // an answer.
  const std::string key =
      HostPath(path) + '\0' + HostPath(signaturePath) + '\0' + HostPath(trustStorePem);
  // The stamps are taken before the files are read. If one changes during the check, the answer is
  // stored under the old stamp and the next call, seeing another stamp, verifies again.
  const auto file = fileStamp(HostPath(path));
  const auto signature = fileStamp(HostPath(signaturePath));
  const auto store = fileStamp(HostPath(trustStorePem));
  const bool keepable =
      file && signature && store && file->settled() && signature->settled() && store->settled();
  const auto now = std::chrono::steady_clock::now();
  if (keepable) {
    std::lock_guard lock(KeptMutex());
    auto it = Kept().find(key);
    // An answer 59 minutes old is still given, one of exactly an hour is not. Refusals are kept
    // just like successes.
    if (it != Kept().end() && it->second.file == *file && it->second.signature == *signature &&
        it->second.store == *store && now - it->second.found < kMaxAnswerAge)
      return it->second.check;
  }
  // Runs without the lock, so a long check does not hold up other callers. Two threads may then
  // verify the same file at once, and the later one overwrites the entry.
  SignatureCheck check = Verify(path, signaturePath, trustStorePem);
  if (keepable) {
    std::lock_guard lock(KeptMutex());
    // At 64 entries the whole map is emptied before the new one goes in; the cost is only that
    // those files are verified again.
    if (Kept().size() >= kMaxKeptAnswers) Kept().clear();
    Kept()[key] = KeptAnswer{*file, *signature, *store, now, check};
  }
  return check;
}

namespace {

SignatureCheck Verify(const std::string& path, const std::string& signaturePath,
                      const std::string& trustStorePem) {
  SignatureCheck check;
  // Drops errors left by earlier OpenSSL calls on this thread, which would otherwise appear in
  // this check's messages.
  ERR_clear_error();

  std::string sigBytes;
  if (!ReadRegular(signaturePath, kMaxSignatureBytes, sigBytes, check.error)) return check;
  CmsPtr cms = ParseSignature(sigBytes);
  if (!cms) {
    check.error = OpenSslError("the signature cannot be read");
    return check;
  }
  // Detached means that the signed content is not inside the structure, so the file's own bytes
  // must be supplied to CMS_verify below.
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed ||
      CMS_is_detached(cms.get()) != 1) {
    check.error = "the signature is not a detached signed-data structure";
    return check;
  }

  // Match each signer to its certificate among those the signature carries.
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
  // Counts signer entries, not the certificates carried along, which may include intermediates.
  check.signerCertificates = infos ? sk_CMS_SignerInfo_num(infos) : 0;
  // Without this step the signer pointer read below would still be null. An entry with no matching
  // certificate is no error yet: it only leaves the names empty.
  CMS_set1_signers_certs(cms.get(), nullptr, 0);
  ERR_clear_error();
  if (check.signerCertificates > 0) {
    X509* signer = nullptr;
    // The names come from the first signer only and are filled before anything is proven, so they
    // say who signed only when `verified` is true. The certificate remains the property of `cms`.
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(infos, 0), nullptr, &signer, nullptr, nullptr);
    if (signer) {
      check.signerName = CommonName(signer);
      check.signerFingerprint = Fingerprint(signer);
      check.signerSubject = NameText(X509_get_subject_name(signer));
      check.signerIssuer = NameText(X509_get_issuer_name(signer));
    }
  }
  if (check.signerCertificates == 0) {
    check.error = "the signature has no signer";
    return check;
  }

  // No signer may use a digest that no longer protects a signature.
  for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
    X509_ALGOR* digest = nullptr;
    X509_ALGOR* algorithm = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(infos, i), nullptr, nullptr, &digest,
                             &algorithm);
    // The signature algorithm can imply a digest of its own: sha1WithRSAEncryption yields SHA-1
    // here. Plain rsaEncryption names none and leaves NID_undef, and then the separate digest
    // field decides.
    int signatureDigest = NID_undef;
    if (algorithm)
      OBJ_find_sigid_algs(OBJ_obj2nid(algorithm->algorithm), &signatureDigest, nullptr);
    if (!digest || IsWeakDigest(OBJ_obj2nid(digest->algorithm)) || IsWeakDigest(signatureDigest)) {
      check.error = "the signature is made with MD5 or SHA-1";
      return check;
    }
  }
  std::string storeBytes;
  if (!ReadRegular(trustStorePem, kMaxTrustStoreBytes, storeBytes, check.error)) return check;
  StorePtr store = LoadTrustStore(storeBytes, check.error);
  if (!store) return check;

  UniqueFd fd = OpenRegular(path, check.error);
  if (!fd.valid()) return check;
  // BIO_NOCLOSE leaves closing to `fd`, which is declared earlier and so outlives the BIO;
  // otherwise the descriptor would be closed twice.
  BioPtr content(BIO_new_fd(fd.get(), BIO_NOCLOSE));
  if (!content) {
    check.error = OpenSslError("cannot read the file");
    return check;
  }
  // CMS_BINARY keeps OpenSSL from translating line ends, which would change the digest of a
  // program file. The null output means that the content is digested but not written anywhere.
  if (CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) != 1) {
    check.error = OpenSslError("the signature does not verify");
    return check;
  }
  std::unique_ptr<STACK_OF(X509), decltype(&FreeX509Stack)> signers(CMS_get0_signers(cms.get()),
                                                                    &FreeX509Stack);
  // Each signer's certificate and its chain.
  std::unique_ptr<STACK_OF(X509), decltype(&FreeChain)> carried(CMS_get1_certs(cms.get()),
                                                                &FreeChain);
  // Every signer has to pass, not just the one whose names were recorded: a single fault refuses
  // the file.
  for (int i = 0; signers && i < sk_X509_num(signers.get()); ++i) {
    std::string fault = ChainFault(sk_X509_value(signers.get(), i), store.get(), carried.get());
    if (!fault.empty()) {
      check.error = fault;
      return check;
    }
  }
  // The only place that sets this, reached after all checks; each earlier return leaves it false.
  check.verified = true;
  ERR_clear_error();
  return check;
}

}  // namespace

}  // namespace platform
