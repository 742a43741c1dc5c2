/*
 * Keeps one map of set-up tables by family name. Registering replaces a family's table, and
 * looking up an unknown name gives a shared empty table instead of failing.
 */
#include "pinpad/core/drivers/setup_entries.h"

#include <map>

namespace pinpad {
namespace {

std::map<std::string, SetupEntries, std::less<>>& Tables() {
  // Built on first use, so registration does not depend on the initialisation order of other
  // files.
  static std::map<std::string, SetupEntries, std::less<>> tables;
  return tables;
}

}  // namespace

void RegisterSetupEntries(std::string_view family, SetupEntries entries) {
  Tables()[std::string(family)] = std::move(entries);
}

const SetupEntries& SetupEntriesOf(std::string_view family) {
  static const SetupEntries kNone;
  auto& tables = Tables();
  auto it = tables.find(family);
  return it == tables.end() ? kNone : it->second;
}

}  // namespace pinpad
