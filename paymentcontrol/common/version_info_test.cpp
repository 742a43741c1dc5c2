// File version information of program files, including the control's own built library.
#include "paymentcontrol/common/version_info.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "testing/temp_prefix.h"
#include "testing/version_stamp.h"

namespace paymentcontrol {
namespace {

class VersionInfo : public ::testing::Test {
 protected:
  // EXPECT_TRUE is used because the ASSERT macros return without a value, which a function
  // returning a string does not allow.
  std::string Copy(const char* name, const platform::VersionRecord& record) {
    std::string to = (prefix.root() / name).string();
    EXPECT_TRUE(testing_support::CopyWithVersionRecord(program, to, record));
    return to;
  }
  testing_support::TempPrefix prefix;
  const std::string program = KEL_STAMPABLE_PROGRAM;
};

TEST_F(VersionInfo, TheBuiltControlLibraryCarriesTheControlsVersion) {
  EXPECT_EQ(FileVersionText(KEL_VELTRIX32_LIBRARY), KEL_VELTRIX32_VERSION);
  TFileVersionInfo info;
  info.setVerFileName(KEL_VELTRIX32_LIBRARY);
  EXPECT_EQ(info.getVersion(), KEL_VELTRIX32_VERSION);
  EXPECT_EQ(info.StrVerFileCompanyName(), "Corvane");
  EXPECT_EQ(info.StrVerFileProductVersion(), KEL_VELTRIX32_VERSION);
}

TEST_F(VersionInfo, TheControlsFileNameFindsTheLoadedLibrary) {
  TFileVersionInfo info;
  info.setVerFileName("Veltrix32.ocx");
  // With no such module loaded, the bare name itself is tried as a file and the reader gives its
  // error text. The prefix is compared so that the test does not depend on the error number.
  EXPECT_EQ(info.getVersion().rfind("Error #", 0), 0u) << "not loaded yet";
  void* library = dlopen(KEL_VELTRIX32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // The same object now finds the library, because the file is worked out again on each read and
  // not when the name is set.
  EXPECT_EQ(info.getVersion(), KEL_VELTRIX32_VERSION);
  dlclose(library);
}

TEST_F(VersionInfo, AllFourNumbersComeFromTheFileVersion) {
  platform::VersionRecord record;
  record.fileVersion = {5, 1, 12, 19};
  record.productVersion = {5, 1, 0, 0};
  std::string file = Copy("mixed", record);
  TVerInfo info(file);
  EXPECT_TRUE(info.HasVerInfo());
  EXPECT_EQ(info.getVersion(), "5.1.12.19");
  EXPECT_EQ(FileVersionText(file), "5.1.12.19");
  EXPECT_EQ(info.FixedFileInfo().dwProductVersionMS, (5u << 16) | 1u);
}

TEST_F(VersionInfo, NoDataReadsAsZeroAndUnreadableDataAsEmpty) {
  std::string bare = (prefix.root() / "bare").string();
  ASSERT_TRUE(testing_support::CopyWithFileVersion(program, bare, ""));
  EXPECT_FALSE(TVerInfo(bare).HasVerInfo());
  EXPECT_EQ(FileVersionText(bare), "0.0.0.0");

  std::string broken = (prefix.root() / "broken").string();
  // The block has a size, so the file counts as having version data, and the failure comes at
  // loading it. That is the first of the constructor's three errors.
  ASSERT_TRUE(testing_support::CopyWithVersionBlock(program, broken, "garbage version data"));
  EXPECT_EQ(FileVersionText(broken), "");
  try {
    TVerInfo info(broken);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Can't load version information");
  }
}

TEST_F(VersionInfo, TheStringReadersGiveTheErrorTextInPlaceOfAValue) {
  TFileVersionInfo info;
  info.setVerFileName((prefix.root() / "missing.exe").string());
  EXPECT_EQ(info.getVersion(), "Error #2 - The system cannot find the file specified.");

  platform::VersionRecord record;
  // Only one key is stored. Reading it proves that the load works, so the error for the company
  // name comes from the lookup of that key alone.
  record.strings = {{"FileVersion", "5.1.12.19"}};
  info.setVerFileName(Copy("partial", record));
  EXPECT_EQ(info.getVersion(), "5.1.12.19");
  EXPECT_EQ(info.StrVerFileCompanyName(),
            "Error #1813 - The specified resource type cannot be found in the image file.");
}

TEST_F(VersionInfo, LanguageAndCodePageAreNamed) {
  platform::VersionRecord record;
  TFileVersionInfo info;
  info.setVerFileName(Copy("english", record));
  EXPECT_EQ(info.StrVerFileLang(), "English (United States)");
  EXPECT_EQ(info.StrVerFileCP(), "1252  (ANSI - Latin I)");
  // The numbers stay after the readers above have dropped the block. These two getters load
  // nothing themselves, so a reader has to run first.
  EXPECT_EQ(info.VerFileLangID(), 0x0409u);
  EXPECT_EQ(info.VerFileCPID(), 1252u);
  // In decimal this is 1201. The platform gives no name for it, and StrVerFileCP falls back to its
  // fixed text.
  record.codePage = 0x04b1;  // a code page the platform has no name for
  info.setVerFileName(Copy("unnamed", record));
  EXPECT_EQ(info.StrVerFileCP(), "Unicode");
}

}  // namespace
}  // namespace paymentcontrol
