// Fuzz target: the close-batch totals' reply reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/close_batch_fields.h"

// Malformed input is an expected result, so only XmlFormatError is caught and another exception
// ends the run. A new object per input keeps runs independent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  auto object = platform::com::makeObject<paymentcontrol::TCloseBatchFields>();
  try {
    object->Populate(reply);
  } catch (const paymentcontrol::XmlFormatError&) {
  }
  return 0;
}
