#pragma once
// A byte source over bytes in memory, as the pad would send them, for the tests and fuzz targets
// of the reply readers.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pinpad/penware/protocol/pw_wire.h"

namespace penware {

class ByteFeed {
 public:
  explicit ByteFeed(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  ReadByteFn fn() {
    return [this](uint8_t& b) {
      if (at_ >= bytes_.size()) return false;
      b = bytes_[at_++];
      return true;
    };
  }
  size_t used() const { return at_; }
  size_t left() const { return bytes_.size() - at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace penware
