// Fuzz target of the record classes: the input as a customer, invoice header, detail line,
// parts and product-line record (unpacked, then packed back into a copy, which keeps its
// length), and as the INVOL pages of an invoice walked by the detail reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/settings.h"
#include "platform/registry.h"
#include "recordengine/engine_module.h"
#include "recordengine/engine_startup.h"
#include "recordengine/records/cls_customers.h"
#include "recordengine/records/cls_inv_detail.h"
#include "recordengine/records/cls_invoice_history.h"
#include "recordengine/records/cls_invoice_history_detail.h"
#include "recordengine/records/cls_lines.h"
#include "recordengine/records/cls_parts.h"
#include "recordengine/records/records_test_support.h"
#include "testing/temp_prefix.h"

namespace {

using namespace recordengine;
using namespace recordengine::records;

template <class C>
void RoundTrip(C& object, const std::string& record) {
  object.Unpack(record);
  std::string copy = record;
  object.Pack(copy);
  if (copy.size() != record.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::TempPrefix prefix;
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The input's 512-byte pieces are the INVOL records; the walk starts at the last one.
  testsupport::RecordsDataSet r;
  for (size_t at = 0; at < input.size() && r.invol.size() < 8; at += 512)
    r.invol.push_back(input.substr(at, 512));
  if (r.invol.empty()) r.invol.push_back(std::string(512, '\0'));
  r.partl = {input.substr(0, 150)};
  r.epartl = {input.size() > 150 ? input.substr(150, 150) : std::string()};
  r.linel = r.partl;
  r.elinel = r.epartl;
  r.linelLength = 150;

  ResetModule();
  platform::regWriteString(HKEY_LOCAL_MACHINE,
                           "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                           "ComputerName", "WS01");
  fixtures::WriteDataSet(testsupport::MakeDataSet(r));
  prefix.writeFile(common::SettingsFilePath(), "[Zennel]\r\nServer=DATASRV\r\nDirectory=2\r\n");
  StartEngine();

  clsCustomers customer;
  RoundTrip(customer, input);
  clsInvoiceHistory header;
  RoundTrip(header, input);
  clsInvoiceHistoryDetail detail;
  RoundTrip(detail, input);
  try {
    clsParts parts;
    RoundTrip(parts, input);
    parts.Read(1, -1);
    clsLines lines;
    RoundTrip(lines, input);
    lines.Read(1, -1);
  } catch (const platform::Error&) {
  }

  clsInvDetail reader;
  reader.setInvoiceRec(static_cast<int32_t>(r.invol.size()));
  reader.GetDetail();
  reader.GetDetail();
  ResetModule();
  return 0;
}
