#pragma once
// A local payment server on a loopback TCP port, for the tests of the payment control's exchange.
// It reads each request up to its one terminating byte 0x03, logs it, and answers from scripts:
// a reply may be split over several writes with pauses between them, come late, never come (the
// connection stays open and silent), or be left out with the connection closed at once. After a
// reply the server closes the connection, as the real one does.
//
// The command of a request is read from its Command="..." attribute here, on its own, without the
// control's XML code.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/support/loopback_listener.h"

namespace sim {

// One scripted answer.
struct ServerReply {
  enum class Kind {
    Reply,   // write the parts, then close
    Silent,  // write nothing and keep the connection open until the server stops
    Close,   // close at once without writing
  };
  Kind kind = Kind::Reply;
  std::vector<std::string> parts;  // written one write each (a single part: the reply at once)
  uint32_t delayMs = 0;            // before the first part (or before closing)
  uint32_t gapMs = 0;              // between two parts

  static ServerReply whole(std::string text, uint32_t delayMs = 0);
  static ServerReply split(std::vector<std::string> parts, uint32_t gapMs);
  static ServerReply silent();
  static ServerReply closeWithoutReply();
};

// Replies as the server writes them.
std::string approvedReply(const std::string& extraAttributes = "");
std::string declinedReply(const std::string& message = "DECLINED");
std::string reportReply(const std::string& reportData);
std::string closeBatchReply();
std::string setupReply(bool ok = true);
std::string devicesReply();

// Collects one request from the bytes a connection delivers: everything up to and including
// the first 0x03, at most PaymentServerSim::kMaxRequestBytes; bytes after the 0x03 are not part
// of it.
class RequestReader {
 public:
  explicit RequestReader(std::size_t maxBytes);
  // Takes the next bytes read; true once the request is complete (its 0x03 seen). Bytes given
  // after that, or beyond the limit, are ignored.
  bool feed(std::string_view bytes);
  bool complete() const { return complete_; }
  bool full() const { return request_.size() >= maxBytes_; }
  const std::string& request() const { return request_; }

 private:
  std::size_t maxBytes_;
  std::string request_;
  bool complete_ = false;
};

class PaymentServerSim {
 public:
  // Listens on 127.0.0.1 at `port`; 0 takes a free port (see port()).
  explicit PaymentServerSim(uint16_t port = 0);
  ~PaymentServerSim();
  PaymentServerSim(const PaymentServerSim&) = delete;
  PaymentServerSim& operator=(const PaymentServerSim&) = delete;

  uint16_t port() const { return listener_.port; }

  // The next request for `command` gets `reply` (each script is used once, in order).
  void scriptReply(const std::string& command, ServerReply reply);
  // Every request for `command` that no script answers gets `reply`.
  void setStandingReply(const std::string& command, ServerReply reply);
  // Requests that neither a script nor a standing reply answers get `reply`; at first they get
  // a declined Results reply naming the command.
  void setFallbackReply(ServerReply reply);

  // Every request received so far, in arrival order: its bytes up to and including the 0x03
  // (all bytes, when the client closed before sending 0x03).
  std::vector<std::string> requests() const;
  // The requests from the `first`th on (a long-running server looks at the new ones only).
  std::vector<std::string> requestsFrom(std::size_t first) const;
  // The Command attribute of a request ("" when it has none).
  static std::string commandOf(const std::string& request);
  // Waits up to `timeoutMs` until at least `count` requests have arrived.
  bool waitForRequests(std::size_t count, uint32_t timeoutMs) const;
  // Connections accepted so far (a client that sends nothing still counts).
  std::size_t connections() const;

  // Requests larger than this are cut off there (the rest is not read).
  static constexpr std::size_t kMaxRequestBytes = 16u << 20;

 private:
  void acceptLoop();
  void serve(int fd);
  ServerReply replyFor(const std::string& command);
  bool sleepUnlessStopping(uint32_t ms);

  LoopbackListener listener_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::string, std::deque<ServerReply>> scripts_;
  std::map<std::string, ServerReply> standing_;
  ServerReply fallback_;
  bool hasFallback_ = false;
  std::vector<std::string> requests_;
  std::size_t connections_ = 0;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;  // finished ones are joined as new connections come
  std::thread acceptor_;
};

}  // namespace sim
