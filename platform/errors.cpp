/*
 * Builds the exception that carries a number, a source and a description, and supplies fixed
 * descriptions by number. Error::runtime joins the two by looking up the text and passing it to
 * the constructor.
 */
#include "platform/errors.h"

#include <map>

namespace platform {

// The base class is initialized before the members, so it copies description before the last
// initializer moves from it. what() and description() therefore give the same text.
Error::Error(long number, std::string source, std::string description)
    : std::runtime_error(description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

// Number 13 gives "Type mismatch"; a number absent from the table, such as 1000, still makes a
// valid Error with the general text.
Error Error::runtime(long number, std::string source) {
  return Error(number, std::move(source), runtimeErrorText(number));
}

std::string runtimeErrorText(long number) {
  // Built once, on the first call, and constant afterwards.
  static const std::map<long, const char*> texts = {
      {3, "Return without GoSub"},
      {5, "Invalid procedure call or argument"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {28, "Out of stack space"},
      {35, "Sub or Function not defined"},
      {48, "Error in loading DLL"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {58, "File already exists"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {63, "Bad record number"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {91, "Object variable or With block variable not set"},
      {92, "For loop not initialized"},
      {94, "Invalid use of Null"},
      {380, "Invalid property value"},
      {424, "Object required"},
      {429, "ActiveX component can't create object"},
      {438, "Object doesn't support this property or method"},
      {440, "Automation error"},
      {457, "This key is already associated with an element of this collection"},
      {481, "Invalid picture"},
      {482, "Printer error"},
  };
  auto it = texts.find(number);
  return it != texts.end() ? it->second : "Application-defined or object-defined error";
}

}  // namespace platform
