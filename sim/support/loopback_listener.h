#pragma once
// The listening side that the loopback server simulators share: a TCP socket on 127.0.0.1 and a
// wake pipe that ends the accept loop when the simulator stops.
#include <cstdint>

namespace sim {

struct LoopbackListener {
  int listenFd = -1;
  int wakeFds[2] = {-1, -1};  // [0] is polled beside the socket; a byte on [1] wakes it
  uint16_t port = 0;
};

// Listens on 127.0.0.1:`port` (0: any free port). Throws std::runtime_error saying why not.
LoopbackListener OpenLoopbackListener(uint16_t port = 0);
// Wakes every waiter on the pipe: AcceptOrWake answers -1 from then on.
void WakeLoopbackListener(const LoopbackListener& listener);
void CloseLoopbackListener(LoopbackListener& listener);
// The next accepted connection (close-on-exec), or -1 once the listener was woken.
int AcceptOrWake(const LoopbackListener& listener);

}  // namespace sim
