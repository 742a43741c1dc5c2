#include "pinpad/core/card/secure_text.h"

#include <openssl/crypto.h>

namespace pinpad {

void WipeText(std::string& text) noexcept {
  // The buffer holds capacity() characters and the terminating zero.
  OPENSSL_cleanse(text.data(), text.capacity());
  text.clear();
}

}  // namespace pinpad
