/*
 * Copies workstation settings into the report state, guards access to the numbered copy names and
 * turns exceptions into error texts that are never empty.
 */
#include "reports/report_state.h"

#include "platform/errors.h"

namespace reports {

void ReportState::applySettings(const common::WorkstationSettings& s) {
  server = s.server;
  storeDigit = s.storeDigit;
  storeFolder = s.storeFolder;
  catalogShare = s.catalogShare;
  linkRoot = s.linkRoot;
}

const std::string& ReportState::copyName(int n) const {
  // Numbers start at 1, so copy 1 is element 0; one outside the range raises error 9.
  if (n < 1 || n > kCopyNameCount) throw platform::Error::runtime(9, "CopyName");
  return copyNames[static_cast<size_t>(n - 1)];
}

void ReportState::setCopyName(int n, std::string name) {
  if (n < 1 || n > kCopyNameCount) throw platform::Error::runtime(9, "CopyName");
  copyNames[static_cast<size_t>(n - 1)] = std::move(name);
}

std::string FailureDescription(const std::exception& e) {
  std::string text;
  if (const auto* pe = dynamic_cast<const platform::Error*>(&e)) {
    text = pe->description();
    // Without a description, the number still identifies the failure.
    if (text.empty()) text = "Error " + std::to_string(pe->number());
  } else {
    text = e.what();
  }
  return text.empty() ? std::string("Unexpected error") : text;
}

}  // namespace reports
