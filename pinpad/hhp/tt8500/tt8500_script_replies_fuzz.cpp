// What the TT8500 and TT8501 script servers hand back, and the texts drawn through them: the
// first byte picks the reader, the rest is its input. Each checks a property as well as surviving.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "components/script_server/script_interface_client.h"
#include "pinpad/hhp/tt8500/tt8500_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using namespace pinpad;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: {  // "PIN", "YESNO", "CREDITDEBIT"
      const hhp::PinReply pin = tt8500::PinFromScript(text);
      if (pin.kind == hhp::PinReply::Kind::kPin && pin.entry.pinBlock.size() != 16) std::abort();
      if (pin.kind != hhp::PinReply::Kind::kPin && !pin.entry.pinBlock.empty()) std::abort();
      if (tt8500::YesNoAnswer(text) && text != "Y" && text != "N") std::abort();
      (void)tt8500::IsCreditAnswer(text);
      break;
    }
    case 1:  // "SIGPOINTS": whole UTF-16 code units
      if (scriptiface::SignaturePointBytes(text).size() % 2 != 0) std::abort();
      break;
    case 2:  // a yes/no question: always seven lines of at most 26 characters
      for (const std::string& line : tt8500::YesNoTextLines(text))
        if (hhp::CharacterCount(line) > 26 || line.empty()) std::abort();
      if (tt8500::YesNoTextLines(text).size() != 7) std::abort();
      break;
    case 3: {  // markup on both pads: the TT8501's lines never pass 39 characters
      (void)tt8500::DisplayText8500(text);
      const auto calls = tt8500::DisplayText8501(text);
      if (calls.size() != 17) std::abort();
      for (size_t i = 0; i < 16; ++i)
        if (hhp::CharacterCount(calls[i].text) > 39) std::abort();
      break;
    }
  }
  return 0;
}
