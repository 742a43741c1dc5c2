#include "components/padcom8800/pad_library.h"

#include <map>
#include <mutex>

#include "platform/errors.h"
#include "platform/ui_services.h"

namespace padcom {

PadLibrary::PadLibrary(int32_t connectionType, const CLSID& ownClass) {
  thread_.run([&] { binder_ = std::make_unique<PadCom8800>(connectionType, ownClass); });
  if (const auto& failure = binder_->Failure()) {
    if (failure->kind == LoadFailure::Kind::NotLoadable) {
      const std::string text = failure->text;
      thread_.run([&] { binder_.reset(); });
      throw platform::Error(0, "PadCom8800", text);
    }
    platform::ui().messageBox(failure->text, "TT8810", platform::kMbOk | platform::kMbIconError);
  }
}

void PadLibrary::KeepLoadedAtUnload() {
  thread_.run([&] {
    if (binder_) binder_->KeepLoaded();
    binder_.reset();
  });
}

PadLibrary::~PadLibrary() {
  thread_.run([&] { binder_.reset(); });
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

std::shared_ptr<PadLibrary> AcquirePadLibrary(int32_t connectionType, const CLSID& ownClass) {
  std::lock_guard lock(HeldMutex());
  if (auto existing = Held()[connectionType].lock()) return existing;
  auto made = std::make_shared<PadLibrary>(connectionType, ownClass);
  Held()[connectionType] = made;
  return made;
}

std::shared_ptr<PadLibrary> HeldPadLibrary(int32_t connectionType) {
  std::lock_guard lock(HeldMutex());
  auto it = Held().find(connectionType);
  return it == Held().end() ? nullptr : it->second.lock();
}

}  // namespace padcom
