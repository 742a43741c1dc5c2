#pragma once
// One error type for the places where the system reports "number - description".
#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
 public:
  Error(long number, std::string source, std::string description);
  // A run-time error with its fixed description (see runtimeErrorText).
  static Error runtime(long number, std::string source = {});

  long number() const { return number_; }
  const std::string& source() const { return source_; }
  const std::string& description() const { return description_; }

 private:
  long number_;
  std::string source_;
  std::string description_;
};

// The fixed description of a VB run-time error: 5 "Invalid procedure call or argument",
// 6 "Overflow", 9 "Subscript out of range", 13 "Type mismatch", 52 "Bad file name or number",
// 53 "File not found", 63 "Bad record number", 91 "Object variable or With block variable not
// set", 457 "This key is already associated with an element of this collection", and the like;
// "Application-defined or object-defined error" for numbers without a text.
std::string runtimeErrorText(long number);

}  // namespace platform
