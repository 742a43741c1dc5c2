/*
 * Opens a loopback TCP socket together with a pipe, so that a thread blocked waiting for a client
 * can be released from another thread. AcceptOrWake polls both, and WakeLoopbackListener makes the
 * pipe readable. The struct has no destructor, so its owner closes it, after the threads that poll
 * it have ended.
 */
#include "sim/support/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sim {

LoopbackListener OpenLoopbackListener(uint16_t port) {
  LoopbackListener l;
  l.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (l.listenFd < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
  int one = 1;
  ::setsockopt(l.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(l.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(l.listenFd, 16) != 0) {
    // The error text is taken before close, which may overwrite errno.
    std::string why = std::strerror(errno);
    ::close(l.listenFd);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  // With port 0 the kernel picks the port, so the real number is read back from the socket.
  socklen_t len = sizeof addr;
  ::getsockname(l.listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  l.port = ntohs(addr.sin_port);
  if (::pipe2(l.wakeFds, O_CLOEXEC) != 0) {
    ::close(l.listenFd);
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  }
  return l;
}

// The byte is never read back, so the pipe stays readable and later polls return at once too.
void WakeLoopbackListener(const LoopbackListener& listener) {
  char b = 1;
  (void)!::write(listener.wakeFds[1], &b, 1);
}

void CloseLoopbackListener(LoopbackListener& listener) {
  // Descriptors become -1 once closed, so a second call does nothing.
  for (int* fd : {&listener.listenFd, &listener.wakeFds[0], &listener.wakeFds[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

int AcceptOrWake(const LoopbackListener& listener) {
  for (;;) {
    pollfd fds[2] = {{listener.listenFd, POLLIN, 0}, {listener.wakeFds[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // The pipe is checked first: a stop wins over a connection that is already waiting.
    if (fds[1].revents) return -1;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listener.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return fd;
  }
}

}  // namespace sim
