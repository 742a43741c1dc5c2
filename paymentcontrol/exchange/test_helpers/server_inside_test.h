#pragma once
// For the tests that run the payment server simulator inside the test process, where no server
// program can be started: while this object lives, every proxy takes the local server as
// started.
#include "paymentcontrol/exchange/proxy.h"

namespace paymentcontrol::testing_exchange {

class ServerInsideTest {
 public:
  ServerInsideTest() {
    SetLocalServerStart([](TProxy&) { return true; });
  }
  ~ServerInsideTest() { SetLocalServerStart({}); }
  ServerInsideTest(const ServerInsideTest&) = delete;
  ServerInsideTest& operator=(const ServerInsideTest&) = delete;
};

}  // namespace paymentcontrol::testing_exchange
