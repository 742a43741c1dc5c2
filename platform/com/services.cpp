/*
 * Decides whose services this copy of the runtime uses: its own until KelComAttach accepts another
 * set, then the attached one. Only the pointer is stored, so the attached structure must stay
 * alive as long as this copy may call through it.
 */
#include "platform/com/services.h"

#include <atomic>

namespace platform::com::detail {

namespace {
std::atomic<const ProcessServices*> g_attached{nullptr};
}

const ProcessServices& localServices() {
  static const ProcessServices services{kServicesVersion,
                                        &localSetErrorInfo,
                                        &localTakeErrorInfo,
                                        &localGetClassObject,
                                        &localFreeUnusedLibraries,
                                        &localGetLockedClassFactory,
                                        &platform::detail::processWindowTable()};
  return services;
}

const ProcessServices& processServices() {
  // Pairs with the release store in KelComAttach, so a thread that sees the pointer also sees the
  // structure filled in.
  const ProcessServices* s = g_attached.load(std::memory_order_acquire);
  return s ? *s : localServices();
}

}  // namespace platform::com::detail

extern "C" void KelComAttach(const platform::com::detail::ProcessServices* services) {
  using namespace platform::com::detail;
  // Attaching to our own services would make every call loop back here.
  if (!services || services->version != kServicesVersion || services == &localServices()) return;
  g_attached.store(services, std::memory_order_release);
  platform::detail::attachWindowTable(services->windows);
}
