// One file fetched for the download windows: each caller's size limit, the overall time limit
// from the settings, a redirect loop, and the message a failure shows.
#include "paymentcontrol/dialogs/file_download.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "paymentcontrol/dialogs/test_helpers/download_fixture.h"

namespace paymentcontrol {
namespace {

using sim::DownloadResponse;

constexpr const char* kTarget = "C:\\Tollbrook\\hash.txt";

struct FileDownload : testing_dialogs::DownloadFixture {
  testing_support::RecordingUi ui;
  // The one message shown, or "" when none was.
  std::string Shown() const { return ui.messages.size() == 1 ? ui.messages[0].text : ""; }
};

TEST_F(FileDownload, AFileLargerThanItsCallerAllowsFailsAndLeavesNothing) {
  server.serve("/hash.txt", DownloadResponse::file(std::string(kHashFileMaxBytes + 1, 'a')));
  EXPECT_FALSE(DownloadFile(server.url("/hash.txt"), kTarget, kHashFileMaxBytes));
  EXPECT_FALSE(Exists(kTarget));
  EXPECT_EQ(Shown().rfind("Unable to Download C:\\Tollbrook\\hash.txt.\r\n\r\nError: ", 0), 0u)
      << Shown();
  EXPECT_NE(Shown().find("larger than 4096 bytes"), std::string::npos) << Shown();
  // The same bytes pass where the caller allows them.
  ui.messages.clear();
  EXPECT_TRUE(DownloadFile(server.url("/hash.txt"), kTarget, kUpdaterMaxBytes));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FileDownload, ARedirectLoopSaysTooManyRedirects) {
  server.serve("/a", DownloadResponse::redirect(server.url("/b")));
  server.serve("/b", DownloadResponse::redirect(server.url("/a")));
  EXPECT_FALSE(DownloadFile(server.url("/a"), kTarget, kHashFileMaxBytes));
  EXPECT_NE(Shown().find("too many redirects"), std::string::npos) << Shown();
  EXPECT_EQ(server.requests().size(), 6u);  // the address and five redirects
  EXPECT_FALSE(Exists(kTarget));
}

TEST_F(FileDownload, TheOverallTimeLimitIsTheSetting) {
  SetSetting("DownloadTimeLimitSeconds", "1");
  // Never silent long enough to stall, never done within the limit.
  server.serve("/slow", DownloadResponse::slowFile(std::string(100 * 1024, 'x'), 512, 40));
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(DownloadFile(server.url("/slow"), kTarget, kUpdaterMaxBytes));
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_NE(Shown().find("did not end within 1 seconds"), std::string::npos) << Shown();
  EXPECT_FALSE(Exists(kTarget));
}

}  // namespace
}  // namespace paymentcontrol
