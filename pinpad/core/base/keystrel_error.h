#pragma once
// The device library's general exception: registry failures, conversion errors, refused
// settings files. The exports turn it into their failure result.
#include <stdexcept>
#include <string>

namespace pinpad {

class KeystrelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pinpad
