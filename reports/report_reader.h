#pragma once
// The frame every layout's reader shares: read the request's records to the end of the file,
// hand each to the layout's reader, and turn the first failure into the state's error texts.
// A record that is too short is a record error (its text names the record); any other failure
// (a missing field, a number out of range, a picture that cannot be loaded) leaves its
// description as the report error text. Either one ends reading.
#include <climits>
#include <stdexcept>
#include <string>

#include "reports/report_input.h"
#include "reports/report_state.h"

namespace reports {

// Record error texts; each begins with a blank.
inline constexpr const char* kTransactionHeaderRecord = " Transaction Header Record";
inline constexpr const char* kHeaderRecord = " Header Record";
inline constexpr const char* kFooterRecord = " Footer Record";
inline constexpr const char* kLegaleseRecord = " Legalese Record";

class RecordError : public std::runtime_error {
 public:
  explicit RecordError(const std::string& text) : std::runtime_error(text) {}
  std::string text() const { return what(); }
};

class ReportReader {
 public:
  ReportReader(ReportState& state, CopySettings& copies) : state_(state), copies_(copies) {}
  virtual ~ReportReader() = default;
  ReportReader(const ReportReader&) = delete;
  ReportReader& operator=(const ReportReader&) = delete;

  // Reads every record to the end of the input. True when reading finished; false after a
  // failure, which is then in the state's record and report error texts.
  bool readAll(ReportInput& input);

 protected:
  // Before the first record: clears the PDF, prompt and signature flags.
  virtual void beginReading();
  virtual void readRecord(const Record& record) = 0;
  // After the last record, when reading did not fail.
  virtual void endReading() {}

  // A record error with `text` when the record has fewer than `minimum` fields.
  static void requireFields(const Record& record, int minimum, const char* text);

  // The "*" record (5 fields): field 2 "1" sets the PDF flag, field 3 "1" the prompt flag,
  // field 4 is the copy count (a number rounded to a whole one; text that is no number reads 0),
  // field 5 "1" sets the signature flag. A count below 0 or above `maxCopies` is a record error
  // too, found before anything prints.
  void readTransactionHeader(const Record& record, int maxCopies = INT_MAX);
  // The "#" record: fields 2 to 5 are copy names 1 to 4; a sixth field is an index error.
  void readCopyNames(const Record& record);
  // Appends every field from field 2 on to `text`, each followed by CR LF.
  static void appendFields(const Record& record, std::string& text);

  ReportState& state_;
  CopySettings& copies_;
  // The kind of the header record every request of the layout must hold; reading a request
  // without one is a record error (kHeaderRecord).
  std::string headerKind_ = "H";
};

}  // namespace reports
