#include "components/report/printing.h"

#include <cups/cups.h>

#include <QByteArray>
#include <strings.h>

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

}  // namespace

std::optional<std::string> findPrintQueue(const std::string& name, std::string* why) {
  std::string problem;
  std::optional<std::string> found;
  if (name.empty() || name.find('/') != std::string::npos) {
    problem = "\"" + name + "\" is no print queue name";
  } else {
    resetScheduler();
    const std::string server = cupsServer();
    // The scheduler's socket, or its host and port.
    const std::string where =
        server.rfind('/', 0) == 0 ? server : server + ":" + std::to_string(ippPort());
    // A scheduler that does not answer is told apart from a queue that does not exist, within
    // a bounded wait.
    http_t* http = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectTimeoutMs, nullptr);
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

int submitPrintJob(const std::string& queue, int copies, const std::string& title,
                   const QByteArray& pdf) {
  resetScheduler();
  cups_option_t* options = nullptr;
  int count = cupsAddOption("copies", std::to_string(copies).c_str(), 0, &options);
  count = cupsAddOption("collate", "true", count, &options);
  int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (job <= 0) throw printerError("the job for \"" + queue + "\" was refused");
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
          HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), static_cast<size_t>(pdf.size())) !=
          HTTP_STATUS_CONTINUE) {
    platform::Error error = printerError("the document could not be sent to \"" + queue + "\"");
    cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    throw error;
  }
  // Status codes up to 0x00FF are the successful ones.
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    platform::Error error = printerError("the document could not be sent to \"" + queue + "\"");
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    throw error;
  }
  return job;
}

}  // namespace report
