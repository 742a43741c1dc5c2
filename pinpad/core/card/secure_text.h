#pragma once
// Texts that hold card data or secrets: their memory is wiped when they are cleared,
// reassigned or destroyed.
#include <string>
#include <string_view>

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
  SecureText() = default;
  explicit SecureText(std::string_view text) { assign(text); }
  SecureText(const SecureText& other) { assign(other.text_); }
  SecureText(SecureText&& other) noexcept { text_.swap(other.text_); }
  SecureText& operator=(const SecureText& other) {
    if (this != &other) assign(other.text_);
    return *this;
  }
  SecureText& operator=(SecureText&& other) noexcept {
    if (this != &other) {
      WipeText(text_);
      text_.swap(other.text_);
    }
    return *this;
  }
  ~SecureText() { WipeText(text_); }

  // Replaces the text; the old buffer is wiped before it is given back.
  void assign(std::string_view text);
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
