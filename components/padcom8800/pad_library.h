#pragma once
// The TT8810 pad library as the system uses it: bound (PadCom8800) on a thread of its own, which
// makes every call into the library and unloads it when the object goes. A library that may be
// used only from the thread that loaded it is never called from another: the window's thread,
// a job and the slide show all hand their calls over.
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "components/padcom8800/padcom8800.h"
#include "platform/owner_thread.h"

namespace padcom {

class PadLibrary {
 public:
  // Binds the library of `connectionType` on the library's thread. A file that is not found, or
  // lacks entry points, is reported in a message box titled "TT8810" (unless `report` is false)
  // and leaves the object not loaded; a file that does not load raises platform::Error
  // ("LoadLibrary error.") and no object is made. The report is made on the calling thread.
  PadLibrary(int32_t connectionType, const CLSID& ownClass, bool report = true);
  // Unloads the library on its thread, after every call handed over has run. Nobody waits for a
  // thread that is still inside a call (Busy), nor when the object goes on that thread: the
  // unload is handed over behind what is there, and the thread ends by itself once it has run.
  ~PadLibrary();
  PadLibrary(const PadLibrary&) = delete;
  PadLibrary& operator=(const PadLibrary&) = delete;

  bool Loaded() const { return binder_ && binder_->Loaded(); }
  // While the host unloads the device library (under the loader's lock): the pad library is
  // left loaded to the process's end, so that the object can go, and its thread end, without
  // unloading anything. A busy thread is not waited for: the library is then kept when the
  // object goes.
  void KeepLoadedAtUnload();
  const std::string& LibraryPath() const { return binder_->LibraryPath(); }
  // True on the library's thread (inside a job).
  bool OnThread() const { return thread_->onThread(); }
  // A call or job handed over by another thread is still running on the library's thread or
  // waiting there: a call made now would wait for it.
  bool Busy() const { return pending_->load() > 0; }

  // Calls one entry point on the library's thread and waits for it; 0 (nothing called) while
  // the library is not loaded.
  template <class Fn, class... A>
  auto Call(Fn Pad8800Table::*entry, A&&... args) {
    using R = std::invoke_result_t<Fn, A...>;
    if (!Loaded()) return R{};
    if (thread_->onThread()) return (binder_->Table().*entry)(std::forward<A>(args)...);
    const Handed handed(pending_);
    return thread_->run([&] { return (binder_->Table().*entry)(std::forward<A>(args)...); });
  }

  // Runs a job on the library's thread: a long exchange whose calls (through Call) then run at
  // once. The caller keeps its messages flowing until the future is ready.
  template <class F>
  auto Start(F job) {
    auto handed = std::make_shared<Handed>(pending_);
    return thread_->start([job = std::move(job), handed]() mutable {
      auto release = std::move(handed);  // no longer pending once the job has returned
      return job();
    });
  }

  // Hands calls to the library's thread without waiting for them: they run after the call
  // under way and those handed over before. Nothing while the library is not loaded.
  void Post(std::function<void(const Pad8800Table&)> calls);
  // Runs the calls on the library's thread and waits for them; while the library is busy they
  // are handed over (Post) instead.
  void RunOrPost(std::function<void(const Pad8800Table&)> calls);
  // The library counts as busy until the token goes: a job that makes its calls one by one from
  // another thread holds one for its whole run, so that nobody starts between its calls.
  std::shared_ptr<void> Hold() { return std::make_shared<Handed>(pending_); }

 private:
  // Counts a call or job from its handing over until it has returned.
  class Handed {
   public:
    explicit Handed(std::shared_ptr<std::atomic<int>> pending) : pending_(std::move(pending)) {
      pending_->fetch_add(1);
    }
    ~Handed() { pending_->fetch_sub(1); }
    Handed(const Handed&) = delete;
    Handed& operator=(const Handed&) = delete;

   private:
    std::shared_ptr<std::atomic<int>> pending_;
  };

  std::unique_ptr<platform::OwnerThread> thread_ = std::make_unique<platform::OwnerThread>();
  std::unique_ptr<PadCom8800> binder_;
  std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> keepLoaded_ = std::make_shared<std::atomic<bool>>(false);
};

// The process's one bound library of that connection type while anyone holds it: a new one
// when none is held. The library thereby stays on one thread for everyone who uses it.
// A library bound now is reported as the constructor says when `report`.
std::shared_ptr<PadLibrary> AcquirePadLibrary(int32_t connectionType, const CLSID& ownClass,
                                              bool report = true);
// The library someone holds, without binding one: nothing when nobody holds it. For callers that
// must not load it themselves (the slide show's thread, which shows no message box).
std::shared_ptr<PadLibrary> HeldPadLibrary(int32_t connectionType);

}  // namespace padcom
