/*
 * Keeps two secrets in files under the data folder: the caller marker as a salted hash that can
 * only be compared, and the card-data password as it is, because it has to be given back.
 * Provisioning checks length and characters, then replaces the file through a private temporary
 * one. Reading first checks the file and its folders, with stricter mode bits for the password
 * than for the hash. A missing file is an ordinary answer (false or no value), while one that
 * fails the checks raises a KeystrelError.
 */
#include "pinpad/core/card/secrets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/utilities.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace pinpad {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHashScheme = "PBKDF2-SHA256";
// Used for new hashes only. The count is written into the file and read back from there, so
// changing it leaves existing marker files valid.
constexpr int kHashIterations = 20000;
constexpr size_t kSaltBytes = 16;
// Also the length IsCallerMarker demands of the stored hash; another value would make it refuse
// every existing file.
constexpr size_t kHashBytes = 32;

bool isPrintableAscii(std::string_view text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string toHex(const unsigned char* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
  }
  return out;
}

// Accepts just what toHex writes: pairs of lower-case digits, "1f" giving 1 * 16 + 15 = 31. An odd
// length or another character gives no value; empty text gives an empty vector, which the caller
// has to check for.
std::optional<std::vector<unsigned char>> fromHex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  std::vector<unsigned char> out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    auto digit = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return out;
}

// The count is a parameter, not the constant, because a check must repeat the count stored with
// the hash.
std::vector<unsigned char> deriveHash(std::string_view secret,
                                      const std::vector<unsigned char>& salt, int iterations) {
  std::vector<unsigned char> out(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1)
    throw KeystrelError("The caller marker could not be hashed");
  return out;
}

fs::path hostPathOf(const std::string& winPath) {
  auto host = platform::toHostPath(winPath);
  if (!host) throw KeystrelError("No usable path for " + winPath);
  return *host;
}

// Writes the file whole with mode 0600: a private temporary file beside it, flushed, renamed
// over it. The bytes never sit in a file that others may read.
void writePrivateFile(const std::string& winPath, std::string_view bytes) {
  std::string folder = winPath.substr(0, winPath.rfind('\\'));
  if (!platform::createFolder(folder)) throw KeystrelError("Cannot create the folder " + folder);
  fs::path target = hostPathOf(winPath);
  // The temporary file lies in the target's own folder because rename replaces a file in one step
  // only within a file system.
  std::string temp =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw KeystrelError("Cannot write " + winPath + ": " + std::strerror(errno));
  // The mode is set before the first byte is written, so the content is never there under wider
  // permissions.
  bool ok = ::fchmod(fd, 0600) == 0;
  // write may take fewer bytes than asked for, so the loop continues from `done`; an interrupted
  // call is simply repeated.
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so that the final name does not come to stand for content that has
  // not reached the disk.
  ok = ok && ::fsync(fd) == 0;
  // Saved now because close may overwrite errno; the first failure is the one reported.
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return;
  if (ok) error = errno;
  ::unlink(temp.c_str());
  throw KeystrelError("Cannot write " + winPath + ": " + std::strerror(error));
}

enum class ReadStatus { kRead, kMissing, kUntrusted, kUnreadable };

// Whether a file or folder may be trusted not to have been changed by others: owned by this
// user or by root.
bool trustedOwner(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// Why the folders holding `file`, up to the prefix root, cannot be trusted (one that others may
// write lets them put their own file in its place); empty when they can.
std::string untrustedFolder(const fs::path& file) {
  // Both paths are made absolute and normalized, since the walk ends by comparing them. The root
  // folder is itself checked before the walk stops there.
  const fs::path root = fs::absolute(platform::prefix()).lexically_normal();
  for (fs::path folder = fs::absolute(file).lexically_normal().parent_path();;
       folder = folder.parent_path()) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return "the folder " + folder.string() + " cannot be checked";
    if (!trustedOwner(st)) return "the folder " + folder.string() + " belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
      return "others may write in the folder " + folder.string();
    // The parent of the file system's root is that root itself; the second test ends the walk for
    // a file outside the prefix.
    if (folder == root || folder == folder.parent_path()) return {};
  }
}

// Reads a secret file of at most 4 KB: a regular file (opened without blocking, so a FIFO put in
// its place never hangs a card export; a symbolic link is not followed) owned by this user or by
// root, with none of `refusedBits` set, in folders no one else may write. Otherwise `reason`
// says why it is not trusted.
ReadStatus readGuardedFile(const std::string& winPath, mode_t refusedBits, SecureText& content,
                           std::string& reason) {
  auto host = platform::toHostPath(winPath);
  if (!host) return ReadStatus::kMissing;
  int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return ReadStatus::kMissing;
    // With O_NOFOLLOW, open reports a symbolic link as the last part of the path with ELOOP.
    if (errno == ELOOP) {
      reason = "it is a symbolic link";
      return ReadStatus::kUntrusted;
    }
    reason = std::strerror(errno);
    return ReadStatus::kUnreadable;
  }
  struct stat st {};
  ReadStatus status = ReadStatus::kRead;
  // The checks use the open descriptor, not the path, so they describe the very file that is read
  // below, even if the name is changed meanwhile.
  if (::fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
    status = ReadStatus::kUnreadable;
  } else if (!S_ISREG(st.st_mode)) {
    reason = "it is not a regular file";
    status = ReadStatus::kUntrusted;
  } else if (!trustedOwner(st)) {
    reason = "it belongs to another user";
    status = ReadStatus::kUntrusted;
  } else if (st.st_mode & refusedBits) {
    // The caller's bits choose the wording: a mask with group read is the private-file case, one
    // with write bits only is the case where reading by others is allowed.
    reason = (refusedBits & S_IRGRP)
                 ? "it may be used by others than its owner; it must have mode 0600"
                 : "others than its owner may change it";
    status = ReadStatus::kUntrusted;
  } else if (std::string folder = untrustedFolder(*host); !folder.empty()) {
    reason = folder;
    status = ReadStatus::kUntrusted;
  } else if (st.st_size > 4096) {
    reason = "it is too large";
    status = ReadStatus::kUnreadable;
  }
  if (status != ReadStatus::kRead) {
    ::close(fd);
    return status;
  }
  std::string buffer(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // Cuts the buffer to what was really read, in case the file has become shorter since fstat;
  // otherwise zero bytes would follow the text.
  buffer.resize(done);
  content.assign(buffer);
  WipeText(buffer);
  return ReadStatus::kRead;
}

