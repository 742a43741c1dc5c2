// The control's registration for the outside updater, written into a temporary prefix. This test
// program carries a version record of its own (see CMakeLists.txt), which TAssembly reads.
#include "paymentcontrol/objects/assembly_registration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "paymentcontrol/objects/results_fields.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;

// Runs each test against a fresh prefix in which only C:\ProgramData has been made, because
// AppData creates one folder level at a time and needs that parent. SetUp installs
// RegisterLocation as the process-wide registrar, so a reply read by TResultsFields reaches the
// real writer, and TearDown takes it out again before the prefix goes away. Tests then check the
// file through Read, or the folder's contents through UpdaterEntries.
struct Registration : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(platform::createFolder("C:\\ProgramData"));
    SetLocationRegistrar(RegisterLocation);
  }
  void TearDown() override { SetLocationRegistrar({}); }
  // A load failure is recorded with the id but does not stop the test: the document comes back
  // empty, and the null nodes pugixml then hands out read as empty text.
  pugi::xml_document Read(const std::string& id) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(
        prefix.host("C:\\ProgramData\\Corvane\\Updater\\" + id + "\\Veltrix32.xml").c_str()))
        << id;
    return doc;
  }
  // The error-code form of the iterator gives an empty list for a missing folder instead of
  // throwing, so an empty result alone does not show that the folder exists.
  std::vector<std::string> UpdaterEntries() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator(prefix.host("C:\\ProgramData\\Corvane\\Updater"), ec))
      names.push_back(e.path().filename().string());
    return names;
  }
  testing_support::TempPrefix prefix;
};

TEST_F(Registration, AReplysLocationIdWritesTheFileWithNameVersionAndLocationInOrder) {
  auto results = makeObject<TResultsFields>();
  results->Populate(R"(<Results ResultStatus="true" LocationID="1001"/>)");
  pugi::xml_document doc = Read("1001");
  pugi::xml_node assembly = doc.document_element();
  EXPECT_STREQ(assembly.name(), "Assembly");
  // Collecting the children as a list makes the comparison cover their order and number as well as
  // their text.
  std::vector<std::pair<std::string, std::string>> children;
  for (pugi::xml_node child : assembly.children())
    children.emplace_back(child.name(), child.text().get());
  // No type library is registered here, so the location is the fallback folder, which has no final
  // backslash.
  EXPECT_EQ(children, (std::vector<std::pair<std::string, std::string>>{
                          {"name", "Veltrix32"},
                          {"currentVersion", KEL_OBJECTS_TEST_VERSION},
                          {"location", "C:\\Tollbrook"}}));
  // The encoding is checked in the raw bytes because pugixml's default parsing drops the XML
  // declaration.
  auto bytes = platform::readFileBytes("C:\\ProgramData\\Corvane\\Updater\\1001\\Veltrix32.xml");
  ASSERT_TRUE(bytes);
  EXPECT_NE(bytes->find("encoding=\"utf-8\""), std::string::npos);
}

// The path sits in the key's default value, hence the empty value name; the file name is cut off
// and the final backslash stays.
TEST_F(Registration, TheLocationIsTheFolderOfTheRegisteredTypeLibrary) {
  platform::regWriteString(
      HKEY_LOCAL_MACHINE,
      "SOFTWARE\\Classes\\TypeLib\\{33DDE9A4-E91D-419D-9497-3D4CE75B35DC}\\2.1\\0\\win32", "",
      "D:\\Pay\\Veltrix32.ocx");
  EXPECT_EQ(TAssembly::InstallLocation(), "D:\\Pay\\");
  RegisterLocation("42");
  EXPECT_EQ(std::string(Read("42").document_element().child("location").text().get()), "D:\\Pay\\");
}

TEST_F(Registration, EachIdOncePerResultsObjectAndAnEmptyOneOnlyMakesTheFolders) {
  auto results = makeObject<TResultsFields>();
  results->Populate(R"(<Results/>)");
  EXPECT_TRUE(platform::folderExists("C:\\ProgramData\\Corvane\\Updater"));
  EXPECT_TRUE(UpdaterEntries().empty());
  results->Populate(R"(<Results LocationID="7"/>)");
  // Deleting the file makes a second write visible: if this object registered 7 again, the file
  // would be back.
  platform::deleteFile("C:\\ProgramData\\Corvane\\Updater\\7\\Veltrix32.xml");
  results->Populate(R"(<Results LocationID="7"/>)");  // already registered by this object
  EXPECT_FALSE(platform::fileExists("C:\\ProgramData\\Corvane\\Updater\\7\\Veltrix32.xml"));
  makeObject<TResultsFields>()->Populate(
      R"(<Results LocationID="7"/>)");  // a new object writes again
  EXPECT_TRUE(platform::fileExists("C:\\ProgramData\\Corvane\\Updater\\7\\Veltrix32.xml"));
}

TEST_F(Registration, AnIdThatIsNotUpToTenDigitsIsRefusedAndNothingIsWritten) {
  const char* refused[] = {
      "..",   "..\\..\\Windows", "1\\2",        "1/2", "12345678901", "-1", " 1", "1 ",
      "10a1", "\xEF\xBC\x91",    "1\r\nforged", "C:"};
  for (const char* id : refused) {
    EXPECT_FALSE(IsUsableLocationId(id)) << id;
    EXPECT_THROW(RegisterLocation(id), std::invalid_argument) << id;
    // Through a reply: the reply reads normally and nothing is written.
    auto results = makeObject<TResultsFields>();
    results->Populate(std::string(R"(<Results ResultStatus="true" LocationID=")") + id + "\"/>");
    EXPECT_TRUE(results->Status()) << id;
  }
  EXPECT_TRUE(UpdaterEntries().empty());
  EXPECT_FALSE(platform::folderExists("C:\\Windows"));
  // The shortest and longest accepted lengths, one and ten digits; the eleven-digit id above is
  // the first length refused.
  for (const char* id : {"0", "1234567890"}) {
    RegisterLocation(id);
    EXPECT_TRUE(platform::fileExists(std::string("C:\\ProgramData\\Corvane\\Updater\\") + id +
                                     "\\Veltrix32.xml"));
  }
}

TEST_F(Registration, WithoutTheCommonApplicationDataFolderNothingIsCreated) {
  // Takes away the parent SetUp made, so the first folder creation fails and the registration has
  // to end quietly.
  std::filesystem::remove_all(prefix.host("C:\\ProgramData"));
  EXPECT_NO_THROW(RegisterLocation("1001"));
  EXPECT_FALSE(platform::folderExists("C:\\ProgramData"));
}

TEST_F(Registration, ARegistrationRewritesTheWholeFile) {
  // The old content holds no XML at all, so the name can only be read back if the registration put
  // its own document there.
  platform::createFolder("C:\\ProgramData\\Corvane\\Updater\\5");
  platform::writeFileBytes("C:\\ProgramData\\Corvane\\Updater\\5\\Veltrix32.xml",
                           std::string(5000, 'x'));
  RegisterLocation("5");
  EXPECT_STREQ(Read("5").document_element().child("name").text().get(), "Veltrix32");
}

}  // namespace
}  // namespace paymentcontrol
