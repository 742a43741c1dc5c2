#pragma once
// Texts that hold card data or secrets: their memory is wiped when they are cleared,
// reassigned or destroyed.
#include <string>
#include <string_view>

namespace pinpad {

// Overwrites the whole buffer of the string (its capacity, so bytes left by a shorter value go
// too) and empties it.
void WipeText(std::string& text) noexcept;

class SecureText {
 public:
  SecureText() = default;
  explicit SecureText(std::string_view text) : text_(text) {}
  SecureText(const SecureText& other) : text_(other.text_) {}
  SecureText(SecureText&& other) noexcept : text_(other.text_) { WipeText(other.text_); }
  SecureText& operator=(const SecureText& other) {
    if (this != &other) assign(other.text_);
    return *this;
  }
  SecureText& operator=(SecureText&& other) noexcept {
    if (this != &other) {
      assign(other.text_);
      WipeText(other.text_);
    }
    return *this;
  }
  ~SecureText() { WipeText(text_); }

  // Replaces the text; the old buffer is wiped before it is given back.
  void assign(std::string_view text) {
    std::string fresh(text);
    WipeText(text_);
    text_.swap(fresh);
  }
  void clear() noexcept { WipeText(text_); }

  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  size_t size() const { return text_.size(); }
  bool operator==(std::string_view other) const { return text_ == other; }

 private:
  std::string text_;
};

}  // namespace pinpad
