#pragma once
// The report input file: ANSI text lines, each a record of TAB-separated fields whose first field
// is the record kind. Fields are numbered from 1 (the kind is field 1); there is no quoting and
// empty fields count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace reports {

// A request is a regular file of at most 16 MB, read without following a final link; anything
// else cannot be opened as one.
inline constexpr uint64_t kRequestSizeLimit = 16ull << 20;
inline constexpr platform::ReadLimits kRequestLimits{kRequestSizeLimit, false};

class Record {
 public:
  explicit Record(std::string_view line);

  const std::string& kind() const;  // field 1 ("" for an empty line)
  int count() const { return static_cast<int>(fields_.size()); }
  // Field n from 1; platform::Error 9 "Subscript out of range" when the record is shorter.
  const std::string& field(int n) const;
  bool has(int n) const { return n >= 1 && n <= count(); }

 private:
  std::vector<std::string> fields_;
};

// The open request file, read line by line to its end.
class ReportInput {
 public:
  // Opens the file at a Windows path for reading; platform::Error 53 "File not found" when it is
  // missing, 70 or 75 with what is wrong when it cannot be read (too large, no regular file, no
  // permission). An input that is open already is closed first.
  void open(const std::string& winPath);
  void close();
  bool isOpen() const { return open_; }

  bool atEnd() const { return !open_ || next_ >= lines_.size(); }
  // The next line; platform::Error 62 "Input past end of file" at the end, 52 when not open.
  const std::string& readLine();

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
  bool open_ = false;
};

// The first line of a request file split into fields (empty when the file is empty);
// platform::Error 53 when it cannot be read.
std::vector<std::string> ReadFirstLineFields(const std::string& winPath);

}  // namespace reports
