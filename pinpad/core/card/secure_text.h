#pragma once
// Texts that hold card data or secrets: kept on pages left out of core dumps, and their memory
// wiped when they are cleared, reassigned or destroyed.
#include <string>
#include <string_view>
#include <utility>

#include "pinpad/core/card/excluded_memory.h"

namespace pinpad {

// Overwrites the whole buffer of the string (its capacity, so bytes left by a shorter value go
// too) and empties it.
void WipeText(std::string& text) noexcept;
void WipeText(ExcludedString& text) noexcept;
// Appends to a string that may hold card data. Where the string must grow, its text moves to a
// larger buffer first and the old one is wiped, so growing leaves no copy in freed memory.
void AppendWiping(std::string& text, std::string_view more);

// The text is always kept in a buffer of its own (never inside the object, where a short string
// would otherwise sit) on the excluded pages of excluded_memory.h; moving hands the buffer over.
class SecureText {
 public:
  // The room Out() gives by default: a whole swipe's track data.
  static constexpr size_t kOutRoom = 1000;

  SecureText() = default;
  explicit SecureText(std::string_view text) { assign(text); }
  SecureText(const SecureText& other) { assign(other.view()); }
  SecureText(SecureText&& other) noexcept {
    other.Settle();
    text_.swap(other.text_);
  }
  SecureText& operator=(const SecureText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  SecureText& operator=(SecureText&& other) noexcept {
    if (this != &other) {
      other.Settle();
      clear();
      text_.swap(other.text_);
    }
    return *this;
  }
  SecureText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  ~SecureText() { clear(); }

  // Replaces the text; the old buffer is wiped before it is given back.
  void assign(std::string_view text);
  void clear() noexcept;

  // For a writer that fills a std::string (a device call's output, an in/out text): a string of
  // the ordinary heap holding the text, with room for `room` characters. Settle() afterwards
  // takes the value the writer left onto excluded pages and wipes the writer's string. Until
  // then view() gives the writer's string.
  std::string* Out(size_t room = kOutRoom);
  void Settle() noexcept;

  // For a writer that fills the text in place: the text's own buffer on the excluded pages,
  // emptied, with room for `room` characters. No copy is ever made outside those pages (growing
  // beyond the room moves the text within them, and the old block is wiped).
  ExcludedString& Edit(size_t room);

  // The settled text.
  const ExcludedString& str() const { return text_; }
  std::string_view view() const {
    return writing_ ? std::string_view(scratch_) : std::string_view(text_.data(), text_.size());
  }
  bool empty() const { return view().empty(); }
  size_t size() const { return view().size(); }
  bool operator==(std::string_view other) const { return view() == other; }
  bool operator==(const SecureText& other) const { return view() == other.view(); }

 private:
  ExcludedString text_;
  std::string scratch_;  // the writer's string between Out() and Settle()
  bool writing_ = false;
};

// A plain copy of a secret, for a call that takes a std::string; wiped when it goes.
class PlainCopy {
 public:
  explicit PlainCopy(std::string_view text) : text_(text) {}
  explicit PlainCopy(const SecureText& text) : text_(text.view()) {}
  ~PlainCopy() { WipeText(text_); }
  PlainCopy(const PlainCopy&) = delete;
  PlainCopy& operator=(const PlainCopy&) = delete;
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

}  // namespace pinpad
