#include "common/signature_command.h"

namespace common {

SignatureCommand ParseSignatureCommand(std::string_view commandLine) {
  SignatureCommand c;
  c.text = commandLine.size() < 4 ? std::string(kEmptySignatureCommand) : std::string(commandLine);
  c.shop = c.text.compare(0, 3, "REF") == 0;
  c.number = c.text.substr(3);
  return c;
}

bool IsSignatureNumber(std::string_view number) {
  if (number.empty() || number.size() > kLongestSignatureNumber) return false;
  for (char ch : number) {
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
    if (!ok) return false;
  }
  return true;
}

std::string SignatureImagePath(std::string_view linkRoot, const SignatureCommand& command) {
  return std::string(linkRoot) + (command.shop ? "\\sign\\shop\\SR" : "\\sign\\invoice\\") +
         command.number + ".jpg";
}

std::string RefusedNumberMessage(const SignatureCommand& command) {
  const std::string kind = command.shop ? "Invalid shop reference: " : "Invalid invoice number: ";
  if (command.text.empty())  // a number that came without a command line
    return kind + command.number +
           "\r\nUse up to 20 letters, digits, \"-\" or \"_\".  No signature was saved.";
  // The whole command line: the number alone, its first three characters cut off, would name
  // something the caller never wrote.
  return kind + command.text +
         "\r\nExpected INV<number> or REF<reference>, the number of up to 20 letters, digits, "
         "\"-\" or \"_\".  No signature was saved.";
}

}  // namespace common
