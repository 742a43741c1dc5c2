/*
 * Decides whether a program file carries a signature by the pinned signer, and remembers file
 * stamps for the length of a scope. IsSignedBy verifies the detached signature against the
 * configured trust store and hands the result to SignerMatchesPin, which compares it with a
 * fingerprint or with an issuer and subject pair. Separately, ProgramStampOnce objects form a
 * per-thread stack of stamp lists that ProgramFileStamp fills and ForgetProgramStamps empties.
 */
#include "paymentcontrol/common/signed_programs.h"

#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "paymentcontrol/common/control_settings.h"
#include "platform/text.h"

namespace paymentcontrol {
namespace {

std::string_view Trim(std::string_view s) {
  return platform::trimmed(s, platform::Blanks::kSpacesAndTabs);
}

// The prefix must be given in lower case, because only the text's characters are lowered before
// the comparison.
bool StartsNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// The fingerprint of a "sha256:" pin in lower case; "" when it is not 64 hexadecimal digits.
std::string PinnedFingerprint(std::string_view digits) {
  std::string hex;
  for (char c : digits) {
    if (c == ':' || c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The length is counted after separators are dropped, so "AB:CD" counts as the four digits
  // "abcd" and is refused as too short.
  return hex.size() == 64 ? hex : std::string();
}

}  // namespace

bool SignerMatchesPin(const platform::SignatureCheck& check, const std::string& pin) {
  std::string_view text = Trim(pin);
  if (StartsNoCase(text, "sha256:")) {
    const std::string fingerprint = PinnedFingerprint(text.substr(7));
    // The empty test matters: a malformed pin gives "", which must not match a check that has no
    // fingerprint.
    return !fingerprint.empty() && fingerprint == check.signerFingerprint;
  }
  // "issuer=...;subject=...": a ";" inside an RFC 2253 name is escaped ("\;"), so the first
  // unescaped one separates the two.
  std::size_t split = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Steps over the escaped character, so in "issuer=O=A\;B;subject=CN=C" the split falls on
      // the second semicolon.
      ++i;
    } else if (text[i] == ';') {
      split = i;
      break;
    }
  }
  if (split == std::string_view::npos) return false;
  std::string issuer, subject;
  // Taking the parts by their prefix allows either order. Two issuer parts leave the subject
  // empty, which fails below. Names are compared exactly, with their escapes and letter case.
  for (std::string_view part : {Trim(text.substr(0, split)), Trim(text.substr(split + 1))}) {
    if (part.rfind("issuer=", 0) == 0)
      issuer = part.substr(7);
    else if (part.rfind("subject=", 0) == 0)
      subject = part.substr(8);
  }
  return !issuer.empty() && !subject.empty() && issuer == check.signerIssuer &&
         subject == check.signerSubject;
}

bool IsSignedBy(const std::string& path, const std::string& pin) {
  return IsSignedBy(path, path + ".sig", pin);
}

bool IsSignedBy(const std::string& path, const std::string& signaturePath, const std::string& pin) {
  platform::SignatureCheck check = platform::VerifyFileSignature(
      path, signaturePath, ControlSettingValue(ControlSetting::TrustStore));
  return check.verified && check.signerCertificates == 1 && SignerMatchesPin(check, pin);
}

// The stamps taken in one ProgramStampOnce scope.
struct ProgramStampsTaken {
  std::vector<std::pair<std::string, std::optional<platform::FileStamp>>> stamps;
};

namespace {

// This thread's innermost scope. Only a pointer is thread local (trivially destroyed), so that
// the library holding it can still be unloaded.
thread_local ProgramStampsTaken* t_taken = nullptr;

}  // namespace

// outer_ is set from t_taken before the new list replaces it. Scopes must therefore end on their
// own thread in reverse order, as local objects do.
ProgramStampOnce::ProgramStampOnce() : outer_(t_taken) { t_taken = new ProgramStampsTaken; }
ProgramStampOnce::~ProgramStampOnce() {
  delete t_taken;
  t_taken = outer_;
}

std::optional<platform::FileStamp> ProgramFileStamp(const std::string& hostPath) {
  if (!t_taken) return platform::fileStamp(hostPath.c_str());
  for (const auto& [path, stamp] : t_taken->stamps)
    if (path == hostPath) return stamp;
  std::optional<platform::FileStamp> stamp = platform::fileStamp(hostPath.c_str());
  // A failed look is kept as well, so a file that had no stamp keeps that answer until the scope
  // ends or is told to forget.
  t_taken->stamps.emplace_back(hostPath, stamp);
  return stamp;
}

void ForgetProgramStamps() {
  // Only the innermost list is emptied; enclosing scopes keep their stamps.
  if (t_taken) t_taken->stamps.clear();
}

}  // namespace paymentcontrol
