#include "components/report/printing.h"

#include <cups/cups.h>

#include <QByteArray>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <strings.h>
#include <sys/mman.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/shared_library.h"

namespace report {
namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr const char* kCupsLibrary = "libcups.so.2";

// The scheduler's client library, opened when printing first needs it rather than at the
// program's start: with the twenty-odd libraries it brings (TLS, Kerberos, service discovery)
// it costs a printing program's start a third of its time, and a program can open it on a
// thread of its own while it does other work (preparePrinting). Each entry point has the
// type of the library's own declaration.
struct Cups {
  std::string failure;  // why the library cannot be used; empty once every entry is bound
  decltype(&::cupsSetServer) setServer = nullptr;
  decltype(&::cupsServer) server = nullptr;
  decltype(&::cupsUser) user = nullptr;
  decltype(&::cupsEncryption) encryption = nullptr;
  decltype(&::cupsLastError) lastError = nullptr;
  decltype(&::cupsLastErrorString) lastErrorString = nullptr;
  decltype(&::cupsAddOption) addOption = nullptr;
  decltype(&::cupsEncodeOptions2) encodeOptions2 = nullptr;
  decltype(&::cupsFreeOptions) freeOptions = nullptr;
  decltype(&::cupsDoIORequest) doIORequest = nullptr;
  decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&::cupsFreeDests) freeDests = nullptr;
  decltype(&::ippPort) port = nullptr;
  decltype(&::ippNewRequest) newRequest = nullptr;
  decltype(&::ippAddString) addString = nullptr;
  decltype(&::ippFindAttribute) findAttribute = nullptr;
  decltype(&::ippGetInteger) getInteger = nullptr;
  decltype(&::ippDelete) deleteIpp = nullptr;
  decltype(&::httpConnect2) connect2 = nullptr;
  decltype(&::httpClose) close = nullptr;
  decltype(&::httpAssembleURI) assembleUri = nullptr;
};

Cups openCups() {
  Cups c;
  // Kept for the rest of the process; one the program has loaded already is shared.
  std::string why;
  void* library = platform::openSharedLibrary(kCupsLibrary, &why);
  if (!library) {
    c.failure = std::string("the print scheduler's client library ") + kCupsLibrary +
                " cannot be loaded" + (why.empty() ? std::string() : " (" + why + ")");
    return c;
  }
  std::string missing;
  auto bind = [&](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
        platform::sharedLibraryEntry(library, name, &missing));
  };
  bind(c.setServer, "cupsSetServer");
  bind(c.server, "cupsServer");
  bind(c.user, "cupsUser");
  bind(c.encryption, "cupsEncryption");
  bind(c.lastError, "cupsLastError");
  bind(c.lastErrorString, "cupsLastErrorString");
  bind(c.addOption, "cupsAddOption");
  bind(c.encodeOptions2, "cupsEncodeOptions2");
  bind(c.freeOptions, "cupsFreeOptions");
  bind(c.doIORequest, "cupsDoIORequest");
  bind(c.getNamedDest, "cupsGetNamedDest");
  bind(c.freeDests, "cupsFreeDests");
  bind(c.port, "ippPort");
  bind(c.newRequest, "ippNewRequest");
  bind(c.addString, "ippAddString");
  bind(c.findAttribute, "ippFindAttribute");
  bind(c.getInteger, "ippGetInteger");
  bind(c.deleteIpp, "ippDelete");
  bind(c.connect2, "httpConnect2");
  bind(c.close, "httpClose");
  bind(c.assembleUri, "httpAssembleURI");
  if (!missing.empty())
    c.failure =
        std::string("the print scheduler's client library ") + kCupsLibrary + " lacks " + missing;
  return c;
}

// The thread that opens the library ahead of its first use and then runs the work handed to it
// (runOnPrintingThread), ended and joined at the latest when the program ends.
struct Opening {
  std::mutex mutex;
  std::condition_variable wake;
  std::thread thread;
  std::deque<std::function<void()>> work;
  bool closing = false;
  ~Opening() {
    {
      std::lock_guard lock(mutex);
      closing = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
  }
};
Opening g_opening;

// The library, opened once; a caller that comes while it is being opened waits for it.
const Cups& cups() {
  static const Cups library = openCups();
  return library;
}

// The library ready for use; otherwise raises platform::Error 482 saying why not.
const Cups& usableCups() {
  const Cups& c = cups();
  if (!c.failure.empty()) throw platform::Error(482, "Printer", "Printer error: " + c.failure);
  return c;
}

// Forget the scheduler of an earlier call, so CUPS_SERVER is read again.
void resetScheduler() { cups().setServer(nullptr); }

platform::Error printerError(const std::string& what) {
  const char* reason = cups().lastErrorString();
  std::string text = "Printer error: " + what;
  if (reason && *reason) text += " (" + std::string(reason) + ")";
  return platform::Error(482, "Printer", text);
}

// A connection to the scheduler named now (CUPS_SERVER read again), or null when none answers
// within the limit; `where` names the place it was looked for.
http_t* connectScheduler(const Cups& c, std::string* where) {
  resetScheduler();
  const std::string server = c.server();
  // Its socket, or its host and port.
  *where = server.rfind('/', 0) == 0 ? server : server + ":" + std::to_string(c.port());
  return c.connect2(server.c_str(), c.port(), nullptr, AF_UNSPEC, c.encryption(), 1,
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
int printJob(const Cups& c, http_t* http, const PrintJob& job) {
  cups_option_t* options = nullptr;
  int count = c.addOption("copies", std::to_string(job.copies).c_str(), 0, &options);
  count = c.addOption("collate", "true", count, &options);
  count = c.addOption("document-format", CUPS_FORMAT_PDF, count, &options);
  // The queue as the scheduler names its own queues (the scheduler finds it by the path).
  const std::string resource = "/printers/" + job.queue;
  char uri[HTTP_MAX_URI];
  c.assembleUri(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                resource.c_str());
  ipp_t* request = c.newRequest(IPP_OP_PRINT_JOB);
  c.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  c.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, c.user());
  c.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, job.title.c_str());
  c.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr,
              job.title.c_str());
  c.encodeOptions2(request, count, options, IPP_TAG_OPERATION);
  c.encodeOptions2(request, count, options, IPP_TAG_JOB);
  c.freeOptions(count, options);

