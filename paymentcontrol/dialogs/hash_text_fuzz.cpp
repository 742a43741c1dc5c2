// The downloaded hash file's first line against a digest: any bytes, never a crash or a match
// that the letters do not make.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "paymentcontrol/dialogs/download_updater2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const std::string digest = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
  if (paymentcontrol::DigestMatchesHashText(digest, text)) {
    // A match means the first line is the digest in some letter case.
    if (size < digest.size()) std::abort();
    for (size_t i = 0; i < digest.size(); ++i)
      if (std::tolower(data[i]) != digest[i]) std::abort();
    if (size > digest.size() && data[digest.size()] != '\r' && data[digest.size()] != '\n')
      std::abort();
  }
  paymentcontrol::DigestMatchesHashText("", text);
  return 0;
}
