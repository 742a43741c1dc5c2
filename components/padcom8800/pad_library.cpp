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

PadLibrary::~PadLibrary() {
  thread_.run([&] { binder_.reset(); });
}

std::shared_ptr<PadLibrary> AcquirePadLibrary(int32_t connectionType, const CLSID& ownClass) {
  static std::mutex mutex;
  static std::map<int32_t, std::weak_ptr<PadLibrary>> held;
  std::lock_guard lock(mutex);
  if (auto existing = held[connectionType].lock()) return existing;
  auto made = std::make_shared<PadLibrary>(connectionType, ownClass);
  held[connectionType] = made;
  return made;
}

}  // namespace padcom
