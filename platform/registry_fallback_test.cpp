// Temporary: stands in for the registry reader until platform/registry.cpp is on this branch.
// The real definition replaces this weak one as soon as it is linked. Remove with the merge.
#include "platform/registry.h"

namespace platform {
__attribute__((weak)) std::optional<std::string> regReadString(HKEY, std::string_view,
                                                               std::string_view) {
  return std::nullopt;
}
}  // namespace platform