  const int document = memoryFile(job.pdf);
  if (document < 0) {
    c.deleteIpp(request);
    throw platform::Error(
        482, "Printer",
        "Printer error: the document for \"" + job.queue + "\" could not be held in memory");
  }
  // Frees the request; retries and authenticates as libcups does for its own calls.
  ipp_t* response = c.doIORequest(http, request, resource.c_str(), document, -1);
  ::close(document);
  int id = 0;
  if (response) {
    if (ipp_attribute_t* attr = c.findAttribute(response, "job-id", IPP_TAG_INTEGER))
      id = c.getInteger(attr, 0);
    c.deleteIpp(response);
  }
  if (!response) throw printerError("the document could not be sent to \"" + job.queue + "\"");
  // Status codes up to 0x00FF are the successful ones.
  if (c.lastError() > IPP_STATUS_OK_EVENTS_COMPLETE || id <= 0)
    throw printerError("the job for \"" + job.queue + "\" was refused");
  return id;
}

}  // namespace

std::optional<std::string> findPrintQueue(const std::string& name, std::string* why) {
  std::string problem;
  std::optional<std::string> found;
  const Cups& c = cups();
  if (name.empty() || name.find('/') != std::string::npos) {
    problem = "\"" + name + "\" is no print queue name";
  } else if (!c.failure.empty()) {
    problem = c.failure;
  } else {
    // A scheduler that does not answer is told apart from a queue that does not exist, within
    // a bounded wait.
    std::string where;
    http_t* http = connectScheduler(c, &where);
    if (!http) {
      problem = "no print scheduler answers at " + where;
    } else {
      cups_dest_t* dest = c.getNamedDest(http, name.c_str(), nullptr);
      if (dest && strcasecmp(dest->name, name.c_str()) == 0) found = dest->name;
      if (dest) c.freeDests(1, dest);
      c.close(http);
      if (!found)
        problem = "there is no print queue \"" + name + "\" at the print scheduler " + where;
    }
  }
  if (why) *why = found ? std::string() : problem;
  return found;
}

void preparePrinting() {
  std::lock_guard lock(g_opening.mutex);
  if (g_opening.thread.joinable() || g_opening.closing) return;
  g_opening.thread = std::thread([] {
    cups();
    for (;;) {
      std::function<void()> next;
      {
        std::unique_lock lock(g_opening.mutex);
        g_opening.wake.wait(lock, [] { return g_opening.closing || !g_opening.work.empty(); });
        // Work handed over before the end is still done.
        if (g_opening.work.empty()) return;
        next = std::move(g_opening.work.front());
        g_opening.work.pop_front();
      }
      next();
    }
  });
}

bool runOnPrintingThread(std::function<void()>& work) {
  {
    std::lock_guard lock(g_opening.mutex);
    if (!g_opening.thread.joinable() || g_opening.closing) return false;
    g_opening.work.push_back(std::move(work));
  }
  g_opening.wake.notify_one();
  return true;
}

std::optional<std::string> defaultPrintQueue() {
  const Cups& c = cups();
  if (!c.failure.empty()) return std::nullopt;
  resetScheduler();
  cups_dest_t* dest = c.getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) return std::nullopt;
  std::string name = dest->name;
  c.freeDests(1, dest);
  return name;
}

std::vector<int> submitPrintJobs(const std::vector<PrintJob>& jobs) {
  std::vector<int> ids;
  if (jobs.empty()) return ids;
  const Cups& c = usableCups();
  std::string where;
  http_t* http = connectScheduler(c, &where);
  if (!http)
    throw platform::Error(482, "Printer", "Printer error: no print scheduler answers at " + where);
  try {
    for (const PrintJob& job : jobs) ids.push_back(printJob(c, http, job));
  } catch (...) {
    c.close(http);
    throw;
  }
  c.close(http);
  return ids;
}

}  // namespace report
