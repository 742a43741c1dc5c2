/*
 * Keeps every use of the binder, from loading to unloading, on one owner thread, and shares one
 * PadLibrary per connection type through a map of weak pointers. Callers either wait for the
 * thread or queue behind it, and pending_ tells them which it would be.
 */
#include "components/padcom8800/pad_library.h"

#include <map>
#include <mutex>
#include <thread>

#include "platform/errors.h"
#include "platform/shared_library.h"
#include "platform/ui_services.h"

namespace padcom {

PadLibrary::PadLibrary(int32_t connectionType, const CLSID& ownClass, bool report) {
  thread_->run([&] { binder_ = std::make_unique<PadCom8800>(connectionType, ownClass); });
  if (const auto& failure = binder_->Failure()) {
    if (failure->kind == LoadFailure::Kind::NotLoadable) {
      const std::string text = failure->text;
      // A constructor that throws runs no destructor, so the binder is released here, on its own
      // thread.
      thread_->run([&] { binder_.reset(); });
      throw platform::Error(0, "PadCom8800", text);
    }
    if (report)
      platform::ui().messageBox(failure->text, "TT8810", platform::kMbOk | platform::kMbIconError);
  }
}

void PadLibrary::KeepLoadedAtUnload() {
  // Set before the Busy test, so an unload already queued still sees it when it runs.
  keepLoaded_->store(true);
  if (Busy()) return;
  thread_->run([&] {
    if (binder_) binder_->KeepLoaded();
    binder_.reset();
  });
}

void PadLibrary::Post(std::function<void(const Pad8800Table&)> calls) {
  if (!Loaded()) return;
  PadCom8800* binder = binder_.get();  // unloaded only by a job handed over after this one
  Start([binder, calls = std::move(calls)] { calls(binder->Table()); });
}

void PadLibrary::RunOrPost(std::function<void(const Pad8800Table&)> calls) {
  if (!Loaded()) return;
  // A job begun with Start counts itself, so calls made from inside it are queued behind it.
  if (Busy()) return Post(std::move(calls));
  if (thread_->onThread()) return calls(binder_->Table());
  const Handed handed(pending_);
  thread_->run([&] { calls(binder_->Table()); });
}

PadLibrary::~PadLibrary() {
  // Shared so that the unload job can be copied.
  std::shared_ptr<PadCom8800> binder(std::move(binder_));
  auto unload = [binder = std::move(binder), keep = keepLoaded_]() mutable {
    if (binder && keep->load()) binder->KeepLoaded();
    binder.reset();
  };
  if (!thread_->onThread() && !Busy()) {
    thread_->run(std::move(unload));
    return;  // the thread ends, and is joined, with the object
  }
  // The code stays while the thread may still come back into it.
  platform::keepOwnCodeLoaded();
  thread_->start(std::move(unload));
  // The library's thread cannot join itself and a busy one would block, so a helper thread does
  // the joining.
  std::thread([thread = std::move(thread_)]() mutable { thread.reset(); }).detach();
}

namespace {

std::mutex& HeldMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<int32_t, std::weak_ptr<PadLibrary>>& Held() {
  static std::map<int32_t, std::weak_ptr<PadLibrary>> held;
  return held;
}

}  // namespace

std::shared_ptr<PadLibrary> AcquirePadLibrary(int32_t connectionType, const CLSID& ownClass,
                                              bool report) {
  // Held while binding, message box included, so two callers never bind the same library twice.
  std::lock_guard lock(HeldMutex());
  // A held library that failed to bind is returned too, without another attempt.
  if (auto existing = Held()[connectionType].lock()) return existing;
  auto made = std::make_shared<PadLibrary>(connectionType, ownClass, report);
  Held()[connectionType] = made;
  return made;
}

std::shared_ptr<PadLibrary> HeldPadLibrary(int32_t connectionType) {
  std::lock_guard lock(HeldMutex());
  // Uses find, as operator[] would add an entry.
  auto it = Held().find(connectionType);
  return it == Held().end() ? nullptr : it->second.lock();
}

}  // namespace padcom
