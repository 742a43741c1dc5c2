// Fuzz target: the results object's reply reader (with its receipt).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/results_fields.h"

// Feeds arbitrary bytes as a reply into a fresh results object, then asks for its log text;
// XmlFormatError counts as a normal rejection, and other exceptions escape to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  auto object = platform::com::makeObject<paymentcontrol::TResultsFields>();
  try {
    object->Populate(reply);
    std::string log;
    object->get_LogString(&log);
  } catch (const paymentcontrol::XmlFormatError&) {
  }
  return 0;
}
