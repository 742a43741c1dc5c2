/*
 * Runs the signature form against a scripted pad library inside a temporary prefix, with a
 * recording message box in place of the real one. The fixture writes the settings file, creates
 * the target folders, registers the pad and points it at a log through environment variables.
 * Tests then run either the form itself or scrivo::Run, and compare the saved image, the recorded
 * messages and the logged pad calls. The log has to be read after the form unloads, because that
 * is when Close is written. The last two tests start the built program instead.
 */
#include "programs/padsign/frm_scrivo.h"

#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/com/activation.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/window_handles.h"
#include "programs/padsign/scrivo_app.h"
#include "testing/programs.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using scrivo::FrmScrivo;

// Has to agree with the Server and Directory values that SetUp writes: S1 and KEL2 give
// \\S1\KELLINK\KEL2.
constexpr char kLinkRoot[] = "\\\\S1\\KELLINK\\KEL2";
const std::string kShop88 = std::string(kLinkRoot) + "\\sign\\shop\\SR88.jpg";
const std::string kTest123 = std::string(kLinkRoot) + "\\sign\\invoice\\TEST123.jpg";

// The scripted "Keystrel.PINPad" registered in a fresh prefix, with its log.
class ScrivoTest : public ::testing::Test {
 protected:
  // The settings file must be in place before a form loads, and both target folders must exist for
  // the images to be written. Each test starts with a pad that answers 0 and leaves a readable
  // picture.
  void SetUp() override {
    prefix.writeFile(platform::tempFolder() + "KelCatalog.ini",
                     "[Zennel]\r\nServer=S1\r\nDirectory=KEL2\r\n");
    std::filesystem::create_directories(prefix.host(std::string(kLinkRoot) + "\\sign\\shop"));
    std::filesystem::create_directories(prefix.host(std::string(kLinkRoot) + "\\sign\\invoice"));
    ASSERT_EQ(platform::com::registerServerLibrary(KEL_TEST_PINPAD_LIBRARY), S_OK);
    logPath = prefix.root() / "pinpad.log";
    // The form creates the pad by class id, so the test holds no pointer to it and passes the log
    // path and the script through the environment.
    setenv("KEL_TEST_PINPAD_LOG", logPath.c_str(), 1);
    script("0", "bitmap");
  }
  void TearDown() override {
    // Environment variables belong to the whole process and would otherwise reach the tests that
    // run later.
    for (const char* v :
         {"KEL_TEST_PINPAD_LOG", "KEL_TEST_PINPAD_RESULTS", "KEL_TEST_PINPAD_PICTURE"})
      unsetenv(v);
  }
  // The results are a comma-separated list used one per prompt: "3,3,0" refuses twice and then
  // succeeds.
  static void script(const char* results, const char* picture) {
    setenv("KEL_TEST_PINPAD_RESULTS", results, 1);
    setenv("KEL_TEST_PINPAD_PICTURE", picture, 1);
  }
  // The pad's log with the object names and window handles as they are.
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The log lines without the object names.
  std::vector<std::string> members() const {
    std::vector<std::string> out;
    // Cuts off the object name up to the first blank. A line without a blank is kept whole, since
    // npos + 1 wraps to 0.
    for (const auto& line : calls()) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }
  std::string devicePicture() const { return platform::tempFolder() + "Signature.bmp"; }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
  std::filesystem::path logPath;
};

