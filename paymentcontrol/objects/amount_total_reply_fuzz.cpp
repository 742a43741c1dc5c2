// Fuzz target: the transaction fields' AmountTotal reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/trans_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  auto object = platform::com::makeObject<paymentcontrol::TTransFields>();
  try {
    // Refusing the bytes with XmlFormatError is a normal outcome; an exception of another type
    // leaves the function and counts as a finding.
    object->setAmountTotal(reply);
  } catch (const paymentcontrol::XmlFormatError&) {
  }
  return 0;
}
