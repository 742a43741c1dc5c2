// Fuzz target: the report object's reply reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/reports_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  // A new object without a link serves each input, so no state carries over between runs.
  auto object = platform::com::makeObject<paymentcontrol::TReportsFields>();
  try {
    // Malformed XML is an expected outcome; another exception escapes and ends the run as a
    // finding.
    object->Populate(reply);
  } catch (const paymentcontrol::XmlFormatError&) {
  }
  return 0;
}
