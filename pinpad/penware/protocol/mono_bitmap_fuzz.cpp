// 1-bit bitmap files: a file that is taken yields exactly the packed rows of its size, which
// never exceed the file itself.
#include <cstdlib>

#include "pinpad/penware/protocol/mono_bitmap.h"

using namespace penware;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = ParseMonoBitmap({data, size});
  if (!image) return 0;
  if (image->width <= 0 || image->height <= 0 ||
      image->rows.size() != image->rowBytes() * static_cast<size_t>(image->height) ||
      image->rows.size() > size)
    std::abort();
  return 0;
}
