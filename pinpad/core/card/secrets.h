#pragma once
// The installation's two secrets of the card-data path, provisioned by KeystrelProvision:
//
// - The caller marker: the 12-character text that lets a caller receive raw card data. Only a
//   salted PBKDF2-HMAC-SHA256 hash of it is kept, in CallerMarkerFile(); a text is compared by
//   hashing it with the stored salt and comparing the results in constant time. Without a
//   provisioned marker no text is the marker.
// - The card-data access password (64 characters) that opens the payment product's card-data
//   object, kept as it is in CardDataPasswordFile(), readable only by its owner.
//
// Both files live in the device library's data folder (common application data +
// "\Ostrander\Paylane\Keystrel\"), are written whole with mode 0600, and are read again at each
// use. Neither secret is ever logged or shown.
#include <optional>
#include <string>
#include <string_view>

#include "pinpad/core/card/secure_text.h"

namespace pinpad {

inline constexpr size_t kCallerMarkerLength = 12;
inline constexpr size_t kCardDataPasswordLength = 64;

// "C:\ProgramData\Ostrander\Paylane\Keystrel\CallerMarker.hash" and
// "...\Keystrel\CardDataAccess.key" (Windows paths in the prefix).
std::string CallerMarkerFile();
std::string CardDataPasswordFile();

// Stores the marker's salted hash; KeystrelError (naming no secret) when the text is not 12
// printable ASCII characters or the file cannot be written.
void ProvisionCallerMarker(std::string_view marker);
// Stores the password; KeystrelError when it is not 64 printable ASCII characters or the file
// cannot be written.
void ProvisionCardDataAccessPassword(std::string_view password);

// Both files are trusted only as regular files (never a symbolic link; a FIFO or device never
// blocks the read) owned by the current user or by root, in folders that neither others nor
// the group may write, from the file's own up to the prefix root. An untrusted file fails
// closed with a KeystrelError that names the file and why, never the secret.
//
// Whether the text is the provisioned caller marker, exactly, with case. False when no marker
// is provisioned or the file is malformed; KeystrelError when the file is not trusted (group or
// others may write it) or cannot be read.
bool IsCallerMarker(std::string_view text);

// The provisioned password; nothing when none is provisioned. KeystrelError when its file is
// not trusted (it grants any right to others than its owner) or is unreadable or malformed.
std::optional<SecureText> ReadCardDataAccessPassword();

}  // namespace pinpad
