#include "pinpad/core/windows/idle_slide_show.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/settings/device_settings.h"

namespace pinpad {
namespace {

constexpr int32_t kFromSettings = -1;
constexpr int32_t kExcludedType = 1;  // VeriFone PINPad 1000
constexpr int32_t kLastSlide = 50;
constexpr int32_t kStep = 50;  // ms between two looks at the stop flag

void DefaultWait(int32_t ms, const std::atomic<bool>& stop) {
  for (int32_t elapsed = 0; elapsed < ms && !stop; elapsed += kStep)
    std::this_thread::sleep_for(std::chrono::milliseconds(kStep));
}

// What the thread shares with its stopper. Owned jointly, so that a thread left inside a
// device call after its stopper gave up never uses freed state.
struct ShowState {
  std::atomic<bool> running{true};
  std::atomic<bool> stop{false};
  int32_t type = 0;
  int32_t startDelay = 5;
  int32_t pause = 5;
  bool enabled = false;
  int32_t slide = 1;  // the thread's alone
  SlideDevice device;
  SlideShowWait wait;
};

void ThreadProc(std::shared_ptr<ShowState> s) {
  auto isStored = [&](int32_t n) {
    if (s->stop) return false;
    return !s->device.IsStored || s->device.IsStored(n, s->stop);
  };
  s->wait(s->startDelay * 1000, s->stop);
  while (!s->stop) {
    // A failed search waits its pause too: a pad without slides is not asked without end.
    if (CheckNextSlide(s->slide, isStored) && !s->stop) {
      if (s->device.Show) s->device.Show(s->slide, s->stop);
      ++s->slide;
    }
    s->wait(s->pause * 1000, s->stop);
  }
  s->running = false;
}

// The one show of the library, and a thread left running by a stop that hit its bound.
struct Show {
  std::shared_ptr<ShowState> state;
  std::thread thread;
};

struct Leftover {
  std::shared_ptr<ShowState> state;
  std::thread thread;
};

// Everything the show keeps between calls: the registered devices and wait, the show, a
// leftover thread. One object, made when the library registers the show's entries
// (IdleSlideShowEntries) while it loads, so it is freed when the library unloads or the
// program ends, after the library's own end has stopped the show.
struct ShowGlobals {
  std::mutex tableMutex;
  std::map<int32_t, SlideDevice> devices;
  SlideShowWait wait;
  std::mutex showMutex;
  std::unique_ptr<Show> current;
  std::unique_ptr<Leftover> left;

