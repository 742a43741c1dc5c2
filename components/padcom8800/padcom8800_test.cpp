#include "components/padcom8800/padcom8800.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "components/padcom8800/pad_library.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace padcom {
namespace {

namespace fs = std::filesystem;

constexpr CLSID kOwnClass = platform::com::makeGuid("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
constexpr const char* kServerFolder = "C:\\Program Files\\Keystrel\\";

class Binder : public ::testing::Test {
 protected:
  // Declared first because pad_ is built from prefix_.root(), and members are constructed in
  // declaration order.
  testing_support::TempPrefix prefix_;
  testing_support::RecordingUi ui_;
  sim::ScriptedLog pad_{prefix_.root(), "KEL_SIM_PADCOM"};
};

TEST_F(Binder, FindsTheLibraryInTheRegisteredFolderAndBindsEverySlot) {
  sim::InstallPadComLibrary(KEL_SIM_PADCOM8810, kServerFolder);
  sim::RegisterServerFolder(kOwnClass, kServerFolder);
  PadCom8800 binder(0, kOwnClass);
  ASSERT_TRUE(binder.Loaded());
  EXPECT_FALSE(binder.Failure());
  EXPECT_EQ(binder.LibraryPath(), std::string(kServerFolder) + "PadCom8810Serial.dll");
  // Reads the table as a plain array of pointers, one per entry of kPad8800Slots, so a slot left
  // null is reported by its index.
  const auto* slots = reinterpret_cast<void* const*>(&binder.Table());
  for (size_t i = 0; i < kPad8800Slots.size(); ++i) EXPECT_NE(slots[i], nullptr) << i;
  EXPECT_EQ(binder.Table().pad8800LcdWidth(), 320);
  EXPECT_EQ(pad_.calls("pad8800LcdWidth"), std::vector<std::string>{"pad8800LcdWidth\t\t-> 320"});
}

// The order matters as much as the content: a library beside the host program wins over the one in
// the registered folder. A class that is not registered adds no candidate, which leaves the
// program's folder alone.
TEST_F(Binder, SearchesTheProgramsFolderFirstThenTheRegisteredOneAndNothingElse) {
  sim::RegisterServerFolder(kOwnClass, kServerFolder);
  EXPECT_EQ(PadCom8800::SearchPaths("PadCom8810Serial.dll", kOwnClass),
            (std::vector<std::string>{platform::programFolder() + "PadCom8810Serial.dll",
                                      std::string(kServerFolder) + "PadCom8810Serial.dll"}));
  EXPECT_EQ(PadCom8800::GetOwnServerFolder(kOwnClass), kServerFolder);
  EXPECT_EQ(
      PadCom8800::SearchPaths("PadCom8810Serial.dll",
                              platform::com::makeGuid("{00000000-0000-0000-0000-0000000000AB}")),
      (std::vector<std::string>{platform::programFolder() + "PadCom8810Serial.dll"}));
}

TEST_F(Binder, ALibraryOnlyInTheCurrentFolderIsNotTaken) {
  // A library of that name in the current folder, the Windows one and the process's own.
  sim::InstallPadComLibrary(KEL_SIM_PADCOM8810, "C:\\Work\\");
  platform::setCurrentDirectory("C:\\Work");
  const fs::path before = fs::current_path();
  // The process's own current folder is moved as well, because a bare file name could be resolved
  // against either one. It applies to the whole process, so it is put back before the checks.
  fs::current_path(*platform::toHostPath("C:\\Work"));
  {
    PadLibrary library(0, kOwnClass);
    EXPECT_FALSE(library.Loaded());
  }
  fs::current_path(before);
  platform::setCurrentDirectory("C:\\");
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, "TT8810");
  EXPECT_EQ(ui_.messages[0].text,
            "Required file not found - PadCom8810Serial.dll.\n\n"
            "The system cannot find the file specified.");
  EXPECT_EQ(ui_.messages[0].style, platform::kMbOk | platform::kMbIconError);
  EXPECT_EQ(pad_.logText(), "");  // never loaded
}

TEST_F(Binder, ALibraryWithoutOneEntryPointIsNotUsed) {
  sim::InstallPadComLibrary(KEL_SIM_PADCOM8810_INCOMPLETE, kServerFolder);
  sim::RegisterServerFolder(kOwnClass, kServerFolder);
  PadLibrary library(0, kOwnClass);
  EXPECT_FALSE(library.Loaded());
  // No call reaches it: a missing slot is never called through.
  EXPECT_EQ(library.Call(&Pad8800Table::pad8800Connect), 0);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, "TT8810");
  EXPECT_EQ(ui_.messages[0].text,
            "Required file not found - C:\\Program Files\\Keystrel\\"
            "PadCom8810Serial.dll.\n\nThe specified procedure could not be "
            "found. (pad8800MemReset)");
  EXPECT_TRUE(pad_.calls("pad8800Connect").empty());
}

