#pragma once
// Printing through CUPS: pages are rendered as PDF and sent as one job to a queue. The scheduler
// is the one named by CUPS_SERVER (read again at each call), otherwise the system's.
#include <optional>
#include <string>

#include "components/report/display_list.h"
#include "components/report/pdf_writer.h"

namespace report {

// The queue's own name when a queue of that name (without regard to case) exists.
std::optional<std::string> findPrintQueue(const std::string& name);
// The default queue, when there is one.
std::optional<std::string> defaultPrintQueue();

// Sends the pages (with the overlay on every page, or on its one page) as one job of `copies`
// copies; returns the job id. Raises platform::Error 482 with the scheduler's reason when the job
// is refused.
int submitPrintJob(const std::string& queue, int copies, const std::string& title,
                   const PageCollection& pages, const Overlay& overlay);

}  // namespace report