  ShowGlobals() = default;
  ShowGlobals(const ShowGlobals&) = delete;
  ShowGlobals& operator=(const ShowGlobals&) = delete;
  // A thread still running here (a program that ends without stopping its show, or a thread
  // left inside a device call) is told to stop and let go: a joinable thread must not be
  // destroyed, and waiting for it could hang the program's end on the pad. It holds its own
  // share of its state.
  ~ShowGlobals() {
    if (current && current->thread.joinable()) {
      current->state->stop = true;
      current->thread.detach();
    }
    if (left && left->thread.joinable()) {
      left->state->stop = true;
      left->thread.detach();
    }
  }
};

ShowGlobals& Globals() {
  static ShowGlobals globals;
  return globals;
}

std::mutex& TableMutex() { return Globals().tableMutex; }
std::map<int32_t, SlideDevice>& SlideDevices() { return Globals().devices; }
SlideShowWait& WaitHook() { return Globals().wait; }
std::mutex& ShowMutex() { return Globals().showMutex; }
std::unique_ptr<Show>& Current() { return Globals().current; }
std::unique_ptr<Leftover>& Left() { return Globals().left; }

// Waits up to the bound for a thread to clear running, letting the caller's window messages
// run meanwhile; joins it when it did.
bool WaitForThread(ShowState& s, std::thread& t) {
  const auto deadline = std::chrono::steady_clock::now() + kSlideShowStopBound;
  while (s.running && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ProcessPendingMessages();
  }
  if (s.running) return false;
  if (t.joinable()) t.join();
  return true;
}

// A thread left running by an earlier stop: joined when it has ended.
bool LeftoverGone() {
  std::unique_ptr<Leftover>& left = Left();
  if (!left) return true;
  if (left->state->running) return false;
  if (left->thread.joinable()) left->thread.join();
  left.reset();
  return true;
}

void Start(int32_t type, int32_t startDelay, int32_t pause) {
  if (type == kExcludedType) return;
  std::lock_guard lock(ShowMutex());
  if (Current()) return;
  auto s = std::make_shared<ShowState>();
  s->type = type;
  SlideShowSettings settings;
  const bool read = ReadSlideShowSettings(DeviceDisplayName(type), settings);
  if (read) s->enabled = settings.enabled;
  if (startDelay == kFromSettings || pause == kFromSettings) {
    if (read) {
      s->startDelay = settings.startDelay;
      s->pause = settings.pause;
    }
  } else {
    s->startDelay = startDelay;
    s->pause = pause;
  }
  {
    std::lock_guard tableLock(TableMutex());
    auto it = SlideDevices().find(type);
    if (it == SlideDevices().end())
      s->enabled = false;
    else
      s->device = it->second;
    s->wait = WaitHook() ? WaitHook() : SlideShowWait(DefaultWait);
  }
  auto show = std::make_unique<Show>();
  show->state = s;
  // One thread on the pad at a time: while an earlier thread is still leaving, the new show
  // stays without a thread (it reports itself running until stopped, as a disabled one does).
  if (s->enabled && LeftoverGone()) show->thread = std::thread(ThreadProc, s);
  Current() = std::move(show);
}

void Stop(int32_t type, bool returnToLogo) {
  if (type == kExcludedType) return;
  std::unique_ptr<Show> show;
  {
    std::lock_guard lock(ShowMutex());
    show = std::move(Current());
  }
  if (!show) return;
  ShowState& s = *show->state;
  if (show->thread.joinable()) {
    s.stop = true;
    if (!WaitForThread(s, show->thread)) {
      std::lock_guard lock(ShowMutex());
      // The thread stays inside a device call: it ends by itself once the call returns.
      Left() = std::make_unique<Leftover>(Leftover{show->state, std::move(show->thread)});
    }
  }
  if (returnToLogo && s.device.ReturnToLogo) s.device.ReturnToLogo();
}

bool IsRunning() {
  std::lock_guard lock(ShowMutex());
  if (!LeftoverGone()) return true;
  return Current() && Current()->state->running;
}

bool IsShowing() {
  std::lock_guard lock(ShowMutex());
  return Current() && Current()->thread.joinable() && Current()->state->running;
}

}  // namespace

void RegisterSlideDevice(int32_t type, SlideDevice device) {
  std::lock_guard lock(TableMutex());
  if (device.IsStored || device.Show || device.ReturnToLogo)
    SlideDevices()[type] = std::move(device);
  else
    SlideDevices().erase(type);
}

void SetSlideShowWait(SlideShowWait wait) {
  std::lock_guard lock(TableMutex());
  WaitHook() = std::move(wait);
}

SlideDevice DeviceObjectSlideDevice() {
  return {.IsStored = {},
          .Show =
              [](int32_t, const std::atomic<bool>& stop) {
                if (TPINPad* device = Library().CurrentPINPad.get()) (void)device->NextSlide(stop);
              },
          .ReturnToLogo = {}};
}

SlideShowEntries IdleSlideShowEntries() {
  // Made before the entries are registered, so the show's state outlives them and the
  // library's own end (which stops the show through them).
  (void)Globals();
  return {.Start = Start, .Stop = Stop, .IsRunning = IsRunning, .IsShowing = IsShowing};
}

bool CheckNextSlide(int32_t& n, const std::function<bool(int32_t)>& isStored) {
  bool stored = isStored(n);
  int steps = 0;
  while (!stored && steps < kLastSlide + 1) {
    ++n;
    ++steps;
    if (n == kLastSlide) {
      n = 0;
      stored = false;
    } else {
      stored = isStored(n);
    }
  }
  if (steps < kLastSlide) return true;
  n = 0;
  return false;
}

}  // namespace pinpad
