#pragma once
// Shared by the engine's tests: a prefix holding a workstation (KelCatalog.ini, computer name)
// and a data set on the server DATASRV, and the engine started over it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "common/settings.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "recordengine/business_basic.h"
#include "recordengine/engine_module.h"
#include "recordengine/engine_startup.h"
#include "recordengine/fixtures/fixture_writer.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace recordengine::testsupport {

// Sets the clock to noon, local time, of a date.
inline void SetClock(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  platform::setNowForTest(std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

inline std::string Record(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// Waits until the kernel's coarse clock, which stamps writes, has passed a file's stamps: from
// then on no write can leave them as they are, and the engine keeps the file's pages.
inline void WaitForTheClockToPass(const std::string& host) {
  struct stat st {};
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  for (;;) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const auto passed = [&](const struct timespec& t) {
      return now.tv_sec > t.tv_sec || (now.tv_sec == t.tv_sec && now.tv_nsec > t.tv_nsec);
    };
    if (passed(st.st_mtim) && passed(st.st_ctim)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModule();
    SetLockWaitMilliseconds(5000);
    platform::regWriteString(HKEY_LOCAL_MACHINE,
                             "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                             "ComputerName", "WS01");
  }
  void TearDown() override { ResetModule(); }

  void writeSettings(const std::string& extra = "") {
    prefix.writeFile(common::SettingsFilePath(),
                     "[Zennel]\r\nServer=DATASRV\r\nDirectory=2\r\nCatalogShare=VOXHUB\r\n"
                     "DataShare=DATA\r\nTerminalID=77\r\n" +
                         extra);
  }
  // Writes the data set and starts the engine over it.
  void start(const fixtures::DataSet& set) {
    fixtures::WriteDataSet(set);
    writeSettings();
    StartEngine();
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
};

// Catches an engine error and checks its number (and, when given, its source and description).
#define EXPECT_ENGINE_ERROR(statement, number_, ...)                           \
  do {                                                                         \
    try {                                                                      \
      statement;                                                               \
      ADD_FAILURE() << "no error from " #statement;                            \
    } catch (const platform::Error& e) {                                       \
      EXPECT_EQ(e.number(), number_) << e.source() << ": " << e.description(); \
      const std::vector<std::string> more{__VA_ARGS__};                        \
      if (more.size() > 0) {                                                   \
        EXPECT_EQ(e.source(), more[0]);                                        \
      }                                                                        \
      if (more.size() > 1) {                                                   \
        EXPECT_EQ(e.description(), more[1]);                                   \
      }                                                                        \
    }                                                                          \
  } while (0)

}  // namespace recordengine::testsupport
