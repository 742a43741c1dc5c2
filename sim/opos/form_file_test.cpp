#include "sim/opos/form_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim/opos/opos_sim_files.h"

namespace sim {
namespace {

TEST(FormFile, ReadsEverySampleForm) {
  for (const auto& entry : std::filesystem::directory_iterator(SampleFormsFolder())) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const FormFileReading reading = ReadFormFile(bytes.str());
    EXPECT_TRUE(reading.form) << entry.path() << ": " << reading.error;
  }
}

TEST(FormFile, ReadsButtonsAndFlags) {
  const FormFileReading reading = ReadFormFile(
      "ICGFORM 1\r\n; the signature screen\r\nname=Please sign\r\nbutton=Enter,58\r\n"
      "button=Cancel,59\r\n\r\nsignature=yes\r\nswipe=no\r\n");
  ASSERT_TRUE(reading.form) << reading.error;
  EXPECT_EQ(reading.form->name, "Please sign");
  EXPECT_EQ(reading.form->codeOf("Enter"), 58);
  EXPECT_EQ(reading.form->codeOf("Cancel"), 59);
  EXPECT_EQ(reading.form->codeOf("enter"), std::nullopt);
  EXPECT_TRUE(reading.form->signature);
  EXPECT_FALSE(reading.form->swipe);
}

TEST(FormFile, RefusesWhatIsNoForm) {
  const std::string forty(40, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {"", "not a form file"},
      {"GIF89a", "not a form file"},
      {"ICGFORM 2\n", "not a form file"},
      {"ICGFORM 1\nbutton=Yes\n", "line 2: bad button"},
      {"ICGFORM 1\nbutton=Yes,-1\n", "line 2: bad button"},
      {"ICGFORM 1\nbutton=Yes,65536\n", "line 2: bad button"},
      {"ICGFORM 1\nbutton=Yes,3x\n", "line 2: bad button"},
      {"ICGFORM 1\nbutton=" + forty + ",3\n", "line 2: bad button"},
      {"ICGFORM 1\nbutton=Yes,3\nbutton=Yes,4\n", "line 3: button named twice"},
      {"ICGFORM 1\nswipe=maybe\n", "line 2: bad swipe"},
      {"ICGFORM 1\nsignature=yes\nsignature=yes\n", "line 3: bad signature"},
      {"ICGFORM 1\nname=A\nname=B\n", "line 3: bad name"},
      {"ICGFORM 1\nname=tab\there\n", "line 2: bad name"},
      {"ICGFORM 1\ncolour=red\n", "line 2: unknown setting"},
      {"ICGFORM 1\njust text\n", "line 2: no setting"},
  };
  for (const auto& [bytes, error] : cases) {
    const FormFileReading reading = ReadFormFile(bytes);
    EXPECT_FALSE(reading.form) << bytes;
    EXPECT_EQ(reading.error, error) << bytes;
  }
}

TEST(FormFile, KeepsItsLimits) {
  std::string many = "ICGFORM 1\n";
  for (size_t i = 0; i <= kMaxFormButtons; ++i)
    many += "button=B" + std::to_string(i) + "," + std::to_string(i) + "\n";
  EXPECT_EQ(ReadFormFile(many).error, "line 18: too many buttons");
  std::string large = "ICGFORM 1\n" + std::string(kMaxFormFileBytes, ';');
  EXPECT_EQ(ReadFormFile(large).error, "too large");
}

TEST(FormFile, WritesWhatItReads) {
  FormFile form{.name = "Debit, or Credit",
                .buttons = {{"Debit", 6}, {"Credit", 5}, {"Clear", 300}},
                .swipe = true,
                .signature = false};
  const FormFileReading reading = ReadFormFile(WriteFormFile(form));
  ASSERT_TRUE(reading.form) << reading.error;
  EXPECT_EQ(*reading.form, form);
}

}  // namespace
}  // namespace sim
