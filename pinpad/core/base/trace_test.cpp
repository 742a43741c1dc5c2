/*
 * Checks that tracing creates and removes no files: the paths under a temporary prefix must be the
 * same after empty, plain and control-character lines.
 */
#include "pinpad/core/base/trace.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "testing/temp_prefix.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> everything(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.insert(e.path().string());
  return out;
}

TEST(TraceSink, LeavesNoTrace) {
  testing_support::TempPrefix prefix;
  std::set<std::string> before = everything(prefix.root());
  pinpad::WriteDebugLog("");
  pinpad::WriteDebugLog("PINDevice_PromptPIN 4711");
  pinpad::WriteDebugLog(
      "<SND> \x02"
      "Z62.4111111111111111\x1C"
      "1234567890ABCDEF\x03"
      "A");
  // The length is passed because the text holds a zero byte, where a C string would end.
  pinpad::WriteDebugLog(std::string("\x06\x15\0tail", 7));
  EXPECT_EQ(everything(prefix.root()), before);
}

}  // namespace
