/*
 * Loads a request into memory in one go and serves it as lines or as TAB-separated fields. Both
 * entry points go through readRequestLines, which turns a failed read into a platform::Error:
 * open() keeps the lines for readLine() to step through, while ReadFirstLineFields splits the
 * first one and keeps nothing.
 */
#include "reports/report_input.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace reports {

Record::Record(std::string_view line) : fields_(platform::Split(line, "\t")) {}

const std::string& Record::kind() const {
  // The static gives the returned reference a string that outlives the call.
  static const std::string kNone;
  return fields_.empty() ? kNone : fields_.front();
}

const std::string& Record::field(int n) const {
  if (!has(n))
    throw platform::Error(9, "Record",
                          "Subscript out of range: field " + std::to_string(n) + " of a \"" +
                              kind() + "\" record of " + std::to_string(count()) + " fields");
  // Field 3 is fields_[2]; has() has already refused 0 and negative numbers, which the cast would
  // turn into huge indexes.
  return fields_[static_cast<size_t>(n - 1)];
}

namespace {

// The request's lines. A missing request is run-time error 53 "File not found"; one that stands
// there but cannot be read says why (too large, no regular file, no permission).
std::vector<std::string> readRequestLines(const std::string& winPath) {
  platform::ReadResult read = platform::readFile(winPath, kRequestLimits);
  switch (read.status) {
    case platform::ReadStatus::kOk: return platform::splitTextLines(read.bytes);
    case platform::ReadStatus::kMissing:
      throw platform::Error(53, "ReportInput", "File not found: " + winPath);
    case platform::ReadStatus::kAccessDenied:
    case platform::ReadStatus::kNotRegular:
    case platform::ReadStatus::kTooLarge:
    case platform::ReadStatus::kFailed: break;
  }
  const long number = read.status == platform::ReadStatus::kAccessDenied ? 70 : 75;
  throw platform::Error(
      number, "ReportInput",
      "Request " + winPath + " " + platform::readFailureText(winPath, read.status, kRequestLimits));
}

}  // namespace

void ReportInput::open(const std::string& winPath) {
  // Closing first means that a read that throws leaves the input closed and empty, without the
  // previous request's lines.
  close();
  lines_ = readRequestLines(winPath);
  next_ = 0;
  open_ = true;
}

void ReportInput::close() {
  lines_.clear();
  next_ = 0;
  open_ = false;
}

const std::string& ReportInput::readLine() {
  if (!open_) throw platform::Error::runtime(52, "ReportInput");
  if (next_ >= lines_.size()) throw platform::Error::runtime(62, "ReportInput");
  // The reference points into lines_, so it lasts only until the next open() or close().
  return lines_[next_++];
}

std::vector<std::string> ReadFirstLineFields(const std::string& winPath) {
  const std::vector<std::string> lines = readRequestLines(winPath);
  if (lines.empty()) return {};
  return platform::Split(lines.front(), "\t");
}

}  // namespace reports
