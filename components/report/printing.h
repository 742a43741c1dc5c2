#pragma once
// Printing through CUPS: pages are rendered as PDF and sent as one job to a queue. The scheduler
// is the one named by CUPS_SERVER (read again at each call), otherwise the system's. The
// scheduler's client library is loaded when first needed; a library that cannot be loaded is
// a printer error saying so.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

namespace report {

// For a program that prints after other work: loads the scheduler's client library on a thread
// of its own meanwhile (the first call that needs it waits for it).
void preparePrinting();
// Hands `work` (taken from it) to the thread preparePrinting started, which runs it once the
// library is loaded, in the order handed over: a program that asks the scheduler early starts
// no thread of its own for it while the library loads (starting a thread, loading a library and
// a library's first per-thread data wait for a library being loaded). `work` must not raise.
// False, and `work` is left as it was, without that thread.
bool runOnPrintingThread(std::function<void()>& work);

// The queue's own name when a queue of that name (without regard to case) exists; otherwise
// `why` (when given) says why not: the scheduler has no such queue, or no scheduler answers
// within five seconds (each naming where the scheduler was looked for).
std::optional<std::string> findPrintQueue(const std::string& name, std::string* why = nullptr);
// The default queue, when there is one.
std::optional<std::string> defaultPrintQueue();

// A PDF document to be printed as one job of `copies` copies named `title`.
struct PrintJob {
  std::string queue;
  int copies = 1;
  std::string title;
  QByteArray pdf;
};

// Sends the jobs in order over one connection to the scheduler, each in one request that
// carries the document (no questions to the scheduler before it); returns their job ids. Stops
// at the first job that cannot be sent and raises platform::Error 482 saying why (the
// scheduler's reason, or no scheduler answering); the jobs before it are printed.
std::vector<int> submitPrintJobs(const std::vector<PrintJob>& jobs);

}  // namespace report
