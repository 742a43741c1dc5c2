#include "pinpad/core/windows/setup_page.h"

#include <map>

namespace pinpad {
namespace {

// Registered at library load and read by the dialog, both on the host's thread; freed when the
// library is unloaded, so a host that loads it again and again loses nothing.
std::map<int32_t, SetupPage>& Pages() {
  static std::map<int32_t, SetupPage> pages;
  return pages;
}

}  // namespace

void RegisterSetupPage(int32_t type, SetupPage page) {
  if (page.caption.empty())
    Pages().erase(type);
  else
    Pages()[type] = std::move(page);
}

const SetupPage* SetupPageOf(int32_t type) {
  auto it = Pages().find(type);
  return it == Pages().end() ? nullptr : &it->second;
}

}  // namespace pinpad
