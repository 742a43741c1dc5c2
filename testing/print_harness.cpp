/*
 * Runs a throwaway print scheduler and reads back what it printed. PrivateCups starts a script as
 * a child process and waits for its socket; addQueue then ties a queue to a PrintSink in this
 * process, and jobs and waitForJobs read the stored job files from disk. ReceivedJob::documents
 * cuts a job into PDFs, which the pdf functions hand to command-line tools whose output they
 * parse. Everything lives under folder_, so a job's file path is dead once the PrivateCups object
 * goes, while its data stays.
 */
#include "testing/print_harness.h"

#include <cups/cups.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "testing/print_sink.h"

namespace testing_support {
namespace {

const char* const kScript = KEL_PRIVATE_CUPS_SCRIPT;

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool canConnect(const std::string& socketPath) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Equal length is refused too: the zeroed address must keep a NUL after the path.
  if (socketPath.size() >= sizeof addr.sun_path) {
    close(fd);
    return false;
  }
  std::copy(socketPath.begin(), socketPath.end(), addr.sun_path);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// Runs a tool on a PDF held in memory; its standard output.
std::string runOnPdf(const std::string& pdf, const QString& program, QStringList args) {
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const QString file = dir.filePath("doc.pdf");
  {
    // The block closes the stream, so the bytes are written out before the tool opens the file.
    std::ofstream out(file.toStdString(), std::ios::binary);
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
  }
  args.replaceInStrings("%FILE%", file);
  QProcess p;
  p.start(program, args);
  // A tool that is not installed, takes over 60 seconds, crashes or exits non-zero gives an empty
  // string, which the callers' patterns then fail to match.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return {};
  return p.readAllStandardOutput().toStdString();
}

}  // namespace

std::vector<std::string> ReceivedJob::documents() const {
  std::vector<std::string> out;
  size_t start = data.find("%PDF-");
  while (start != std::string::npos) {
    // Searching from start + 5 steps over the marker just found. With markers at 0 and 900 the
    // first document is bytes 0 to 899 and the last runs to the end; bytes before the first marker
    // are dropped.
    size_t next = data.find("%PDF-", start + 5);
    out.push_back(data.substr(start, next == std::string::npos ? std::string::npos : next - start));
    start = next;
  }
  return out;
}

int pdfPageCount(const std::string& pdf) {
  std::string info = runOnPdf(pdf, "pdfinfo", {"%FILE%"});
  auto m = QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption)
               .match(QString::fromStdString(info));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

std::string pdfText(const std::string& pdf, int page) {
  QStringList args;
  // Page 3 becomes "-f 3 -l 3"; without a range pdftotext takes all pages. The final "-" sends the
  // text to standard output, where runOnPdf collects it.
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  args << "-layout"
       << "%FILE%"
       << "-";
  return runOnPdf(pdf, "pdftotext", args);
}

std::string pdfPageSize(const std::string& pdf) {
  std::string info = runOnPdf(pdf, "pdfinfo", {"%FILE%"});
  auto m =
      QRegularExpression("^Page size:\\s+([0-9.]+ x [0-9.]+)", QRegularExpression::MultilineOption)
          .match(QString::fromStdString(info));
  return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

// Does not use runOnPdf because the picture comes back as a file, which must be read before the
// temporary folder goes. With -singlefile pdftoppm adds no page number, so the name is always
// page.ppm.
std::string pdfPageImage(const std::string& pdf, int page, int dpi) {
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const std::string file = dir.filePath("doc.pdf").toStdString();
  {
    std::ofstream out(file, std::ios::binary);
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
  }
  QProcess p;
  p.start("pdftoppm",
          {"-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
           "-singlefile", QString::fromStdString(file), dir.filePath("page")});
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return {};
  return readAll(dir.filePath("page.ppm").toStdString());
}

std::string pdfTitle(const std::string& pdf) {
  std::string info = runOnPdf(pdf, "pdfinfo", {"%FILE%"});
  // Only blanks and tabs are skipped after the colon: \s would also match the line break, and an
  // empty title would return the next line.
  auto m = QRegularExpression("^Title:[ \\t]*([^\\n]*)$", QRegularExpression::MultilineOption)
               .match(QString::fromStdString(info));
  return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

std::vector<PdfWord> pdfWords(const std::string& pdf, int page) {
  const std::string html =
      runOnPdf(pdf, "pdftotext",
               {"-bbox", "-f", QString::number(page), "-l", QString::number(page), "%FILE%", "-"});
  std::vector<PdfWord> out;
  QRegularExpression word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
  for (auto it = word.globalMatch(QString::fromStdString(html)); it.hasNext();) {
    auto m = it.next();
    out.push_back(
        {m.captured(3).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble()});
  }
  return out;
}

bool PrivateCups::installed() {
  return access("/usr/sbin/cupsd", X_OK) == 0 || access("/usr/local/sbin/cupsd", X_OK) == 0;
}

PrivateCups::PrivateCups() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kelcups-XXXXXX").string();
  // mkdtemp replaces the X's in place, so tmpl then holds the real folder name.
  if (!mkdtemp(tmpl.data()))
    throw std::runtime_error("private CUPS: cannot create a temporary folder");
  folder_ = tmpl;
  scheduler_ = std::make_unique<QProcess>();
  scheduler_->setProcessChannelMode(QProcess::ForwardedChannels);
  scheduler_->start("bash", {kScript, "run", QString::fromStdString(folder_.string())});
  const std::string sock = server();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!canConnect(sock)) {
    if (scheduler_->state() == QProcess::NotRunning ||
        std::chrono::steady_clock::now() > deadline) {
      // The log is read before its folder is removed. The clean-up is done here because a
      // constructor that throws gets no destructor call.
      std::string why = "private CUPS: the scheduler did not start\n" + log();
      scheduler_.reset();
      std::error_code ec;
      std::filesystem::remove_all(folder_, ec);
      throw std::runtime_error(why);
    }
    // Serves as the pause between attempts, and also lets QProcess notice an early exit, so the
    // loop need not wait out the 30 seconds.
    scheduler_->waitForFinished(50);
  }
}

PrivateCups::~PrivateCups() {
  // The scheduler stops before the sinks go, so its queues do not lose their listeners while it
  // runs; the folder goes last. It gets 15 seconds to end by itself before it is killed.
  if (scheduler_ && scheduler_->state() != QProcess::NotRunning) {
    scheduler_->terminate();
    if (!scheduler_->waitForFinished(15000)) {
      scheduler_->kill();
      scheduler_->waitForFinished(5000);
    }
  }
  scheduler_.reset();
  sinks_.clear();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::string PrivateCups::server() const { return (folder_ / "cups.sock").string(); }

void PrivateCups::exportServer() const { setenv("CUPS_SERVER", server().c_str(), 1); }

std::vector<std::string> PrivateCups::jobNames(const std::string& queue) const {
  std::vector<std::string> names;
  http_t* http = httpConnect2(server().c_str(), ippPort(), nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) return names;
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  std::vector<std::pair<int, std::string>> byId;
  // A failed query gives a negative count, so both this loop and the freeing are skipped. A job
  // without a title keeps its place as an empty name.
  for (int i = 0; i < count; ++i) byId.emplace_back(jobs[i].id, jobs[i].title ? jobs[i].title : "");
  if (count > 0) cupsFreeJobs(count, jobs);
  httpClose(http);
  std::sort(byId.begin(), byId.end());
  for (auto& [id, name] : byId) names.push_back(std::move(name));
  return names;
}

std::filesystem::path PrivateCups::addQueue(const std::string& name) {
  // The sink comes first because the script needs its port for the queue. If the script fails, the
  // sink goes with this scope and nothing is recorded.
  auto sink = std::make_unique<PrintSink>(folder_ / "jobs" / name);
  QProcess admin;
  admin.setProcessChannelMode(QProcess::MergedChannels);
  admin.start("bash", {kScript, "queue", QString::fromStdString(folder_.string()),
                       QString::fromStdString(name), QString::number(sink->port())});
  if (!admin.waitForFinished(60000) || admin.exitCode() != 0)
    throw std::runtime_error("private CUPS: cannot add queue " + name + ": " +
                             admin.readAll().toStdString());
  auto folder = sink->folder();
  sinks_[name] = std::move(sink);
  return folder;
}

std::vector<ReceivedJob> PrivateCups::jobs(const std::string& queue) const {
  std::vector<std::pair<int, std::filesystem::path>> files;
  std::error_code ec;
  // With ec, a queue folder that does not exist reads as no jobs instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "jobs" / queue, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("job-", 0) == 0 && entry.path().extension() == ".pdf")
      files.emplace_back(std::atoi(name.c_str() + 4), entry.path());
  }
  // Sorted by the number after "job-", where atoi stops at the dot: job-2.pdf comes before
  // job-10.pdf, which sorting by name would reverse.
  std::sort(files.begin(), files.end());
  std::vector<ReceivedJob> out;
  for (const auto& [n, path] : files) out.push_back({path, readAll(path)});
  return out;
}

std::vector<ReceivedJob> PrivateCups::waitForJobs(const std::string& queue, size_t count,
                                                  std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto got = jobs(queue);
    // The jobs are read at least once, even with a zero timeout. On timeout the result is shorter
    // than count, not an error, so callers must check its size before indexing.
    if (got.size() >= count || std::chrono::steady_clock::now() > deadline) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string PrivateCups::log() const { return readAll(folder_ / "log" / "error_log"); }

}  // namespace testing_support
