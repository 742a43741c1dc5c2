#include "sim/payment/download_server_sim.h"

#include <string_view>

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
  server_.start([this](int fd) { answer(fd); });
}

DownloadServerSim::~DownloadServerSim() { server_.stop(); }

std::string DownloadServerSim::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
}

void DownloadServerSim::serve(const std::string& path, DownloadResponse response) {
  std::lock_guard lock(mutex_);
  files_[path] = std::move(response);
}

std::vector<std::string> DownloadServerSim::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t DownloadServerSim::connections() const { return server_.connections(); }

void DownloadServerSim::answer(int fd) {
  // The request head, up to its empty line (a GET has no body).
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const std::size_t n = server_.receive(fd, buf, sizeof buf);
    if (n == 0) break;
    head.append(buf, n);
  }
  const std::size_t firstBlank = head.find(' ');
  const std::size_t secondBlank = head.find(' ', firstBlank + 1);
  if (head.find("\r\n\r\n") == std::string::npos || firstBlank == std::string::npos ||
      secondBlank == std::string::npos)
    return;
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
  if (!SendAll(fd, headers)) return;
  if (response.stallAfterHeaders) {
    server_.waitUntilStopping();
    return;
  }
  const std::string_view body = response.body;
  const std::size_t piece = response.pieceBytes ? response.pieceBytes : body.size();
  for (std::size_t at = 0; at < body.size(); at += piece) {
    if (at > 0 && response.gapMs && !server_.sleepUnlessStopping(response.gapMs)) break;
    if (!SendAll(fd, body.substr(at, piece))) break;
  }
}

}  // namespace sim
