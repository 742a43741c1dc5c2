// Downloads from the loopback download server into a temporary prefix.
#include "platform/url_download.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <filesystem>

#include "platform/files.h"
#include "sim/payment/download_server_sim.h"
#include "testing/temp_prefix.h"

namespace platform {
namespace {

using sim::DownloadResponse;
using sim::DownloadServerSim;

constexpr const char* kTarget = "C:\\Downloads\\file.bin";

// Each test starts with an existing target folder, a 1 MiB limit and a check that lets through
// this server alone and records what it was asked. Tests change single settings of the download
// before they run it.
struct UrlDownloadTest : ::testing::Test {
  testing_support::TempPrefix prefix;
  DownloadServerSim server;
  std::vector<std::string> checked;  // every address the check was asked about
  UrlDownload download;

  void SetUp() override {
    ASSERT_TRUE(createFolder("C:\\Downloads"));
    download.targetFile = kTarget;
    download.maxBytes = 1 << 20;
    download.allowAddress = [this](const std::string& url) {
      checked.push_back(url);
      // True when the address starts with the server's root: a backward search from position 0 can
      // match only there.
      return url.rfind(server.url("/"), 0) == 0;  // only this server
    };
  }
  bool targetExists() const { return std::filesystem::exists(prefix.host(kTarget)); }
};

// A repeatable body whose bytes run 7, 138, 13 and so on. As 131 is odd, 256 bytes in a row hold
// every byte value, NUL and line ends among them, so a download that treated the file as text
// would show.
std::string BinaryBody(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return body;
}

TEST_F(UrlDownloadTest, TheWholeFileArrivesWithProgressUpToItsSize) {
  const std::string body = BinaryBody(300000);
  // 300000 bytes in pieces of 65536 make five pieces with pauses between them, so more than one
  // progress report can come in.
  server.serve("/a/file.bin", DownloadResponse::slowFile(body, 65536, 60));
  download.url = server.url("/a/file.bin");
  int64_t lastProgress = -1, lastMaximum = -1;
  int reports = 0;
  download.onProgress = [&](int64_t progress, int64_t maximum, bool&) {
    EXPECT_GE(progress, lastProgress);
    lastProgress = progress;
    lastMaximum = maximum;
    ++reports;
  };
  ASSERT_TRUE(download.execute()) << download.errorText();
  EXPECT_EQ(prefix.readFile(kTarget), body);
  EXPECT_GT(reports, 1);
  EXPECT_EQ(lastProgress, 300000);
  EXPECT_EQ(lastMaximum, 300000);
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/a/file.bin"});
}

TEST_F(UrlDownloadTest, AFailedDownloadLeavesTheTargetAsItWas) {
  struct Case {
    const char* what;
    DownloadResponse response;
    int64_t maxBytes;
  };
  DownloadResponse stalled = DownloadResponse::file("never comes");
  // The server sends its headers and then nothing, so the inactivity limit must end this case.
  stalled.stallAfterHeaders = true;
  // The first three cases get a 2 GiB limit so that size cannot be what fails them; the last sends
  // 5000 bytes against a limit of 4096.
  const Case cases[] = {
      {"not found", DownloadResponse::notFound(), int64_t{1} << 31},
      {"server error",
       [] {
         auto r = DownloadResponse::file("oops");
         r.status = 500;
         return r;
       }(),
       int64_t{1} << 31},
      {"stalls after its headers", stalled, int64_t{1} << 31},
      {"larger than allowed", DownloadResponse::file(BinaryBody(5000)), 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written again in each round, so that every case starts from the same content.
    prefix.writeFile(kTarget, "earlier");
    server.serve("/f", c.response);
    download.url = server.url("/f");
    download.maxBytes = c.maxBytes;
    // Lets the stalled case end well inside the 5 seconds allowed below, which the default of 60
    // seconds would not.
    download.inactivityLimitMs = 500;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(download.execute());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(download.errorText().empty());
    EXPECT_EQ(prefix.readFile(kTarget), "earlier");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(prefix.host("C:\\Downloads")),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST_F(UrlDownloadTest, ARefusedAddressIsNeverConnectedTo) {
  const std::string refused[] = {
      "http://127.0.0.2:" + std::to_string(server.port()) + "/f",  // the check refuses it
      "file:///etc/passwd",                                        // not http(s) at all
      "not an address",
  };
  server.serve("/f", DownloadResponse::file("x"));
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    download.url = url;
    // This check lets the last two addresses through on purpose: execute() itself must refuse them
    // as not http or https, while the first is refused by the check.
    download.allowAddress = [&](const std::string& u) {
      return u.rfind("file:", 0) == 0 || u == "not an address";
    };
    EXPECT_FALSE(download.execute());
    EXPECT_FALSE(targetExists());
  }
  EXPECT_EQ(server.connections(), 0u);
}

TEST_F(UrlDownloadTest, ARedirectIsFollowedOnlyToAnAddressTheCheckAllows) {
  server.serve("/good", DownloadResponse::redirect(server.url("/moved")));
  server.serve("/moved", DownloadResponse::file("moved body"));
  download.url = server.url("/good");
  ASSERT_TRUE(download.execute()) << download.errorText();
  EXPECT_EQ(prefix.readFile(kTarget), "moved body");
  // Both addresses went through the check, in the order they were requested.
  EXPECT_EQ(checked, (std::vector<std::string>{server.url("/good"), server.url("/moved")}));

  // Off to another host: refused before it is asked.
  std::filesystem::remove(prefix.host(kTarget));
  server.serve("/bad", DownloadResponse::redirect("http://192.0.2.1/evil"));
  download.url = server.url("/bad");
  // Taken after the first download, so the comparison below counts only the one connection made
  // for /bad.
  const std::size_t before = server.connections();
  EXPECT_FALSE(download.execute());
  EXPECT_NE(download.errorText().find("http://192.0.2.1/evil"), std::string::npos);
  EXPECT_FALSE(targetExists());
  EXPECT_EQ(server.connections(), before + 1);
}

TEST_F(UrlDownloadTest, ARedirectLoopEndsAsTooManyRedirects) {
  server.serve("/a", DownloadResponse::redirect(server.url("/b")));
  server.serve("/b", DownloadResponse::redirect(server.url("/a")));
  download.url = server.url("/a");
  // With 3 allowed, the requests are /a, /b, /a, /b; the fourth answer is one redirect too many
  // and starts no fifth request.
  download.maxRedirects = 3;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(download.execute());
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_NE(download.errorText().find("too many redirects"), std::string::npos)
      << download.errorText();
  EXPECT_EQ(server.requests().size(), 4u);  // the address and the three redirects followed
  EXPECT_FALSE(targetExists());
}

// A server that keeps sending, a little at a time, never trips the inactivity limit; the
// overall limit ends the download all the same.
TEST_F(UrlDownloadTest, TheOverallLimitEndsADownloadThatNeverStalls) {
  // 200 pieces of 1 KiB, 50 ms apart, would take about 10 seconds. The gaps stay far below the
  // inactivity limit of 1000 ms, so the overall limit is the one that must act.
  server.serve("/trickle", DownloadResponse::slowFile(BinaryBody(200 * 1024), 1024, 50));
  download.url = server.url("/trickle");
  download.inactivityLimitMs = 1000;
  download.totalLimitMs = 1000;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(download.execute());
  EXPECT_LT(clock.elapsed(), 4000);
  EXPECT_NE(download.errorText().find("did not end within 1 seconds"), std::string::npos)
      << download.errorText();
  EXPECT_FALSE(targetExists());
}

TEST_F(UrlDownloadTest, ADownloadWithoutASizeLimitIsRefusedBeforeItConnects) {
  server.serve("/f", DownloadResponse::file("x"));
  download.url = server.url("/f");
  // Replaces the limit from SetUp(); the address is allowed and served, so the missing limit is
  // the only reason left to refuse.
  download.maxBytes = 0;
  EXPECT_FALSE(download.execute());
  EXPECT_NE(download.errorText().find("No size limit"), std::string::npos);
  EXPECT_EQ(server.connections(), 0u);
}

TEST_F(UrlDownloadTest, StoppingAtAProgressReportEndsTheDownloadWithoutAFile) {
  server.serve("/slow",
               DownloadResponse::slowFile(BinaryBody(100 * 1024), 1024, 50));  // ~5 s in all
  download.url = server.url("/slow");
  int reports = 0;
  // Leaves stop false at the first report and sets it at the second.
  download.onProgress = [&](int64_t, int64_t, bool& stop) { stop = ++reports == 2; };
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(download.execute());
  EXPECT_TRUE(download.stopped());
  // A third report would mean that the callback was still reached after the stop.
  EXPECT_EQ(reports, 2);
  // Far below the 5 seconds the whole body takes, so the stop must have cut the transfer short.
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_FALSE(targetExists());
}

}  // namespace
}  // namespace platform
