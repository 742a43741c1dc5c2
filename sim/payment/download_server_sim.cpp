/*
 * Answers HTTP requests on loopback from a table of prepared responses. An acceptor thread starts
 * one worker per connection; the worker reads a request head, records its target, copies the
 * matching response and sends it. The table, the request list, the counter and the stop flag are
 * shared under mutex_, which is not held while sending. Stopping reaches sleeping workers through
 * changed_ and polling ones through the listener's wake descriptor.
 */
#include "sim/payment/download_server_sim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sim {
namespace {

const char* reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

bool sendAll(int fd, const char* data, std::size_t size) {
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL turns a write to a client that has gone into an error return; otherwise SIGPIPE
    // could end the whole test process. send may take only part of the data, hence the loop.
    ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

DownloadResponse DownloadResponse::file(std::string body) {
  DownloadResponse r;
  r.body = std::move(body);
  return r;
}

DownloadResponse DownloadResponse::slowFile(std::string body, std::size_t pieceBytes,
                                            uint32_t gapMs) {
  DownloadResponse r = file(std::move(body));
  r.pieceBytes = pieceBytes;
  r.gapMs = gapMs;
  return r;
}

DownloadResponse DownloadResponse::notFound() {
  DownloadResponse r;
  r.status = 404;
  r.body = "not found";
  return r;
}

DownloadResponse DownloadResponse::redirect(std::string location) {
  DownloadResponse r;
  r.status = 302;
  r.location = std::move(location);
  return r;
}

DownloadServerSim::DownloadServerSim() {
  listener_ = OpenLoopbackListener();
  acceptor_ = std::thread([this] { acceptLoop(); });
}

DownloadServerSim::~DownloadServerSim() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  WakeLoopbackListener(listener_);
  // The acceptor goes first because it adds to workers_; after that the list can't change and is
  // read without the lock. Holding mutex_ during the joins would deadlock, as workers take it to
  // finish.
  acceptor_.join();
  for (auto& t : workers_) t.join();
  CloseLoopbackListener(listener_);
}

std::string DownloadServerSim::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(listener_.port) + path;
}

void DownloadServerSim::serve(const std::string& path, DownloadResponse response) {
  std::lock_guard lock(mutex_);
  files_[path] = std::move(response);
}

std::vector<std::string> DownloadServerSim::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t DownloadServerSim::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool DownloadServerSim::sleepUnlessStopping(uint32_t ms) {
  std::unique_lock lock(mutex_);
  // True when the full pause has passed, false as soon as the server is stopping.
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
}

void DownloadServerSim::acceptLoop() {
  for (;;) {
    const int fd = AcceptOrWake(listener_);
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    ++connections_;
    workers_.emplace_back([this, fd] { answer(fd); });
  }
}

void DownloadServerSim::answer(int fd) {
  // The request head, up to its empty line (a GET has no body).
  std::string head;
  char buf[4096];
  // The size is checked before each read, so a head without an empty line ends at 65535 + 4096
  // bytes at most.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {listener_.wakeFds[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The wake descriptor is left unread here, so the other workers' polls see it too.
    if (fds[1].revents) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    head.append(buf, static_cast<std::size_t>(n));
  }
  const std::size_t firstBlank = head.find(' ');
  const std::size_t secondBlank = head.find(' ', firstBlank + 1);
  if (head.find("\r\n\r\n") == std::string::npos || firstBlank == std::string::npos ||
      secondBlank == std::string::npos) {
    ::close(fd);
    return;
  }
  // For "GET /a.txt HTTP/1.1" the blanks are at 3 and 10, so this takes 6 characters from 4:
  // "/a.txt". A query string stays part of the target and must match the served path.
  const std::string target = head.substr(firstBlank + 1, secondBlank - firstBlank - 1);
  DownloadResponse response = DownloadResponse::notFound();
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(target);
    if (auto f = files_.find(target); f != files_.end()) response = f->second;
  }
  std::string headers = "HTTP/1.1 " + std::to_string(response.status) + " " +
                        reasonOf(response.status) +
                        "\r\nContent-Length: " + std::to_string(response.body.size()) +
                        "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
  if (!response.location.empty()) headers += "Location: " + response.location + "\r\n";
  headers += "\r\n";
  if (sendAll(fd, headers.data(), headers.size())) {
    if (response.stallAfterHeaders) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_; });
    } else {
      // A body of 10 bytes with pieceBytes 4 goes out as 4, 4 and 2, with two pauses. With
      // pieceBytes 0 the piece is the whole body; if that is empty too, the step is 0 but the loop
      // never starts.
      const std::size_t piece = response.pieceBytes ? response.pieceBytes : response.body.size();
      for (std::size_t at = 0; at < response.body.size(); at += piece) {
        if (at > 0 && response.gapMs && !sleepUnlessStopping(response.gapMs)) break;
        if (!sendAll(fd, response.body.data() + at, std::min(piece, response.body.size() - at)))
          break;
      }
    }
  }
  ::close(fd);
}

}  // namespace sim