TEST_F(ScrivoTest, CodeZeroLeavesABitmapAtTheImagePath) {
  FrmScrivo form;
  EXPECT_EQ(form.Label1()->text(), "Initializing...");
  ASSERT_TRUE(form.Form_Load("REF88"));
  EXPECT_EQ(form.windowTitle().toStdString(), "Paylane Signature Capture         Rev 1.0.00");
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(form.Image1()->isVisible());
  EXPECT_EQ(form.Label1()->text(), "Issuing Signature Capture Command");
  EXPECT_EQ(form.imagePath(), kShop88);
  // Taken while the form is still loaded, to be compared with the handle logged for both the
  // prompt and the close.
  const std::string handle = std::to_string(platform::handleOf(&form));
  form.Form_Unload();

  const std::string bytes = prefix.readFile(kShop88);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  QImage image;
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                 static_cast<int>(bytes.size())));
  EXPECT_EQ(image.size(), QSize(6, 4));
  EXPECT_EQ(qGray(image.pixel(0, 0)), 0);  // the black top row came through
  // The pad's file in the temporary folder is deleted once the image has been saved.
  EXPECT_FALSE(platform::fileExists(devicePicture()));
  EXPECT_EQ(members(), (std::vector<std::string>{"PromptSignature " + handle + " Enter Signature",
                                                 "Close " + handle}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ScrivoTest, CodeThreeThenCancelLeavesNoFileAndClosesOnce) {
  script("3", "bitmap");
  // A cancel after a pad message is not a failure, so Run returns 0 although no image exists.
  ui.messageAnswers = {platform::kIdCancel};
  EXPECT_EQ(scrivo::Run("REF88"), 0);
  EXPECT_FALSE(platform::fileExists(kShop88));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Scripted result 3");
  EXPECT_EQ(ui.messages[0].title, "Scrivo");
  EXPECT_EQ(ui.messages[0].style & platform::kMbButtonsMask, platform::kMbRetryCancel);
  const std::vector<std::string> m = members();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].rfind("PromptSignature ", 0), 0u);
  EXPECT_EQ(m[1], "GetResultMessage 3");
  EXPECT_EQ(m[2].rfind("Close ", 0), 0u);
}

TEST_F(ScrivoTest, RetryPromptsAgainOnTheSamePadObject) {
  script("3,3,0", "bitmap");
  ui.messageAnswers = {platform::kIdRetry, platform::kIdRetry};
  EXPECT_EQ(scrivo::Run(""), 0);
  EXPECT_EQ(prefix.readFile(kTest123).substr(0, 2), "BM");
  const std::vector<std::string> c = calls();
  // Three prompts, two GetResultMessage calls for the two codes of 3, and one Close make six
  // lines.
  ASSERT_EQ(c.size(), 6u);
  const std::string object = c[0].substr(0, c[0].find(' '));
  // An equal object name on each line shows that retrying reuses the pad instead of creating
  // another.
  for (const auto& line : c) EXPECT_EQ(line.substr(0, line.find(' ')), object);
  EXPECT_EQ(
      std::count_if(c.begin(), c.end(),
                    [](const std::string& l) { return l.find(" Close ") != std::string::npos; }),
      1);
}

