#include "pinpad/core/drivers/driver_table.h"

#include <map>

#include "pinpad/core/base/device_type_table.h"

namespace pinpad {
namespace {

// Registered at library load, before any export runs; a table keeps its place when replaced.
std::map<std::string, DriverEntries, std::less<>>& Tables() {
  static std::map<std::string, DriverEntries, std::less<>> tables;
  return tables;
}

}  // namespace

void RegisterDriverEntries(std::string_view name, DriverEntries entries) {
  auto& tables = Tables();
  auto it = tables.find(name);
  if (it == tables.end())
    tables.emplace(std::string(name), std::move(entries));
  else
    it->second = std::move(entries);
}

const DriverEntries& DriverEntriesOf(std::string_view name) {
  static const DriverEntries kNone;
  auto& tables = Tables();
  auto it = tables.find(name);
  return it == tables.end() ? kNone : it->second;
}

const DriverEntries* DriverEntriesFor(int32_t type) {
  const DeviceTypeRow* row = DeviceTypeRowOf(type);
  if (!row || row->drivers.empty()) return nullptr;
  return &DriverEntriesOf(row->drivers);
}

}  // namespace pinpad
