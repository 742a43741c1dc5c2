/*
 * Computes MD5 or SHA-1 through OpenSSL's EVP interface, block by block, so memory use does not
 * grow with the file. HashFile opens the file and leaves the digest work to HashStream. Both
 * report failure as an empty string, which no successful digest can equal.
 */
#include "paymentcontrol/dialogs/hashes.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>

#include "platform/paths.h"

namespace paymentcontrol {

std::string HashStream(std::istream& stream, bool sha1) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), sha1 ? EVP_sha1() : EVP_md5(), nullptr) != 1)
    return {};
  char block[10240];
  for (;;) {
    stream.read(block, sizeof block);
    const std::streamsize got = stream.gcount();
    // The last, short read sets failbit as well as eofbit, so the bytes are counted and hashed
    // before the state is tested: 10241 bytes arrive as 10240 and then 1.
    if (got > 0 && EVP_DigestUpdate(context.get(), block, static_cast<size_t>(got)) != 1) return {};
    if (stream.bad()) return {};
    if (got == 0 || stream.eof()) break;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0xF]);
  }
  return text;
}

std::string HashFile(const std::string& path, bool sha1) {
  const auto host = platform::toHostPath(path);
  if (!host) return {};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*host, ec)) return {};
  std::ifstream file(*host, std::ios::binary);
  if (!file) return {};
  return HashStream(file, sha1);
}

}  // namespace paymentcontrol