TEST_F(Binder, AFileThatDoesNotLoadRaisesTheLoadError) {
  prefix_.writeFile(std::string(kServerFolder) + "PadCom8810Serial.dll", "not a library");
  sim::RegisterServerFolder(kOwnClass, kServerFolder);
  // A file that exists but cannot be opened is reported by an exception from the constructor, not
  // by a message box; FAIL is reached only if nothing was thrown.
  try {
    PadLibrary library(0, kOwnClass);
    FAIL() << "loaded";
  } catch (const platform::Error& e) {
    // rfind with start position 0 tests for a prefix. The rest of the description is the loader's
    // own text, which varies from system to system.
    EXPECT_EQ(std::string(e.description()).rfind("LoadLibrary error.\n\n", 0), 0u)
        << e.description();
  }
  EXPECT_TRUE(ui_.messages.empty());
}

// Calls from the test's thread, from a second thread and from inside a started job all have to end
// up on one library thread.
TEST_F(Binder, EveryCallRunsOnTheThreadThatLoadedTheLibrary) {
  sim::InstallPadComLibrary(KEL_SIM_PADCOM8810, kServerFolder);
  sim::RegisterServerFolder(kOwnClass, kServerFolder);
  {
    std::shared_ptr<PadLibrary> library = AcquirePadLibrary(0, kOwnClass);
    ASSERT_TRUE(library->Loaded());
    // Whoever acquires it while it is held gets the same library on the same thread.
    EXPECT_EQ(AcquirePadLibrary(0, kOwnClass), library);
    EXPECT_EQ(HeldPadLibrary(0), library);
    library->Call(&Pad8800Table::pad8800SetPort, 3);
    std::thread other([&] { library->Call(&Pad8800Table::pad8800Connect); });
    other.join();
    // The job already runs on the library's thread, so the Call inside it has to run directly;
    // queueing it and waiting would block that thread on itself.
    auto job = library->Start([&] {
      EXPECT_TRUE(library->OnThread());
      return library->Call(&Pad8800Table::pad8800PutLogo);
    });
    EXPECT_EQ(job.get(), 1);
  }
  EXPECT_EQ(HeldPadLibrary(0), nullptr);  // let go: nobody holds it
  const std::vector<std::string> threads = pad_.calls("thread");
  ASSERT_EQ(threads.size(), 1u) << pad_.logText();
  EXPECT_NE(threads[0], "thread\t" + std::to_string(gettid()));
  EXPECT_EQ(pad_.calls("pad8800SetPort"), std::vector<std::string>{"pad8800SetPort\t3\t-> 1"});
}

// A call that does not come back (a text entry the stand-in holds for ten minutes): the object
// goes at once, a missing file is reported or not as asked, and what was handed over runs once
// the call has come back.
TEST_F(Binder, NobodyWaitsForACallThatDoesNotComeBack) {
  sim::InstallPadComLibrary(KEL_SIM_PADCOM8810, kServerFolder);
  sim::RegisterServerFolder(kOwnClass, kServerFolder);
  pad_.script({"delay\t600000", "text\tLATE"});
  std::shared_ptr<PadLibrary> library = AcquirePadLibrary(0, kOwnClass);
  ASSERT_TRUE(library->Loaded());
  EXPECT_FALSE(library->Busy());
  // The job holds its own share of the promise, so the promise outlives set_value even if the
  // test's copy goes first.
  auto answered = std::make_shared<std::promise<int32_t>>();
  std::future<int32_t> entry = answered->get_future();
  library->Post([answered](const Pad8800Table& pad) {
    char reply[22] = {};
    answered->set_value(pad.pad8800PromptString("Type", 20, reply));
  });
  EXPECT_TRUE(library->Busy());
  // Queued behind the call that is still held up. It shows later that work handed over before the
  // release is still carried out.
  library->Post([](const Pad8800Table& pad) { pad.pad8800PutLogo(); });
  library.reset();  // a wait here would last the ten minutes
  EXPECT_EQ(HeldPadLibrary(0), nullptr);
  // No entry for the call has been logged at this point, so the release above happened while the
  // call was still in progress.
  EXPECT_TRUE(pad_.calls("pad8800PromptString").empty());

  // The call comes back (a new script ends the stand-in's delay); what was handed over follows.
  pad_.script({"text\tLATE"});
  EXPECT_EQ(entry.get(), 1);
  // Nothing signals the end of the second job, so the log is polled until its entry appears.
  while (pad_.calls("pad8800PutLogo").empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(pad_.calls("pad8800PromptString").size(), 1u);
}

// The third constructor argument turns the report off, and leaving it out turns it on. The single
// message counted at the end therefore comes from the second object.
TEST_F(Binder, AMissingLibraryIsReportedOnlyWhenAsked) {
  sim::RegisterServerFolder(kOwnClass, kServerFolder);
  EXPECT_FALSE(PadLibrary(0, kOwnClass, false).Loaded());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(PadLibrary(0, kOwnClass).Loaded());
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text.rfind("Required file not found - PadCom8810Serial.dll", 0), 0u);
}

TEST(PadComFileName, ByConnectionType) {
  EXPECT_EQ(PadComFileName(0), "PadCom8810Serial.dll");
  EXPECT_EQ(PadComFileName(1), "PadCom8810USB.dll");
  EXPECT_EQ(PadComFileName(2), "PadCom8810ENet.dll");
  EXPECT_FALSE(PadComFileName(3));
  EXPECT_FALSE(PadComFileName(-1));
}

}  // namespace
}  // namespace padcom
