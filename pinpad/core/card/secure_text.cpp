#include "pinpad/core/card/secure_text.h"

#include <algorithm>
#include <cstdint>
#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pinpad {
namespace {

// Above the longest text a string keeps inside itself.
constexpr size_t kHeapMinimum = 32;

}  // namespace

void WipeText(std::string& text) noexcept {
  // The buffer holds capacity() characters and the terminating zero.
  OPENSSL_cleanse(text.data(), text.capacity());
  text.clear();
}

void ExcludeFromCoreDumps(const void* data, size_t size) noexcept {
  static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size + page - 1) & ~(page - 1);
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTDUMP);
}

void SecureText::assign(std::string_view text) {
  std::string fresh;
  fresh.reserve(std::max(text.size(), kHeapMinimum));
  fresh.assign(text);
  ExcludeFromCoreDumps(fresh.data(), fresh.capacity() + 1);
  WipeText(text_);
  text_.swap(fresh);
  excluded_ = text_.data();
}

std::string* SecureText::Out(size_t room) {
  if (text_.data() != excluded_ || text_.capacity() < room) {
    std::string fresh;
    fresh.reserve(std::max({room, text_.size(), kHeapMinimum}));
    ExcludeFromCoreDumps(fresh.data(), fresh.capacity() + 1);
    fresh.assign(text_);
    WipeText(text_);
    text_.swap(fresh);
    excluded_ = text_.data();
  }
  return &text_;
}

void SecureText::Settle() {
  // A string moved in from elsewhere, or grown beyond its room, has a buffer of its own; one
  // that fell back inside the object holds at most a short text there.
  if (text_.data() != excluded_) assign(std::string_view(text_));
}

}  // namespace pinpad
