#pragma once
// What a test takes for itself from the machine, so that any number of test runs can share one:
// a login session number no other test and no running process uses, and a loopback port the
// kernel chose and nobody else can get while the test holds it.
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

namespace testing_support {

// A login session number (100 to 9999) of this object's own for its life. A name in the
// kernel's abstract socket space marks it taken machine-wide and is freed when the object goes
// or its process dies; a number whose session some running process of this user still has (a
// program left behind by an earlier run) is passed over. Sets no environment: the test puts
// the number where it needs it (XDG_SESSION_ID).
class OwnLoginSession {
 public:
  OwnLoginSession();  // throws std::runtime_error when every number is taken
  OwnLoginSession(const OwnLoginSession&) = delete;
  OwnLoginSession& operator=(const OwnLoginSession&) = delete;

  int number() const { return number_; }
  std::string text() const { return std::to_string(number_); }

 private:
  int number_ = 0;
  platform::UniqueFd mark_;
};

// A 127.0.0.1 port the kernel chose, bound (never listening) for the object's life: the kernel
// hands it to nobody else meanwhile, and a listener that binds it with SO_REUSEADDR (the payment
// server simulator's) still can. The port stays this test's from the moment it is chosen until
// the program it is for listens on it.
class HeldLoopbackPort {
 public:
  HeldLoopbackPort();  // throws std::runtime_error when no port could be had
  HeldLoopbackPort(const HeldLoopbackPort&) = delete;
  HeldLoopbackPort& operator=(const HeldLoopbackPort&) = delete;

  uint16_t port() const { return port_; }

 private:
  uint16_t port_ = 0;
  platform::UniqueFd fd_;
};

}  // namespace testing_support
