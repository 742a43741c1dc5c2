#pragma once
// A TCP server on 127.0.0.1 for the socket simulators: each accepted connection is served on a
// thread of its own, and stopping wakes every read and wait of those threads before it joins
// them, so a simulator never outlives its test on a silent or stalled client.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/support/loopback_listener.h"

namespace sim {

class LoopbackServer {
 public:
  // Serves one connection; the server closes the socket when it returns.
  using Handler = std::function<void(int fd)>;

  // Listens on 127.0.0.1:`port` (0: any free port); accepts nothing before start. Throws
  // std::runtime_error when it cannot listen.
  explicit LoopbackServer(uint16_t port = 0);
  ~LoopbackServer();  // stops
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void start(Handler handler);
  // Accepts no more, wakes every connection's reads and waits, and joins their threads. The
  // owner calls it before the state its handler uses goes away.
  void stop();

  uint16_t port() const { return listener_.port; }
  // Connections accepted so far (a client that sends nothing still counts).
  std::size_t connections() const;

  // For handlers. Waits `ms`; false when the server stops first.
  bool sleepUnlessStopping(uint32_t ms);
  void waitUntilStopping();
  // Waits for bytes on `fd` and reads up to `size` of them into `buf`; 0 once the peer closed,
  // the read failed or the server is stopping.
  std::size_t receive(int fd, char* buf, std::size_t size);

 private:
  void acceptLoop();

  LoopbackListener listener_;
  Handler handler_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::size_t connections_ = 0;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;  // finished ones are joined as new connections come
  std::thread acceptor_;
};

// Sends all of `bytes` on `fd` (no SIGPIPE); false when the peer is gone first.
bool SendAll(int fd, std::string_view bytes);

}  // namespace sim
