#pragma once
// A private CUPS scheduler for tests: own configuration, socket and spool in a temporary folder
// (scripts/private-cups.sh does the set-up), with queues whose jobs go to loopback listeners in
// this process. Several test processes can each run their own at the same time.
//
//   if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
//   PrivateCups cups;             // started; throws with the scheduler's log when it cannot
//   cups.exportServer();          // CUPS_SERVER for this process's CUPS clients
//   cups.addQueue("Invoices");
//   ... print to "Invoices" ...
//   auto jobs = cups.waitForJobs("Invoices", 1);
//   jobs[0].documents().size()    // copies: a raw queue sends the document once per copy
//   pdfPageCount(jobs[0].documents()[0]), pdfText(jobs[0].documents()[0], 1)
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace testing_support {

class PrintSink;

// One job as the printer received it.
struct ReceivedJob {
  std::filesystem::path file;
  std::string data;
  // The PDF documents in the job, one per copy.
  std::vector<std::string> documents() const;
};

// The number of pages of a PDF document (pdfinfo), -1 when it is no readable PDF.
int pdfPageCount(const std::string& pdf);
// The text of one page (from 1) of a PDF document (pdftotext), or of all pages with page 0.
std::string pdfText(const std::string& pdf, int page = 0);
// One page (from 1) drawn as a picture at `dpi` (pdftoppm), as a PPM file; empty on failure.
std::string pdfPageImage(const std::string& pdf, int page, int dpi = 100);
// The document's title, as pdfinfo gives it (empty when it has none).
std::string pdfTitle(const std::string& pdf);
// The size of page 1 in points, as pdfinfo gives it ("612 x 792").
std::string pdfPageSize(const std::string& pdf);
// The words of one page (from 1) with the top left corner of each, in points from the page's
// top left corner (pdftotext -bbox).
struct PdfWord {
  std::string text;
  double x;
  double y;
};
std::vector<PdfWord> pdfWords(const std::string& pdf, int page);

class PrivateCups {
 public:
  // Whether cupsd is installed (tests skip without it).
  static bool installed();

  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // The scheduler's socket, the value for CUPS_SERVER.
  std::string server() const;
  // Sets CUPS_SERVER for this process.
  void exportServer() const;

  // Adds a queue; its jobs are stored in the returned folder.
  std::filesystem::path addQueue(const std::string& name);
  // The jobs received so far, in arrival order.
  std::vector<ReceivedJob> jobs(const std::string& queue) const;
  // Waits until `count` jobs arrived or the timeout passed; returns the jobs received.
  std::vector<ReceivedJob> waitForJobs(
      const std::string& queue, size_t count,
      std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  // The names of the queue's jobs as the scheduler keeps them (lpstat's jobs), oldest first.
  std::vector<std::string> jobNames(const std::string& queue) const;
  // The scheduler's error log (for failure messages).
  std::string log() const;

 private:
  std::filesystem::path folder_;
  std::unique_ptr<QProcess> scheduler_;
  std::map<std::string, std::unique_ptr<PrintSink>> sinks_;
};

}  // namespace testing_support
