// The limits file as an administrator may leave it.
#include "paymentcontrol/log/log_limits.h"

#include <gtest/gtest.h>

namespace paymentcontrol {
namespace {

TEST(LogLimits, WhatAFileGives) {
  const struct {
    const char* text;
    LogLimits expected;
  } cases[] = {
      {"<Document MaxFiles=\"3\" MaxSize=\"120\" StopLogging=\"False\"/>", {3, 120, false}},
      {"<Document MaxFiles=\"3\" MaxSize=\"0\" StopLogging=\"t\"/>", {3, 0, true}},
      {"<Document StopLogging=\"TRUE\"/>", {100, 5000000, true}},
      // Values the log cannot honour keep the built-in limit: no file per line, no empty series.
      {"<Document MaxFiles=\"0\" MaxSize=\"-1\"/>", {100, 5000000, false}},
      {"<Document MaxFiles=\"ten\" MaxSize=\"9999999999\" StopLogging=\"yes\"/>",
       {100, 5000000, false}},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><Other MaxFiles=\" 7 \"/>", {7, 5000000, false}},
  };
  for (const auto& c : cases) {
    // The start values are unlike any expected count or size, so a field the reader leaves
    // untouched fails the comparison. In the "0" and "-1" case, for instance, 1, 1, true has to
    // become 100, 5000000, false.
    LogLimits limits{1, 1, true};
    EXPECT_TRUE(ReadLogLimits(c.text, limits)) << c.text;
    EXPECT_EQ(limits, c.expected) << c.text;
  }
}

TEST(LogLimits, TextThatIsNoDocumentChangesNothing) {
  for (const char* text :
       {"", "<Document MaxFiles=\"3\"", "just text", "<!-- only a comment -->"}) {
    // These differ both from the built-in limits and from the 3 in the cut-off element, so neither
    // a reset to defaults nor a half-applied read can pass unnoticed.
    LogLimits limits{2, 10, true};
    EXPECT_FALSE(ReadLogLimits(text, limits)) << text;
    EXPECT_EQ(limits, (LogLimits{2, 10, true})) << text;
  }
}

TEST(LogLimits, TheWrittenFileReadsBack) {
  const LogLimits limits{7, 4096, false};
  const std::string text = LogLimitsText(limits);
  // With position 0, rfind can match only at the very start, so this checks that the declaration
  // opens the text.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;
  EXPECT_NE(text.find("<Document MaxFiles=\"7\" MaxSize=\"4096\" StopLogging=\"False\""),
            std::string::npos)
      << text;
  LogLimits back;
  // A refused text ends the test here, before limits that were never read are compared.
  ASSERT_TRUE(ReadLogLimits(text, back));
  EXPECT_EQ(back, limits);
}

}  // namespace
}  // namespace paymentcontrol
