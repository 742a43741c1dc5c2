// Fuzz target: an image file searched for its version record (FindVersionData), the record found
// decoded, and its values queried as VerQueryValueA does. A decoded record's encoding must decode
// back to the same record (a found block may carry bytes the record does not keep), and every
// value found must lie inside the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string image(reinterpret_cast<const char*>(data), size);
  platform::ImageReader read = [&](uint64_t offset, std::size_t length, char* out) {
    if (offset > image.size() || length > image.size() - offset) return false;
    std::memcpy(out, image.data() + offset, length);
    return true;
  };
  std::string block;
  if (platform::FindVersionData(read, image.size(), block) != platform::VersionLookup::Found)
    block = image;  // the input as a record by itself
  auto record = platform::DecodeVersionRecord(block);
  if (!record) return 0;
  const std::string canonical = platform::EncodeVersionRecord(*record);
  auto again = platform::DecodeVersionRecord(canonical);
  if (!again || platform::EncodeVersionRecord(*again) != canonical) std::abort();
  const char* queries[] = {"\\", "\\VarFileInfo\\Translation",
                           "\\StringFileInfo\\040904e4\\FileVersion",
                           "\\StringFileInfo\\040904e4\\CompanyName", "\\StringFileInfo\\"};
  for (const char* q : queries) {
    void* value = nullptr;
    uint32_t length = 0;
    if (!VerQueryValueA(block.data(), q, &value, &length)) continue;
    const char* p = static_cast<const char*>(value);
    if (p < block.data() || p + length > block.data() + block.size()) std::abort();
  }
  return 0;
}
