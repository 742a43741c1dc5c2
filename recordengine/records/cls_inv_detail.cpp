#include "recordengine/records/cls_inv_detail.h"

#include <syslog.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "recordengine/do_assist.h"
#include "recordengine/engine_error.h"
#include "recordengine/records/cls_invoice_history_detail.h"
#include "recordengine/records/record_fields.h"

namespace recordengine::records {

namespace {

// Runs a routine; any engine error is logged under its name and flags the reader.
template <class F>
bool Guard(F&& routine, const std::function<void(const platform::Error&)>& onError) {
  try {
    routine();
    return true;
  } catch (const platform::Error& e) {
    onError(e);
    return false;
  }
}

// An item's text at item bytes `from` to `from + bytes - 1`, decoded; a short item decodes what
// it has.
std::string ItemText(const std::string& item, int32_t from, int32_t bytes) {
  std::string field =
      from - 1 < static_cast<int32_t>(item.size()) ? item.substr(from - 1, bytes) : std::string();
  if (field.empty()) return "";
  return Engine().Ucm(field);
}

}  // namespace

std::string AddDash(std::string& part, const std::string& wdsh) {
  std::string code;
  for (char c : wdsh)
    if (std::string_view("123456789ABCDEFGHI").find(c) != std::string_view::npos || c == ' ')
      code.push_back(c);
  part = RestoreDashes(part, code);
  return part;
}

void clsInvDetail::logError(const char* routine, long number, const std::string& description,
                            const std::string& source) {
  detailError_ = true;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[64] = "";
  char time[64] = "";
  std::strftime(date, sizeof date, "%x", &local);
  std::strftime(time, sizeof time, "%X", &local);
  errorText_ = std::string(date) + " : " + time + " : " + routine + std::to_string(number) + "  " +
               description + "  " + source;
  errorLog_.push_back(errorText_);
  openlog("Quorra", LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%s", errorText_.c_str());
  closelog();
}

void clsInvDetail::GetDetail() {
  Guard(
      [&] {
        clsInvoiceHistoryDetail detail;
        int16_t orb = -1;
        detail.Unpack(Engine().LreadFile(std::string("INVOL"), invoiceRec_, orb));
      },
      [&](const platform::Error& e) {
        logError("clsShopDetail : GetDetail", e.number(), e.description(), e.source());
      });
  Guard([&] { BuildPage(invoiceRec_); },
        [&](const platform::Error& e) {
          logError("clsShopDetail : BuildPage", e.number(), e.description(), e.source());
        });
  Guard([&] { BuildDetail(); },
        [&](const platform::Error& e) {
          logError("clsShopDetail : BuildDetail", e.number(), e.description(), e.source());
        });
}

void clsInvDetail::BuildPage(int32_t& cursor) {
  cBusinessBasic& engine = Engine();
  // Each page names the one before it; a chain that never reaches page 1 within the pages an
  // invoice can have is damaged.
  for (int walked = 0;; ++walked) {
    if (walked >= kMaxInvoicePages)
      raiseDamaged("BuildPage", "the page chain does not reach page 1", "INVOL");
    int16_t orb = 0;
    const std::string record = engine.LreadFile(std::string("INVOL"), cursor, orb);
    const int32_t page = GetInt("B", record, 115);
    const int32_t link = GetInt("K", record, 110);
    // Pages count from 1; slot 0 holds the highest page, never a record number.
    if (page < 1 || page > kMaxInvoicePages) raiseRuntime(9, "BuildPage");
    pages_[page] = cursor;
    cursor = std::abs(link);
    if (pages_[0] < page) pages_[0] = page;
    if (page == 1) return;
  }
}

void clsInvDetail::BuildDetail() {
  detailReturn_ = std::make_shared<DetailCollection>();
  cBusinessBasic& engine = Engine();
  // Items decode with the dash alphabet, as the detail lines they copy; the shared alphabet
  // comes back afterwards.
  const Base40AlphabetScope keep(Base40Alphabet());
  SetAlphabetFour(kDashFour);
  for (int32_t n = 1; n <= pages_[0]; ++n) {
    int16_t orb = -1;
    const std::string record = engine.LreadFile(std::string("INVOL"), pages_[n], orb);
    const int32_t count = GetInt("B", record, 146);
    for (int32_t i = 1; i <= count; ++i) {
      const size_t at = 160 + static_cast<size_t>(kDetailItemSize) * (i - 1);
      currentItem_ = at < record.size() ? record.substr(at, kDetailItemSize) : std::string();
      if (ItemText(currentItem_, 3, 2) == "SN-") {
        DetailEntry entry;
        std::string base = ItemText(previousItem_, 3, 12);
        entry[0] = ItemText(previousItem_, 1, 2);
        entry[1] = AddDash(base, ItemText(previousItem_, 15, 2));
        entry[2] = ItemText(previousItem_, 17, 14);
        entry[3] = ItemText(currentItem_, 5, 12);
        detailReturn_->Add(std::make_shared<DetailEntry>(std::move(entry)));
      }
      previousItem_ = currentItem_;
    }
  }
}

}  // namespace recordengine::records
