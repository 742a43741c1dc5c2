#pragma once
// clsInvDetail: the serial numbers of an open invoice. The invoice in INVOL is a chain of page
// records, each naming the record of the page before it; GetDetail walks the chain from the
// last page back to page 1, then reads the pages in order and makes one entry per
// serial-number item ("SN-" remark) with the part line before it. Failures are logged to the
// system journal and flagged in DetailError, never raised.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/keyed_collection.h"
#include "platform/com/variant.h"

namespace recordengine::records {

// Index 0 line code, 1 part number with dashes, 2 description (of the item before the serial
// number), 3 serial number; 4 to 11 empty.
using DetailEntry = std::array<platform::com::Variant, 12>;
using DetailCollection = common::KeyedCollection<DetailEntry>;

inline constexpr int kMaxInvoicePages = 200;
inline constexpr int kDetailItemSize = 44;

class clsInvDetail {
 public:
  void setInvoiceRec(int32_t record) { invoiceRec_ = record; }
  void GetDetail();
  const std::shared_ptr<DetailCollection>& DetailReturn() const { return detailReturn_; }
  bool DetailError() const { return detailError_; }
  // The last logged error text.
  const std::string& ErrorText() const { return errorText_; }
  // Every text this object logged, oldest first.
  const std::vector<std::string>& ErrorLog() const { return errorLog_; }
  // The page table: slot 0 the highest page seen, slot n the record of page n.
  const std::array<int32_t, kMaxInvoicePages + 1>& PageTable() const { return pages_; }
  int32_t InvoiceRec() const { return invoiceRec_; }

 private:
  void BuildPage(int32_t& cursor);
  void BuildDetail();
  void logError(const char* routine, long number, const std::string& description,
                const std::string& source);

  int32_t invoiceRec_ = 0;
  std::shared_ptr<DetailCollection> detailReturn_;
  bool detailError_ = false;
  std::array<int32_t, kMaxInvoicePages + 1> pages_{};
  std::string currentItem_;
  std::string previousItem_;
  std::string errorText_;
  std::vector<std::string> errorLog_;
};

// "-" into `part` at each position the dash code names among the first 18 ("1" to "I"); the
// result, also left in `part`.
std::string AddDash(std::string& part, const std::string& wdsh);

}  // namespace recordengine::records
