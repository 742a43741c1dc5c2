#include "components/report/printing.h"

#include <cups/cups.h>

#include <QByteArray>
#include <cerrno>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/errors.h"

namespace report {
namespace {

constexpr int kConnectTimeoutMs = 5000;

// Forget the scheduler of an earlier call, so CUPS_SERVER is read again.
void resetScheduler() { cupsSetServer(nullptr); }

platform::Error printerError(const std::string& what) {
  const char* reason = cupsLastErrorString();
  std::string text = "Printer error: " + what;
  if (reason && *reason) text += " (" + std::string(reason) + ")";
  return platform::Error(482, "Printer", text);
}

// A connection to the scheduler named now (CUPS_SERVER read again), or null when none answers
// within the limit; `where` names the place it was looked for.
http_t* connectScheduler(std::string* where) {
  resetScheduler();
  const std::string server = cupsServer();
  // Its socket, or its host and port.
  *where = server.rfind('/', 0) == 0 ? server : server + ":" + std::to_string(ippPort());
  return httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                      kConnectTimeoutMs, nullptr);
}

// A file in memory holding `bytes`, or -1.
int memoryFile(const QByteArray& bytes) {
  const int fd = memfd_create("print-job", MFD_CLOEXEC);
  if (fd < 0) return -1;
  const char* at = bytes.constData();
  size_t left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  return fd;
}

// One Print-Job request that carries the document: the job's attributes are those a created
// job gets, and nothing is asked of the scheduler first. The document goes from a file in
// memory, so that libcups can send it again when the scheduler asks for credentials first.
int printJob(http_t* http, const PrintJob& job) {
  cups_option_t* options = nullptr;
  int count = cupsAddOption("copies", std::to_string(job.copies).c_str(), 0, &options);
  count = cupsAddOption("collate", "true", count, &options);
  count = cupsAddOption("document-format", CUPS_FORMAT_PDF, count, &options);
  // The queue as the scheduler names its own queues (the scheduler finds it by the path).
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                   "/printers/%s", job.queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, job.title.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr,
               job.title.c_str());
  cupsEncodeOptions2(request, count, options, IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
  cupsFreeOptions(count, options);

  const int document = memoryFile(job.pdf);
  if (document < 0) {
    ippDelete(request);
    throw platform::Error(
        482, "Printer",
        "Printer error: the document for \"" + job.queue + "\" could not be held in memory");
  }
  // Frees the request; retries and authenticates as libcups does for its own calls.
  ipp_t* response =
      cupsDoIORequest(http, request, ("/printers/" + job.queue).c_str(), document, -1);
  ::close(document);
  int id = 0;
  if (response) {
    if (ipp_attribute_t* attr = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
      id = ippGetInteger(attr, 0);
    ippDelete(response);
  }
  if (!response) throw printerError("the document could not be sent to \"" + job.queue + "\"");
  // Status codes up to 0x00FF are the successful ones.
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE || id <= 0)
    throw printerError("the job for \"" + job.queue + "\" was refused");
  return id;
}

}  // namespace

std::optional<std::string> findPrintQueue(const std::string& name, std::string* why) {
  std::string problem;
  std::optional<std::string> found;
  if (name.empty() || name.find('/') != std::string::npos) {
    problem = "\"" + name + "\" is no print queue name";
  } else {
    // A scheduler that does not answer is told apart from a queue that does not exist, within
    // a bounded wait.
    std::string where;
    http_t* http = connectScheduler(&where);
    if (!http) {
      problem = "no print scheduler answers at " + where;
    } else {
      cups_dest_t* dest = cupsGetNamedDest(http, name.c_str(), nullptr);
      if (dest && strcasecmp(dest->name, name.c_str()) == 0) found = dest->name;
      if (dest) cupsFreeDests(1, dest);
      httpClose(http);
      if (!found)
        problem = "there is no print queue \"" + name + "\" at the print scheduler " + where;
    }
  }
  if (why) *why = found ? std::string() : problem;
  return found;
}

std::optional<std::string> defaultPrintQueue() {
  resetScheduler();
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) return std::nullopt;
  std::string name = dest->name;
  cupsFreeDests(1, dest);
  return name;
}

std::vector<int> submitPrintJobs(const std::vector<PrintJob>& jobs) {
  std::vector<int> ids;
  if (jobs.empty()) return ids;
  std::string where;
  http_t* http = connectScheduler(&where);
  if (!http)
    throw platform::Error(482, "Printer", "Printer error: no print scheduler answers at " + where);
  try {
    for (const PrintJob& job : jobs) ids.push_back(printJob(http, job));
  } catch (...) {
    httpClose(http);
    throw;
  }
  httpClose(http);
  return ids;
}

}  // namespace report
