#pragma once
// Printing through CUPS: pages are rendered as PDF and sent as one job to a queue. The scheduler
// is the one named by CUPS_SERVER (read again at each call), otherwise the system's.
#include <optional>
#include <string>

#include <QByteArray>

namespace report {

// The queue's own name when a queue of that name (without regard to case) exists; otherwise
// `why` (when given) says why not: the scheduler has no such queue, or no scheduler answers
// within five seconds (each naming where the scheduler was looked for).
std::optional<std::string> findPrintQueue(const std::string& name, std::string* why = nullptr);
// The default queue, when there is one.
std::optional<std::string> defaultPrintQueue();

// Sends a PDF document as one job of `copies` copies named `title`; returns the job id. Raises
// platform::Error 482 with the scheduler's reason when the job is refused.
int submitPrintJob(const std::string& queue, int copies, const std::string& title,
                   const QByteArray& pdf);

}  // namespace report
