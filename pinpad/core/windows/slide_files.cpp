#include "pinpad/core/windows/slide_files.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/settings/device_settings.h"
#include "platform/files.h"

namespace pinpad {
namespace {

std::string SlidePath(int32_t type, int32_t number) {
  return SlideFolder(type) + "\\" + SlideFileName(number);
}

}  // namespace

std::string SlideFolder(int32_t type) {
  return GetDataFolder() + "\\Keystrel\\" + std::string(DeviceDisplayName(type));
}

std::string SlideFileName(int32_t number) { return "Slide" + std::to_string(number) + ".jpg"; }

std::vector<std::string> SlideListEntries(int32_t type) {
  std::vector<std::string> entries;
  const int32_t count = ReadSlideCount(DeviceDisplayName(type));
  for (int32_t j = 1; j <= count; ++j) entries.push_back(SlideFileName(j));
  return entries;
}

SlideFileResult AddSlideFile(int32_t type, std::string_view picture) {
  const int32_t number = static_cast<int32_t>(SlideListEntries(type).size()) + 1;
  if (number > kMaxSlideFiles) return SlideFileResult::CapacityReached;
  platform::createFolder(SlideFolder(type));
  if (!platform::copyFile(picture, SlidePath(type, number), false)) return SlideFileResult::Failed;
  WriteSlideCount(DeviceDisplayName(type), number);
  return SlideFileResult::Done;
}

SlideFileResult DeleteSlideFile(int32_t type, int position) {
  const int32_t count = static_cast<int32_t>(SlideListEntries(type).size());
  if (position < 0 || position >= count) return SlideFileResult::Failed;
  const int32_t k = position + 1;
  bool ok = platform::deleteFile(SlidePath(type, k));
  for (int32_t i = k; ok && i < kMaxSlideFiles && i < count; ++i) {
    if (platform::fileExists(SlidePath(type, i + 1)))
      ok = platform::moveFile(SlidePath(type, i + 1), SlidePath(type, i));
  }
  RebuildSlideFiles(type);
  return ok ? SlideFileResult::Done : SlideFileResult::Failed;
}

int32_t RebuildSlideFiles(int32_t type) {
  int32_t next = 1;
  for (int32_t i = 1; i <= kMaxSlideFiles; ++i) {
    if (!platform::fileExists(SlidePath(type, i))) continue;
    if (i != next && !platform::moveFile(SlidePath(type, i), SlidePath(type, next))) continue;
    ++next;
  }
  // A file left behind by a refused rename keeps its number: count up to the first gap.
  int32_t present = 0;
  while (present < kMaxSlideFiles && platform::fileExists(SlidePath(type, present + 1))) ++present;
  WriteSlideCount(DeviceDisplayName(type), present);
  return present;
}

}  // namespace pinpad
