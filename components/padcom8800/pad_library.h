#pragma once
// The TT8810 pad library as the system uses it: bound (PadCom8800) on a thread of its own, which
// makes every call into the library and unloads it when the object goes. A library that may be
// used only from the thread that loaded it is never called from another: the window's thread,
// a job and the slide show all hand their calls over.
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
  // lacks entry points, is reported in a message box titled "TT8810" and leaves the object not
  // loaded; a file that does not load raises platform::Error ("LoadLibrary error.") and no object
  // is made. Both reports are made on the calling thread.
  PadLibrary(int32_t connectionType, const CLSID& ownClass);
  // Unloads the library on its thread, after every call handed over has run.
  ~PadLibrary();
  PadLibrary(const PadLibrary&) = delete;
  PadLibrary& operator=(const PadLibrary&) = delete;

  bool Loaded() const { return binder_ && binder_->Loaded(); }
  // While the host unloads the device library (under the loader's lock): the pad library is
  // left loaded to the process's end, so that the object can go, and its thread end, without
  // unloading anything.
  void KeepLoadedAtUnload();
  const std::string& LibraryPath() const { return binder_->LibraryPath(); }
  // True on the library's thread (inside a job).
  bool OnThread() const { return thread_.onThread(); }

  // Calls one entry point on the library's thread and waits for it; 0 (nothing called) while
  // the library is not loaded.
  template <class Fn, class... A>
  auto Call(Fn Pad8800Table::*entry, A&&... args) {
    using R = std::invoke_result_t<Fn, A...>;
    if (!Loaded()) return R{};
    return thread_.run([&] { return (binder_->Table().*entry)(std::forward<A>(args)...); });
  }

  // Runs a job on the library's thread: a long exchange whose calls (through Call) then run at
  // once. The caller keeps its messages flowing until the future is ready.
  template <class F>
  auto Start(F job) {
    return thread_.start(std::move(job));
  }

 private:
  mutable platform::OwnerThread thread_;
  std::unique_ptr<PadCom8800> binder_;
};

// The process's one bound library of that connection type while anyone holds it: a new one
// when none is held. The library thereby stays on one thread for everyone who uses it.
std::shared_ptr<PadLibrary> AcquirePadLibrary(int32_t connectionType, const CLSID& ownClass);
// The library someone holds, without binding one: nothing when nobody holds it. For callers that
// must not load it themselves (the slide show's thread, which shows no message box).
std::shared_ptr<PadLibrary> HeldPadLibrary(int32_t connectionType);

}  // namespace padcom
