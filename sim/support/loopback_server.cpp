/*
 * Runs one accepting thread and one thread per connection, all of which end through the same stop.
 * Threads blocked in poll are released by the listener's wake pipe, and those waiting on the
 * condition variable by stopping_. The mutex guards stopping_ and the connection count.
 */
#include "sim/support/loopback_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace sim {

LoopbackServer::LoopbackServer(uint16_t port) : listener_(OpenLoopbackListener(port)) {}

LoopbackServer::~LoopbackServer() {
  // The threads poll the listener's descriptors, so they must be joined before these are closed.
  stop();
  CloseLoopbackListener(listener_);
}

void LoopbackServer::start(Handler handler) {
  handler_ = std::move(handler);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

void LoopbackServer::stop() {
  {
    // Set under the mutex, so a waiter cannot miss the notification between testing the flag and
    // going to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  WakeLoopbackListener(listener_);
  // Only the acceptor adds workers, so once it is joined the list can be walked without the lock.
  // Holding the lock here would block handlers that need it to wake up.
  if (acceptor_.joinable()) acceptor_.join();
  for (auto& w : workers_) w.thread.join();
  workers_.clear();
}

std::size_t LoopbackServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool LoopbackServer::sleepUnlessStopping(uint32_t ms) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
}

void LoopbackServer::waitUntilStopping() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_; });
}

std::size_t LoopbackServer::receive(int fd, char* buf, std::size_t size) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {listener_.wakeFds[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (fds[1].revents) return 0;
    const ssize_t n = ::recv(fd, buf, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
}

void LoopbackServer::acceptLoop() {
  for (;;) {
    const int fd = AcceptOrWake(listener_);
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    // A stop can arrive between the accept and the lock; no worker may start after it.
    if (stopping_) {
      ::close(fd);
      return;
    }
    ++connections_;
    // A long run (a benchmark's thousands of exchanges) keeps only the workers still serving.
    std::erase_if(workers_, [](Worker& w) {
      if (!w.done->load()) return false;
      // The flag is a worker's last step and comes after its handler, so this join is brief and
      // cannot wait for the mutex held here.
      w.thread.join();
      return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([this, fd, done] {
                          handler_(fd);
                          ::close(fd);
                          done->store(true);
                        }),
                        done});
  }
}

bool SendAll(int fd, std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // A send may take only part of the bytes; the loop goes on from the first unsent one.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace sim
