#include "reports/report_reader.h"

#include "platform/errors.h"
#include "platform/text.h"

namespace reports {

bool ReportReader::readAll(ReportInput& input) {
  try {
    beginReading();
    bool header = false;
    while (!input.atEnd()) {
      Record record(input.readLine());
      header = header || record.kind() == headerKind_;
      readRecord(record);
    }
    // A request without its header record holds no document (random bytes under a request's
    // name, say): a record error, never an empty success.
    if (!header) throw RecordError(kHeaderRecord);
    endReading();
    return true;
  } catch (const RecordError& e) {
    state_.recordError = e.text();
    state_.reportError = e.text();
  } catch (const std::exception& e) {
    state_.reportError = FailureDescription(e);
  }
  return false;
}

void ReportReader::beginReading() {
  state_.pdfFlag = false;
  copies_.promptFlag = false;
  state_.signatureFlag = false;
}

void ReportReader::requireFields(const Record& record, int minimum, const char* text) {
  if (record.count() < minimum) throw RecordError(text);
}

void ReportReader::readTransactionHeader(const Record& record, int maxCopies) {
  requireFields(record, 5, kTransactionHeaderRecord);
  const int32_t count = platform::CLng(platform::Val(record.field(4)));
  if (count < 0 || count > maxCopies) throw RecordError(kTransactionHeaderRecord);
  // A flag field other than "1" leaves its flag as it is.
  if (record.field(2) == "1") state_.pdfFlag = true;
  if (record.field(3) == "1") copies_.promptFlag = true;
  copies_.copyCount = count;
  if (record.field(5) == "1") state_.signatureFlag = true;
}

void ReportReader::readCopyNames(const Record& record) {
  for (int i = 2; i <= record.count(); ++i) state_.setCopyName(i - 1, record.field(i));
}

void ReportReader::appendFields(const Record& record, std::string& text) {
  for (int i = 2; i <= record.count(); ++i) text += record.field(i) + "\r\n";
}

}  // namespace reports
