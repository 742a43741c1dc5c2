#pragma once
// Shared by the record classes' tests and fuzz target: records built byte by byte with the
// codec (independently of the classes), and a data set holding PARTL/EPARTL, LINEL/ELINEL,
// COMODI and INVOL.
#include <string>
#include <vector>

#include "recordengine/engine_module.h"
#include "recordengine/field_codec.h"
#include "recordengine/fixtures/fixture_writer.h"

namespace recordengine::records::testsupport {

// A record of `length` bytes filled with `fill`, written field by field.
class RecordBuilder {
 public:
  explicit RecordBuilder(size_t length, char fill = '\0') : bytes_(length, fill) {}
  RecordBuilder& num(const char* op, int32_t position, int64_t value) {
    recordengine::Pack(op, bytes_, value, position);
    return *this;
  }
  // Base-40 text with the default alphabet, zero bytes after it.
  RecordBuilder& text40(int32_t position, int32_t bytes, std::string text) {
    const Base40AlphabetScope scope(kDefaultBase40Alphabet);
    std::string packed = Crm(text) + std::string(bytes, '\0');
    bytes_.replace(position - 1, bytes, packed.substr(0, bytes));
    return *this;
  }
  RecordBuilder& raw(int32_t position, const std::string& text) {
    bytes_.replace(position - 1, text.size(), text);
    return *this;
  }
  RecordBuilder& date(const char* op, int32_t position, int y, int m, int d) {
    PackDate(op, bytes_, position, EngineDate::fromYmd(y, m, d));
    return *this;
  }
  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

struct RecordsDataSet {
  std::vector<std::string> partl, epartl, linel, elinel, invol;
  int32_t partLength = 150, linelLength = 120, invoiceLength = 512;
  std::vector<std::pair<std::string, int32_t>> comodi;  // 4-byte keys, ascending
  std::string comodiImage;  // the COMODI index as bytes, in place of one built from `comodi`
};

inline fixtures::DataSet MakeDataSet(const RecordsDataSet& r) {
  using namespace fixtures;
  DataSet set;
  set.ttymap = {"WS01 12"};
  for (const char* name : {"PARTL", "EPARTL", "LINEL", "ELINEL", "COMODI", "INVOL"})
    set.links.push_back(LinksEntry(std::string(":2:") + name, "RES:PARTS.RS"));
  set.resolutionFile = "RES:PARTS.RS";
  auto add = [&](const char* name, int32_t length, const std::vector<std::string>& records) {
    const auto last = static_cast<int32_t>(records.size());
    set.container.add(name, 'L', length, last, RecordFileImage(length, records, last));
  };
  add("PARTL", r.partLength, r.partl);
  add("EPARTL", r.partLength, r.epartl);
  add("LINEL", r.linelLength, r.linel);
  add("ELINEL", r.linelLength, r.elinel);
  add("INVOL", r.invoiceLength, r.invol);
  if (!r.comodi.empty() || !r.comodiImage.empty()) {
    const std::string index = r.comodiImage.empty() ? IndexImage(4, r.comodi) : r.comodiImage;
    set.container.add("COMODI", 'I', 0, static_cast<int32_t>(index.size() / 512 - 1), index);
  }
  return set;
}

}  // namespace recordengine::records::testsupport