// A file's text without one trailing line end.
std::string_view withoutLineEnd(std::string_view text) {
  // The line feed goes first, so that "\r\n" is removed as a pair. A second line end stays and
  // counts as content.
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string CallerMarkerFile() { return GetDataFolder() + "\\Keystrel\\CallerMarker.hash"; }

std::string CardDataPasswordFile() { return GetDataFolder() + "\\Keystrel\\CardDataAccess.key"; }

void ProvisionCallerMarker(std::string_view marker) {
  if (marker.size() != kCallerMarkerLength || !isPrintableAscii(marker))
    throw KeystrelError("The caller marker must be 12 printable ASCII characters");
  // A fresh salt each time, so provisioning the same marker twice gives two different lines.
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw KeystrelError("No random salt for the caller marker");
  std::vector<unsigned char> hash = deriveHash(marker, salt, kHashIterations);
  // The 16 salt bytes become 32 digits and the 32 hash bytes 64, so the line has 13 + 1 + 5 + 1 +
  // 32 + 1 + 64 + 1 = 118 bytes, far below the reader's limit of 4096.
  std::string line = std::string(kHashScheme) + "$" + std::to_string(kHashIterations) + "$" +
                     toHex(salt.data(), salt.size()) + "$" + toHex(hash.data(), hash.size()) + "\n";
  writePrivateFile(CallerMarkerFile(), line);
}

void ProvisionCardDataAccessPassword(std::string_view password) {
  if (password.size() != kCardDataPasswordLength || !isPrintableAscii(password))
    throw KeystrelError("The card-data access password must be 64 printable ASCII characters");
  writePrivateFile(CardDataPasswordFile(), password);
}

bool IsCallerMarker(std::string_view text) {
  // Tested before the file is touched: text of another length costs no read and no hashing, and
  // gives false even where the file would raise an error.
  if (text.size() != kCallerMarkerLength) return false;
  const std::string file = CallerMarkerFile();
  SecureText content;
  std::string reason;
  // Only writing by group or others is refused: mode 0644 passes, as the file holds a hash and not
  // the marker.
  switch (readGuardedFile(file, S_IWGRP | S_IWOTH, content, reason)) {
    case ReadStatus::kMissing: return false;
    case ReadStatus::kUntrusted:
      throw KeystrelError("The caller marker file " + file + " is not trusted: " + reason);
    case ReadStatus::kUnreadable:
      throw KeystrelError("The caller marker file " + file + " cannot be read: " + reason);
    case ReadStatus::kRead: break;
  }
  // scheme $ iterations $ salt $ hash
  std::string_view line = withoutLineEnd(content.view());
  std::vector<std::string_view> fields;
  // Splits at each "$": "a$b" gives "a" from position 0, then "b" from position 2. The last field
  // is added before the loop ends, even when empty, so three separators make four fields.
  for (size_t start = 0;;) {
    size_t end = line.find('$', start);
    fields.push_back(
        line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (fields.size() != 4 || fields[0] != kHashScheme) return false;
  auto iterations = ParseWholeNumber(fields[1]);
  auto salt = fromHex(fields[2]);
  auto stored = fromHex(fields[3]);
  // The upper bound keeps a damaged count from tying up the caller in hashing. The hash size must
  // be checked here because the comparison below reads kHashBytes from both sides.
  if (!iterations || *iterations < 1 || *iterations > 10000000 || !salt || salt->empty() ||
      !stored || stored->size() != kHashBytes)
    return false;
  std::vector<unsigned char> candidate = deriveHash(text, *salt, *iterations);
  // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not tell how much
  // of the hash matched.
  return CRYPTO_memcmp(candidate.data(), stored->data(), kHashBytes) == 0;
}

std::optional<SecureText> ReadCardDataAccessPassword() {
  const std::string file = CardDataPasswordFile();
  SecureText content;
  std::string reason;
  // Any permission for group or others is refused, reading included: 0600 passes, 0640 does not.
  switch (readGuardedFile(file, S_IRWXG | S_IRWXO, content, reason)) {
    case ReadStatus::kMissing: return std::nullopt;
    case ReadStatus::kUntrusted:
      throw KeystrelError("The card-data access password file " + file +
                          " is not trusted: " + reason);
    case ReadStatus::kUnreadable:
      throw KeystrelError("The card-data access password file " + file +
                          " cannot be read: " + reason);
    case ReadStatus::kRead: break;
  }
  std::string_view password = withoutLineEnd(content.view());
  // The provisioning rule is applied again, since the file may have been edited by hand; a wrong
  // text stops here and is not offered to the card-data object.
  if (password.size() != kCardDataPasswordLength || !isPrintableAscii(password))
    throw KeystrelError("The card-data access password file " + file +
                        " does not hold a 64-character password");
  return SecureText(password);
}

}  // namespace pinpad
