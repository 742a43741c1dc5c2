#include "pinpad/core/card/secure_text.h"

#include <algorithm>
#include <openssl/crypto.h>

namespace pinpad {
namespace {

// Above the longest text a string keeps inside itself, so that the text is never inside the
// object.
constexpr size_t kOwnBuffer = 32;

}  // namespace

void WipeText(std::string& text) noexcept {
  // The buffer holds capacity() characters and the terminating zero.
  OPENSSL_cleanse(text.data(), text.capacity());
  text.clear();
}

void WipeText(ExcludedString& text) noexcept {
  OPENSSL_cleanse(text.data(), text.capacity());
  text.clear();
}

void AppendWiping(std::string& text, std::string_view more) {
  const size_t need = text.size() + more.size();
  if (need > text.capacity()) {
    std::string larger;
    larger.reserve(std::max({need, 2 * text.capacity(), kOwnBuffer}));
    larger.assign(text);
    WipeText(text);
    text.swap(larger);
  }
  text.append(more);
}

void SecureText::assign(std::string_view text) {
  ExcludedString fresh;
  fresh.reserve(std::max(text.size(), kOwnBuffer));
  fresh.assign(text);
  WipeText(text_);
  text_.swap(fresh);  // the old buffer is wiped again as it is given back
  WipeText(scratch_);
  writing_ = false;
}

void SecureText::clear() noexcept {
  WipeText(text_);
  WipeText(scratch_);
  writing_ = false;
}

ExcludedString& SecureText::Edit(size_t room) {
  clear();
  text_.reserve(std::max(room, kOwnBuffer));
  return text_;
}

std::string* SecureText::Out(size_t room) {
  if (!writing_) {
    WipeText(scratch_);
    scratch_.reserve(std::max(room, text_.size()));
    scratch_.assign(text_.data(), text_.size());
    writing_ = true;
  }
  return &scratch_;
}

void SecureText::Settle() noexcept {
  if (!writing_) return;
  try {
    assign(scratch_);
  } catch (...) {
    clear();  // no room for the value: nothing rather than a value outside excluded pages
  }
  WipeText(scratch_);
  writing_ = false;
}

}  // namespace pinpad
