#pragma once
// The signature programs' command line, "INV" + invoice number or "REF" + shop reference, and
// the signature image path built from it.
#include <string>
#include <string_view>

namespace common {

inline constexpr char kEmptySignatureCommand[] = "INVTEST123";
inline constexpr size_t kLongestSignatureNumber = 20;

struct SignatureCommand {
  std::string text;    // the command text after the empty-line rule
  bool shop = false;   // the first three characters are "REF" (exact case)
  std::string number;  // everything from the fourth character
};

// Fewer than four characters are taken as no command line at all, and no command line means
// "INVTEST123".
SignatureCommand ParseSignatureCommand(std::string_view commandLine);

// An invoice number or shop reference that may name the image: 1 to 20 letters, digits, "-"
// and "_".
bool IsSignatureNumber(std::string_view number);

// link root + "\sign\invoice\" + number + ".jpg", or for a shop reference
// link root + "\sign\shop\SR" + number + ".jpg".
std::string SignatureImagePath(std::string_view linkRoot, const SignatureCommand& command);

// The message that refuses a command line whose number is not a signature number: it names the
// whole command line and the form expected (a command without text: the number alone).
std::string RefusedNumberMessage(const SignatureCommand& command);

}  // namespace common
