#include <atomic>

#include "platform/com/object.h"

namespace platform::com {

namespace {
// Internal linkage: every library that links this runtime counts for itself.
std::atomic<long> g_count{0};
}  // namespace

void moduleAddRef() { g_count.fetch_add(1, std::memory_order_relaxed); }
void moduleRelease() { g_count.fetch_sub(1, std::memory_order_acq_rel); }
long moduleCount() { return g_count.load(std::memory_order_acquire); }
HRESULT moduleCanUnloadNow() { return moduleCount() == 0 ? S_OK : S_FALSE; }

}  // namespace platform::com
