/*
 * Accepts connections one at a time on a background thread and copies the bytes of each into a
 * numbered file. The constructor opens the listener and the wake pipe before it starts the thread,
 * so serve() finds both ready. The destructor writes to the pipe, which serve() polls beside
 * whichever socket it is waiting on, so it can stop while idle or in the middle of a job.
 */
#include "testing/print_sink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testing_support {

PrintSink::PrintSink(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("print sink: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(listener_);
    throw std::runtime_error("print sink: cannot listen on loopback");
  }
  port_ = ntohs(addr.sin_port);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    close(listener_);
    throw std::runtime_error("print sink: no pipe");
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  thread_ = std::thread([this] { serve(); });
}

PrintSink::~PrintSink() {
  char c = 'x';
  [[maybe_unused]] auto n = write(wakeWrite_, &c, 1);
  // Joining before the closes keeps the thread from polling a descriptor that is already closed.
  thread_.join();
  close(listener_);
  close(wakeRead_);
  close(wakeWrite_);
}

void PrintSink::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int conn = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) continue;
    const int number = ++jobs_;
    const auto part = folder_ / ("job-" + std::to_string(number) + ".part");
    std::ofstream out(part, std::ios::binary);
    char buf[65536];
    bool stopping = false;
    for (;;) {
      pollfd c[2] = {{conn, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
      if (poll(c, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // The wake byte is never read, so the pipe stays readable for every later poll.
      if (c[1].revents) {
        stopping = true;
        break;
      }
      ssize_t n = read(conn, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // End of stream and a read error both end the job; the bytes received so far are still
      // renamed to .pdf.
      if (n <= 0) break;
      out.write(buf, n);
    }
    out.close();
    close(conn);
    std::error_code ec;
    std::filesystem::rename(part, folder_ / ("job-" + std::to_string(number) + ".pdf"), ec);
    if (stopping) return;
  }
}

}  // namespace testing_support
