#pragma once
// The limits of the control log, kept in LogFileSizeLimitsOCX.xml beside the log
// files, where an administrator may edit them: how many files the series holds
// before it wraps, the size after which the next line starts a new file, and
// whether logging is stopped.
#include <cstdint>
#include <string>
#include <string_view>

namespace paymentcontrol {

inline constexpr const char* kLogLimitsFileName = "LogFileSizeLimitsOCX.xml";

struct LogLimits {
  int32_t MaxFiles = 100;
  int32_t MaxSize = 5000000;
  bool StopLogging = false;
  friend bool operator==(const LogLimits&, const LogLimits&) = default;
};

// Reads the limits from the file's text: the document element's "MaxFiles",
// "MaxSize" and "StopLogging" ("True" or "T" in any letter case stops). A value
// that is missing or not a decimal number, a MaxFiles below 1 and a MaxSize below
// 0 keep the built-in limit, so an edit cannot make the series lose its lines.
// False, with `limits` unchanged, when the text is not well-formed XML or has no
// element.
bool ReadLogLimits(std::string_view text, LogLimits& limits);

// The file as the control writes it: XML version 1.0, utf-8, element "Document"
// with MaxFiles, MaxSize and StopLogging ("True" or "False").
std::string LogLimitsText(const LogLimits& limits);

}  // namespace paymentcontrol