TEST_F(ScrivoTest, APictureThatCannotBeLoadedIsReportedWithRetry) {
  struct Case {
    const char* picture;
    const char* message;
  } cases[] = {
      {"damaged", "481 - Invalid picture.  Signature Not Captured!"},
      {"none", "53 - File not found.  Signature Not Captured!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    // The pad reports success in both cases, so the message comes from loading the picture and not
    // from a result code.
    script("0", c.picture);
    ui.messages.clear();
    ui.messageAnswers = {platform::kIdCancel};
    // Starts an empty log for this case, so the last line read below belongs to this run.
    std::filesystem::remove(logPath);
    EXPECT_EQ(scrivo::Run("REF88"), 0);  // the user cancelled
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(ui.messages[0].style & platform::kMbButtonsMask, platform::kMbRetryCancel);
    EXPECT_FALSE(platform::fileExists(kShop88));
    EXPECT_EQ(members().back().rfind("Close ", 0), 0u);
  }
}

TEST_F(ScrivoTest, AnOlderImageIsReplacedAndAFailedWriteLeavesNone) {
  prefix.writeFile(kShop88, "old signature");
  EXPECT_EQ(scrivo::Run("REF88"), 0);
  EXPECT_EQ(prefix.readFile(kShop88).substr(0, 2), "BM");

  // The image path is taken by a folder: the write fails, with a message, and the device's
  // picture stays.
  std::filesystem::remove(prefix.host(kShop88));
  // A folder does not count as an existing file, so saveSignature skips the deletion and fails at
  // the write.
  std::filesystem::create_directories(prefix.host(kShop88));
  ui.messages.clear();
  EXPECT_EQ(scrivo::Run("REF88"), scrivo::kExitFailed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Signature Not Saved!  Cannot write " + kShop88);
  EXPECT_FALSE(platform::fileExists(kShop88));
  // The save failed before the clean-up step, so the captured picture is still in the temporary
  // folder.
  EXPECT_TRUE(platform::fileExists(devicePicture()));
}

TEST_F(ScrivoTest, CommandLinesAndRefusedNumbers) {
  // The first three characters choose the folder and case matters: "REF88" goes to shop as SR88,
  // while "ref77" goes to invoice as 77. An empty number becomes TEST123. The refused lines hold
  // path characters, 21 digits where 20 are the limit, and a blank.
  struct Case {
    const char* line;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"", "\\sign\\invoice\\TEST123.jpg"},   {"REF", "\\sign\\invoice\\TEST123.jpg"},
      {"IN", "\\sign\\invoice\\TEST123.jpg"}, {"ref77", "\\sign\\invoice\\77.jpg"},
      {"REF88", "\\sign\\shop\\SR88.jpg"},    {"REF..\\..\\x", nullptr},
      {"INV123456789012345678901", nullptr},  {"INV1 2", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ui.messages.clear();
    std::filesystem::remove(logPath);
    FrmScrivo form;
    const bool saved = form.Form_Load(c.line);
    // Unloading before the checks puts the Close line into the log that the refused cases read.
    form.Form_Unload();
    EXPECT_EQ(form.failed(), c.path == nullptr);
    if (c.path) {
      EXPECT_TRUE(saved);
      EXPECT_EQ(form.imagePath(), std::string(kLinkRoot) + c.path);
      EXPECT_TRUE(platform::fileExists(form.imagePath()));
    } else {
      EXPECT_FALSE(saved);
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_NE(ui.messages[0].text.find("No signature was saved."), std::string::npos);
      // No prompt; the pad is still closed as the form unloads.
      EXPECT_EQ(members().size(), 1u);
      EXPECT_EQ(members()[0].rfind("Close ", 0), 0u);
    }
  }
}

TEST_F(ScrivoTest, WithoutTheSettingsFileNothingIsWritten) {
  std::filesystem::remove(prefix.host(platform::tempFolder() + "KelCatalog.ini"));
  EXPECT_EQ(scrivo::Run("REF88"), scrivo::kExitFailed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "DudError");
  // Joined to an empty link root, the image path would begin with \sign; this checks that no such
  // folder appeared on drive C.
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\sign")));
  // The log may still hold a Close, because unloading creates a pad when the run never got as far
  // as needing one.
  for (const auto& m : members()) EXPECT_EQ(m.find("PromptSignature"), std::string::npos);
}

TEST_F(ScrivoTest, APadThatIsNotRegisteredIsReported) {
  // Without the registration CoCreateInstance fails twice, once for the prompt and once on unload.
  // The single message expected below shows that the second failure stays silent.
  ASSERT_EQ(platform::com::unregisterServerLibrary(KEL_TEST_PINPAD_LIBRARY), S_OK);
  EXPECT_EQ(scrivo::Run("REF88"), scrivo::kExitFailed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("429 - ActiveX component can't create object"),
            std::string::npos);
  EXPECT_FALSE(platform::fileExists(kShop88));
}

// The built program as its caller starts it: a refused command line ends with 2 and the
// message on standard error.
TEST_F(ScrivoTest, TheBuiltProgramEndsWithTwoOnARefusedCommandLine) {
  std::string errors;
  EXPECT_EQ(testing_support::runProgram(KEL_SCRIVO, {"REF..\\..\\x"}, prefix, {}, 60000, &errors),
            scrivo::kExitFailed);
  EXPECT_NE(errors.find("No signature was saved."), std::string::npos) << errors;
}

// A fresh sample workstation with the built programs installed by the install script: the
// built Scrivo creates "Keystrel.PINPad" without another step and reaches the pad (here: none is
// configured, which it reports; the offscreen box answers Cancel).
TEST(ScrivoInstalled, AFreshPrefixFromTheInstallScriptCreatesThePadObject) {
  // This test does not use the fixture, so the pad class can only be registered by the install
  // script run below.
  testing_support::TempPrefix prefix;
  ASSERT_TRUE(testing_support::makeSamplePrefix(prefix));
  const std::string install = "bash '" KEL_INSTALL_SCRIPT "' '" KEL_BUILD_FOLDER "' '" +
                              prefix.root().string() + "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);

  std::string errors;
  // The program reaches the pad, gets an error code and is answered with Cancel, which ends with
  // 0.
  EXPECT_EQ(testing_support::runProgram(KEL_SCRIVO, {"REF88"}, prefix, {}, 60000, &errors), 0)
      << errors;
  EXPECT_EQ(errors.find("429"), std::string::npos) << errors;
  EXPECT_NE(errors.find("No device configured"), std::string::npos) << errors;
}

}  // namespace
