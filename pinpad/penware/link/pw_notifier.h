#pragma once
// How the PenWare reader thread tells a window that the pad has sent something, without knowing
// any window: it hands a notice to a notifier that the window side installs. The notifier only
// posts (queues the notice for the window's own thread) and returns at once; it never calls into
// the window and never waits for it.
#include <cstdint>
#include <memory>

namespace penware {

// The window handle (0 = none), message number and parameters given to PwSetNotify or
// PwStartPenInput.
struct PwNotice {
  uint32_t window = 0;
  uint32_t message = 0;
  uint32_t wParam = 0;
  uint32_t lParam = 0;
  bool operator==(const PwNotice&) const = default;
};

class PwNotifier {
 public:
  virtual ~PwNotifier() = default;
  // Runs on the reader thread. Queues the notice for the window named in it and returns.
  virtual void Post(const PwNotice& notice) noexcept = 0;
};

// Installs the notifier for the whole library (none at first; nullptr removes it). Without one,
// or with window 0, the reader thread still arms and disarms but posts nothing.
void PwSetNotifier(std::shared_ptr<PwNotifier> notifier);

}  // namespace penware
