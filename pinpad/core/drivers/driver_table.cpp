/*
 * Maps a device type to its driver family and holds one table of driver entries per family. A
 * caller resolves the type with DriverFamilyOf, then reads that family's table, whose entries are
 * empty until RegisterDriverEntries replaces it.
 */
#include "pinpad/core/drivers/driver_table.h"

#include <array>

#include "pinpad/core/base/device_types.h"

namespace pinpad {
namespace {

// The array size is taken from OPOS, so it must stay the highest enumerator value.
constexpr size_t kFamilies = static_cast<size_t>(DriverFamily::OPOS) + 1;

// Built on first use, so a registration made during static initialisation already finds a
// constructed array.
std::array<DriverEntries, kFamilies>& Tables() {
  static std::array<DriverEntries, kFamilies> tables;
  return tables;
}

}  // namespace

// On false `*family` is left unwritten.
bool DriverFamilyOf(int32_t type, DriverFamily* family) {
  DriverFamily f;
  if (IsStatusWindowType(type)) {
    f = DriverFamily::Generic;
  } else {
    switch (type) {
      case kWelchAllynHHP3100:
        f = DriverFamily::HHP3100;
        break;
      case kWelchAllynHHP1500:
        f = DriverFamily::HHP1500;
        break;
      case kHHPTT8810:
        f = DriverFamily::HHP8810;
        break;
      case kVeriFoneSC5000:
        f = DriverFamily::SC5000;
        break;
      case kHHPTT8500:
        f = DriverFamily::HHP8500;
        break;
      case kHHPTT8501:
        f = DriverFamily::HHP8501;
        break;
      case kIngenico6780:
      case kIngenico6550:
      case kIngenico3070:
        f = DriverFamily::OPOS;
        break;
      default:
        return false;
    }
  }
  if (family) *family = f;
  return true;
}

void RegisterDriverEntries(DriverFamily family, DriverEntries entries) {
  Tables()[static_cast<size_t>(family)] = std::move(entries);
}

const DriverEntries& DriverEntriesOf(DriverFamily family) { return Tables()[static_cast<size_t>(family)]; }

}  // namespace pinpad
