#pragma once
// A download server on a loopback TCP port, for the tests of the payment control's downloads: it
// answers HTTP/1.1 GET requests from files it was given, one response per connection, then
// closes. A file may be sent in pieces with pauses between them (so the client sees progress
// reports), stall after its headers, or be answered with any status (404, a redirect).
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/support/loopback_listener.h"

namespace sim {

struct DownloadResponse {
  int status = 200;
  std::string body;
  std::string location;            // sent as Location (a redirect)
  std::size_t pieceBytes = 0;      // > 0: the body goes out in pieces of this size ...
  uint32_t gapMs = 0;              // ... with this pause before each piece after the first
  bool stallAfterHeaders = false;  // send the headers, then nothing until the server stops

  static DownloadResponse file(std::string body);
  static DownloadResponse slowFile(std::string body, std::size_t pieceBytes, uint32_t gapMs);
  static DownloadResponse notFound();
  static DownloadResponse redirect(std::string location);
};

class DownloadServerSim {
 public:
  DownloadServerSim();  // listens on 127.0.0.1, a free port
  ~DownloadServerSim();
  DownloadServerSim(const DownloadServerSim&) = delete;
  DownloadServerSim& operator=(const DownloadServerSim&) = delete;

  uint16_t port() const { return listener_.port; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;

  // GET `path` (the request target, "/updaterv5/hash.txt") gets `response`; other paths 404.
  void serve(const std::string& path, DownloadResponse response);

  // The request targets asked for so far, in order.
  std::vector<std::string> requests() const;
  std::size_t connections() const;

 private:
  void acceptLoop();
  void answer(int fd);
  bool sleepUnlessStopping(uint32_t ms);

  LoopbackListener listener_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::string, DownloadResponse> files_;
  std::vector<std::string> requests_;
  std::size_t connections_ = 0;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace sim
