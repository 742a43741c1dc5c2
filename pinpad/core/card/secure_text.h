#pragma once
// Texts that hold card data or secrets: their memory is wiped when they are cleared,
// reassigned or destroyed.
#include <string>
#include <string_view>
#include <utility>

namespace pinpad {

// Overwrites the whole buffer of the string (its capacity, so bytes left by a shorter value go
// too) and empties it.
void WipeText(std::string& text) noexcept;

// Leaves the memory pages under [data, data + size) out of core dumps (MADV_DONTDUMP).
void ExcludeFromCoreDumps(const void* data, size_t size) noexcept;

// The text is always kept in a heap buffer of its own (never inside the object, where a short
// string would otherwise sit), on pages left out of core dumps; moving hands the buffer over.
class SecureText {
 public:
  // The room Out() gives by default: a whole swipe's track data.
  static constexpr size_t kOutRoom = 1000;

  SecureText() = default;
  explicit SecureText(std::string_view text) { assign(text); }
  SecureText(const SecureText& other) { assign(other.text_); }
  SecureText(SecureText&& other) noexcept {
    text_.swap(other.text_);
    std::swap(excluded_, other.excluded_);
  }
  SecureText& operator=(const SecureText& other) {
    if (this != &other) assign(other.text_);
    return *this;
  }
  SecureText& operator=(SecureText&& other) noexcept {
    if (this != &other) {
      WipeText(text_);
      text_.swap(other.text_);
      std::swap(excluded_, other.excluded_);
    }
    return *this;
  }
  SecureText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  ~SecureText() { WipeText(text_); }

  // Replaces the text; the old buffer is wiped before it is given back.
  void assign(std::string_view text);
  void clear() noexcept { WipeText(text_); }

  // For a writer that fills a std::string (a device call's output, an in/out text): the text's
  // own string, on excluded pages with room for `room` characters, so a writer that copies its
  // value in writes it there. Settle() afterwards moves a value the writer left in a buffer of
  // its own (a longer text, a moved-in string) onto excluded pages and wipes that buffer.
  std::string* Out(size_t room = kOutRoom);
  void Settle();

  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  size_t size() const { return text_.size(); }
  bool operator==(std::string_view other) const { return text_ == other; }
  bool operator==(const SecureText& other) const { return text_ == other.text_; }

 private:
  std::string text_;
  const char* excluded_ = nullptr;  // the buffer last put on excluded pages
};

}  // namespace pinpad
